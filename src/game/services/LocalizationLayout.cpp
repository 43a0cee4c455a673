// Redrawing the translatable texts of a tree built from a layout file.
//
// The layout loader looks "textKey" and "titleKey" up once, when it builds a tree. To redraw
// after a language change, the screen calls applyLayoutTexts(tree, file): the file's text
// nodes are found again by the names on their path from the root (unnamed containers are
// skipped, a name is searched in the whole subtree of the previous one) and get their key's
// text in the current language. The key lists of a file are read once and kept.
#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/layout/LayoutLoader.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/services/Localization.h"

namespace pro {
namespace {

struct TextRef {
    std::vector<std::string> names;  // named nodes from the root (excluded) to the text node
    std::string key;
    bool title = false;  // a button's title rather than a label's text
};

constexpr int kMaxNesting = 8;  // nested layouts deeper than this are not followed

void collect(const rapidjson::Value& node, std::vector<std::string>& names,
             std::vector<TextRef>& out, int depth);

void collectFile(const std::string& file, std::vector<std::string>& names,
                 std::vector<TextRef>& out, int depth) {
    if (depth > kMaxNesting)
        return;
    const std::string text = engine::FileUtils::getInstance()->getStringFromFile(file);
    rapidjson::Document doc;
    if (!engine::parseJson(doc, text) || !doc.IsObject() || !doc.HasMember("root") ||
        !doc["root"].IsObject())
        return;  // the loader reports bad files when it builds them
    const rapidjson::Value& root = doc["root"];
    if (root.HasMember("children") && root["children"].IsArray()) {
        for (const auto& child : root["children"].GetArray())
            collect(child, names, out, depth);
    }
}

void collect(const rapidjson::Value& node, std::vector<std::string>& names,
             std::vector<TextRef>& out, int depth) {
    if (!node.IsObject())
        return;
    const bool named =
        node.HasMember("name") && node["name"].IsString() && node["name"].GetStringLength() > 0;
    if (named)
        names.push_back(node["name"].GetString());
    for (const char* member : {"textKey", "titleKey"}) {
        if (node.HasMember(member) && node[member].IsString() && named)
            out.push_back({names, node[member].GetString(), member[1] == 'i'});
    }
    if (node.HasMember("children") && node["children"].IsArray()) {
        for (const auto& child : node["children"].GetArray())
            collect(child, names, out, depth);
    }
    // A nested layout's root is this node's only child; its texts hang below this node.
    if (node.HasMember("type") && node["type"].IsString() &&
        std::string(node["type"].GetString()) == "Layout" && node.HasMember("file") &&
        node["file"].IsString())
        collectFile(node["file"].GetString(), names, out, depth + 1);
    if (named)
        names.pop_back();
}

const std::vector<TextRef>& textsOf(const std::string& file) {
    static std::map<std::string, std::vector<TextRef>> s_cache;
    auto it = s_cache.find(file);
    if (it == s_cache.end()) {
        std::vector<TextRef> refs;
        std::vector<std::string> names;
        collectFile(file, names, refs, 0);
        it = s_cache.emplace(file, std::move(refs)).first;
    }
    return it->second;
}

engine::Node* resolve(engine::Node* root, const std::vector<std::string>& names) {
    engine::Node* node = root;
    for (const std::string& name : names) {
        engine::Node* next = node->getChildByName(name);
        if (!next)
            next = engine::LayoutLoader::findChildRecursive(node, name);
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

}  // namespace

int Localization::applyLayoutTexts(engine::Node* root, const std::string& layoutFile) {
    if (!root)
        return 0;
    int applied = 0;
    for (const TextRef& ref : textsOf(layoutFile)) {
        const std::string& text = getString(ref.key.c_str());
        if (text.empty())
            continue;  // not in the table: the layout's own text stays
        engine::Node* node = resolve(root, ref.names);
        if (auto* button = dynamic_cast<engine::Button*>(node); button && ref.title) {
            button->setTitleText(text);
            ++applied;
        } else if (auto* label = dynamic_cast<engine::Text*>(node)) {
            label->setString(text);
            ++applied;
        } else if (auto* bmLabel = dynamic_cast<engine::TextBMFont*>(node)) {
            bmLabel->setString(text);
            ++applied;
        }
    }
    return applied;
}

void Localization::installLayoutTextLookup() {
    engine::LayoutLoader::setTextLookup([](const std::string& key) -> std::optional<std::string> {
        Localization* l = Localization::peekInstance();
        if (!l || !l->hasString(key.c_str()) || l->getString(key.c_str()).empty())
            return std::nullopt;
        return l->getString(key.c_str());
    });
}

}  // namespace pro
