// LevelBuilder: writes small level entries as JSON for the level tests.
//
// Defaults give a valid 9 x 9 level of playable cells, 20 moves, no targets, scores
// 1000/2000/3000 and five colours. `picture` lays out the top rows of the grid at a
// glance: '.' playable, 'o' open hole, 'x' closed hole, 's' butterfly spawn, 'e' exit,
// 'E' a relic exit, 'R' a relic, 'm' moss, 'w' a wall, 'C' a countdown gem (its number from
// the level); digits after the picture set block numbers through `blocks`. `relics` and
// `countdown` are those keys' JSON, written when given.
#pragma once

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/level/Level.h"

struct LevelBuilder {
    int height = 9;
    int width = 9;
    int cells[9][11] = {};
    int map[9][11] = {};
    std::vector<std::pair<int, int>> blockList;
    int movecount = 20;
    std::pair<int, int> targets[2] = {{0, 0}, {0, 0}};
    int scores[3] = {1000, 2000, 3000};
    int color = 0b11111;
    std::optional<bool> generateButterflies;
    std::optional<std::string> relics;
    std::optional<std::string> countdown;

    // Cell kinds from a picture of rows; the size becomes the picture's size.
    LevelBuilder& picture(const std::vector<std::string>& rows) {
        height = static_cast<int>(rows.size());
        width = static_cast<int>(rows[0].size());
        for (int i = 0; i < height; ++i) {
            for (int j = 0; j < width; ++j) {
                switch (rows[i][j]) {
                    case 'o':
                        cells[i][j] = 1;
                        break;
                    case 'x':
                        cells[i][j] = 2;
                        break;
                    case 's':
                        cells[i][j] = 3;
                        break;
                    case 'e':
                        cells[i][j] = 4;
                        break;
                    case 'E':
                        cells[i][j] = CellInfo::kKindRelicExit;
                        break;
                    case 'R':
                        cells[i][j] = kPieceCodeRelic * 1000;
                        break;
                    case 'm':
                        cells[i][j] = CellInfo::kLayerMoss * 10;
                        break;
                    case 'w':
                        cells[i][j] = 4 * 10;
                        break;
                    case 'C':
                        cells[i][j] = kPieceCodeCountdown * 1000;
                        break;
                    default:
                        cells[i][j] = 0;
                        break;
                }
            }
        }
        return *this;
    }
    // Block numbers from a picture ('.' none, digits the number), added to the map.
    LevelBuilder& blocks(const std::vector<std::string>& rows) {
        for (size_t i = 0; i < rows.size(); ++i) {
            for (size_t j = 0; j < rows[i].size(); ++j) {
                char ch = rows[i][j];
                if (ch >= '1' && ch <= '9')
                    map[i][j] += (ch - '0') * 100;
            }
        }
        return *this;
    }
    LevelBuilder& conveyer(int row, int col, int type) {
        map[row][col] = map[row][col] / 100 * 100 + type;
        return *this;
    }

    std::string json() const {
        std::string s = "{\"Height\":" + std::to_string(height) +
                        ",\"Width\":" + std::to_string(width) + ",\"cells\":" + grid(cells) +
                        ",\"map\":" + grid(map);
        if (!blockList.empty()) {
            s += ",\"blocks\":[";
            for (size_t k = 0; k < blockList.size(); ++k) {
                s += (k ? "," : "") + std::string("{\"number\":") +
                     std::to_string(blockList[k].first) +
                     ",\"next\":" + std::to_string(blockList[k].second) + "}";
            }
            s += "]";
        }
        s += ",\"movecount\":" + std::to_string(movecount) + ",\"targets\":[";
        for (int k = 0; k < 2; ++k) {
            s += (k ? "," : "") + std::string("{\"target\":") + std::to_string(targets[k].first) +
                 ",\"count\":" + std::to_string(targets[k].second) + "}";
        }
        s += "],\"scores\":[" + std::to_string(scores[0]) + "," + std::to_string(scores[1]) + "," +
             std::to_string(scores[2]) + "],\"color\":" + std::to_string(color);
        if (generateButterflies) {
            s += std::string(",\"generateButterflies\":") +
                 (*generateButterflies ? "true" : "false");
        }
        if (relics)
            s += ",\"relics\":" + *relics;
        if (countdown)
            s += ",\"countdown\":" + *countdown;
        return s + "}";
    }

    // The level built from json(), or null when it does not load.
    std::unique_ptr<Level> build(int number = 1) const { return load(json(), number); }

    static std::unique_ptr<Level> load(const std::string& json, int number = 1) {
        rapidjson::Document doc;
        doc.Parse(json.c_str());
        if (doc.HasParseError())
            return nullptr;
        auto level = std::make_unique<Level>();
        if (!level->init(number, doc))
            return nullptr;
        return level;
    }

    // A pack holding the given entries.
    static std::string pack(const std::vector<std::string>& entries) {
        std::string s = "{\"levels\":[";
        for (size_t k = 0; k < entries.size(); ++k)
            s += (k ? "," : "") + entries[k];
        return s + "]}";
    }

    // json() changed through the document (to write malformed entries).
    std::string edited(const std::function<void(rapidjson::Document&)>& edit) const {
        rapidjson::Document doc;
        doc.Parse(json().c_str());
        edit(doc);
        rapidjson::StringBuffer out;
        rapidjson::Writer<rapidjson::StringBuffer> writer(out);
        doc.Accept(writer);
        return out.GetString();
    }

private:
    static std::string grid(const int (&g)[9][11]) {
        std::string s = "[";
        for (int i = 0; i < 9; ++i) {
            s += i ? ",[" : "[";
            for (int j = 0; j < 11; ++j)
                s += (j ? "," : "") + std::to_string(g[i][j]);
            s += "]";
        }
        return s + "]";
    }
};
