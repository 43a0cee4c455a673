// The bad-input matrix of docs/robustness.md, row by row: each bad form goes through the same
// harness the fuzzers use (the real loader, the way the game calls it) and must produce the
// documented log line, without crashing. A level that cannot be built logs each time the game
// tries to build it (the harness tries twice); every other row logs exactly once. When a
// message changes, this test and the matrix change together.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/Log.h"
#include "fuzz/harness/Harness.h"

namespace {

// Runs a table of malformed inputs through the fuzz targets and counts the log lines each one
// produces. Small builders wrap a fragment in an otherwise complete document, so that an input is
// wrong in one chosen place and gets past the reader's earlier checks. The test walks the table,
// turns each row's input into bytes (reading a committed file where the input starts with "@"),
// starts a fresh log capture and hands the bytes to the target named in the row. The capture has
// to start after the bytes are ready and before the run, so that its count belongs to that row
// alone.
struct Row {
    const char* target;
    const char* form;     // what is wrong, as the matrix says it
    // An inline input made from a plain literal ends at the literal's first zero byte, and it
    // cannot begin with "@". Input that needs either has to be a committed file.
    std::string input;    // the bytes, or "@file" for a committed fuzz input
    const char* message;  // the documented log line (a part of it)
    // Rows that stop after the message get this default; the others give their own count as a
    // fifth value.
    int times = 1;        // lines expected
};

// The body goes in unescaped, so it must bring its own balanced key and value elements; otherwise
// the row tests broken XML instead of the fault it names.
std::string plistDict(const std::string& body) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}

// Both required keys come first, so a row about `extra` is not refused for lacking them. `max` is
// text, which lets a row put in a number beyond the accepted 0..10000, such as "20000".
std::string particle(const std::string& extra, const char* max = "50") {
    return plistDict(std::string("<key>maxParticles</key><real>") + max +
                     "</real><key>particleLifespan</key><real>1</real>" + extra);
}

// With empty `frames` the "frames" dict is still there, only without entries, so a row about the
// format or the texture does not end at the missing-dict message.
std::string sheet(const std::string& frames, const std::string& meta) {
    return plistDict("<key>frames</key><dict>" + frames + "</dict><key>metadata</key><dict>" +
                     meta + "</dict>");
}

// A non-empty `replace` must end with a comma, because "Height" follows it directly. The text
// "Height":12, gives an entry that starts with "Height":12,"Height":9, so the row holds only while
// the reader takes the first of two members with the same name.
std::string level(const std::string& replace) {
    // A complete entry; `replace` is spliced in as its first members and wins over them.
    std::string grid = "[";
    // Each of the 9 rows has 11 numbers although "Width" is 9: that is the shape the expected
    // message for a bad "cells" grid spells out.
    for (int r = 0; r < 9; ++r)
        grid += std::string(r ? "," : "") + "[0,0,0,0,0,0,0,0,0,0,0]";
    grid += "]";
    return "{\"levels\":[{" + replace + "\"Height\":9,\"Width\":9,\"cells\":" + grid +
           ",\"map\":" + grid +
           ",\"movecount\":20,\"targets\":[{\"target\":1,\"count\":5},{\"target\":0,\"count\":0}]"
           ",\"scores\":[1,2,3],\"color\":31}]}";
}

// Supplies the members around the root node, so that a row using it is wrong only inside `root`.
std::string layout(const std::string& root) {
    return "{\"format\":\"gemlore-layout\",\"version\":1,\"root\":" + root + "}";
}

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. Messages are fragments that leave out parts such as byte offsets, which would change with
// the input.
const std::vector<Row>& rows() {
    static const std::vector<Row> s_rows = {
        {"level_pack", "not JSON", "{\"levels\": [", "not valid JSON at offset"},
        {"level_pack", "no levels array", "{\"levels\": 5}", "no \"levels\" array at the root"},
        {"level_pack", "entry not an object", "{\"levels\": [5]}", "level 1 is not an object", 2},
        {"level_pack", "key of the wrong type", level("\"Height\":\"9\","),
         "\"Height\" is not an integer", 2},
        {"level_pack", "grid of the wrong shape", level("\"cells\":[[1,2]],"),
         "\"cells\" is not an array of 9 arrays of 11 integers", 2},
        {"level_pack", "value out of range", level("\"Height\":12,"), "is outside", 2},
        {"text_table", "invalid UTF-8", "a=ok\nb=\xff\xfe\n", "invalid UTF-8 on 1 line(s)"},
        {"sprite_sheet", "not XML", "<plist><dict>", "XML error at byte"},
        {"sprite_sheet", "no frames", plistDict("<key>metadata</key><dict/>"),
         "no \"frames\" dict"},
        {"sprite_sheet", "unknown format", sheet("", "<key>format</key><integer>7</integer>"),
         "unsupported sheet format 7"},
        {"sprite_sheet", "format no int holds", "@sprite_sheet/format-1e30-float-to-int.plist",
         "unsupported sheet format -1"},
        {"sprite_sheet", "frame outside its texture",
         sheet("<key>a</key><dict><key>frame</key><string>{{60,60},{8,8}}</string></dict>",
               "<key>format</key><integer>2</integer><key>textureFileName</key>"
               "<string>sheet.png</string>"),
         "lies outside its texture"},
        {"sprite_sheet", "texture missing",
         sheet("",
               "<key>format</key><integer>2</integer><key>textureFileName</key>"
               "<string>none.png</string>"),
         "cannot be loaded (missing)"},
        {"particle", "required key missing", plistDict("<key>angle</key><real>3</real>"),
         "lacks \"maxParticles\" or \"particleLifespan\""},
        {"particle", "too many particles", particle("", "20000"),
         "\"maxParticles\" must be 0..10000"},
        {"particle", "gzip texture data",
         particle("<key>textureImageData</key><string>H4sIAAAAAAAA</string>"),
         "gzip-packed texture data is broken"},
        {"particle", "texture missing",
         particle("<key>textureFileName</key><string>none.png</string>"),
         "not found; drawing plain squares"},
        {"bmfont", "char line incomplete", "common lineHeight=8 base=6\nchar id=65 x=0\n",
         "\"char\" lacks one of"},
        {"bmfont", "XML form cut short", "<font><common lineHeight=\"8\"", "XML error at byte"},
        {"bmfont", "binary form of another version", "BMF\x02", "only version 3 is read"},
        {"bmfont", "common line incomplete", "common lineHeight=8\n",
         "\"common\" lacks lineHeight or base"},
        {"bmfont", "page file is the folder itself", "@bmfont/page-file-is-the-folder.fnt",
         "file missing or empty"},
        {"layout", "not JSON", "{\"root\": {", "not valid JSON at byte"},
        {"layout", "unknown node type", layout("{\"type\":\"Wat\"}"), "unknown type \"Wat\""},
        {"layout", "layout including itself",
         layout("{\"type\":\"Layout\",\"file\":\"scene/fuzz.csb\"}"),
         "layouts nested too deeply (a file including itself?)"},
        {"consent_reply", "not a JSON object", "[true]", "reply is not a JSON object"},
        {"consent_reply", "flag not a boolean", "{\"is_request_in_eea_or_unknown\":\"true\"}",
         "reply lacks the boolean \"is_request_in_eea_or_unknown\""},
        {"feed_reply", "not a JSON array", "{\"link\":\"x\"}", "feed reply is not a JSON array"},
        {"feed_reply", "element not an object", "[5]", "feed element 0 is not an object"},
        {"feed_reply", "member missing", "[{\"link\":\"x\",\"imageName\":\"n\"}]",
         "lacks the text \"imageUrl\""},
        {"feed_reply", "folder name leaving the writable folder",
         "[{\"link\":\"x\",\"imageUrl\":\"https://a.example/z.zip\",\"imageName\":\"../up\"}]",
         "refused: unsafe path"},
        {"feed_reply", "archive address not https",
         "[{\"link\":\"x\",\"imageUrl\":\"http://a.example/z.zip\",\"imageName\":\"n\"}]",
         "refused: not https"},
        {"feed_reply", "link not http or https", "@feed_reply/javascript_link.json",
         "link \"javascript:alert(1)\" refused: not http or https"},
        {"archive", "not a zip", "PK\x03\x04 nothing", "not a zip archive, nothing unpacked"},
        {"archive", "entry leaving its folder", "@archive/unsafe_names.zip",
         "entry \"../escape.txt\" refused: unsafe path"},
        {"archive", "symbolic link", "@archive/unsafe_names.zip", "skipped: symbolic link"},
        // Pictures are decoded twice, as a layout's image and as a particle file's texture.
        {"picture", "BMP under a PNG name", "@picture/bmp-as-png.png", "(a BMP file)", 2},
        {"picture", "PNG declaring 30000 x 30000", "@picture/png-30000x30000.png",
         "too large: declares 30000x30000 pixels, more than 4096 on a side", 2},
        {"settings_ini", "control characters in values", "@settings_ini/control_characters.ini",
         "refused: it holds a control character", 5},
    };
    return s_rows;
}

// "@archive/unsafe_names.zip" becomes fuzz/regressions/archive/unsafe_names.zip under the source
// folder, then fuzz/corpus/archive/unsafe_names.zip if the first cannot be opened. A name present
// in both folders is therefore read from the regressions.
std::string bytesOf(const std::string& input) {
    if (input.empty() || input[0] != '@')
        return input;
    const std::string root = std::string(GEMLORE_SOURCE_DIR) + "/fuzz/";
    for (const char* folder : {"regressions/", "corpus/"}) {
        std::ifstream in(root + folder + input.substr(1), std::ios::binary);
        if (in)
            return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // This records a failure without stopping the test: the row still runs, on zero bytes, and the
    // rows after it are still tried.
    ADD_FAILURE() << "no committed fuzz input " << input;
    return "";
}

}  // namespace

// A wrong count is a non-fatal failure, so one run reports every row that disagrees. An unknown
// target name is fatal and ends the test at that row.
TEST(RobustnessMatrix, EveryBadFormGivesItsDocumentedLineOnce) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(std::string(row.target) + ": " + row.form);
        const fuzz::Target* target = fuzz::findTarget(row.target);
        ASSERT_NE(target, nullptr);
        // The target receives a bare pointer and a size, so this string has to stay alive until
        // the run is over.
        const std::string bytes = bytesOf(row.input);
        engine::LogCapture capture;
        target->run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        // The comparison is exact: a line repeated too often fails the row just as a missing line
        // does.
        EXPECT_EQ(capture.count(row.message), row.times)
            << "expected the line \"" << row.message << "\"";
    }
}
