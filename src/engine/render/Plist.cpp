/*
 * Turns property-list XML into a tree of PlistValue and reads values back out of it. parsePlist
 * loads the XML and hands the first element under the root to parseValue, which calls itself for
 * the members of dicts and arrays; the first failure at any depth sets the error text and ends the
 * whole parse. The tree copies its strings, so it outlives the XML document. Lookups go through
 * find and fall back to the caller's default, while the point, size and rectangle parsers share
 * readNumbers and work on plain strings.
 */
#include "engine/render/Plist.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

// Fills `out` from one element and recurses for containers. On false, `out` may be partly filled,
// so a caller must discard it, as parsePlist does.
bool parseValue(const pugi::xml_node& node, PlistValue& out, std::string& error, int depth) {
    // Bounds the recursion, so deeply nested input gives an error instead of exhausting the stack.
    // The top value has depth 0, so 65 levels are accepted.
    if (depth > 64) {
        error = "values nested too deeply";
        return false;
    }
    const char* name = node.name();
    if (std::strcmp(name, "dict") == 0) {
        out.kind = PlistValue::Kind::Dict;
        std::string key;
        bool haveKey = false;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            // A key waits here for the next value element. Of two keys in a row the later one
            // wins, and a key with no value after it is dropped.
            if (std::strcmp(child.name(), "key") == 0) {
                key = child.text().as_string();
                haveKey = true;
                continue;
            }
            if (!haveKey) {
                error = std::string("a <") + child.name() + "> in a <dict> has no <key>";
                return false;
            }
            PlistValue v;
            if (!parseValue(child, v, error, depth + 1))
                return false;
            // Duplicate keys are all stored; find returns the first.
            out.dict.emplace_back(key, std::move(v));
            haveKey = false;
        }
        return true;
    }
    if (std::strcmp(name, "array") == 0) {
        out.kind = PlistValue::Kind::Array;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            PlistValue v;
            if (!parseValue(child, v, error, depth + 1))
                return false;
            out.array.push_back(std::move(v));
        }
        return true;
    }
    out.text = node.text().as_string();
    if (std::strcmp(name, "string") == 0) {
        out.kind = PlistValue::Kind::String;
    } else if (std::strcmp(name, "real") == 0 || std::strcmp(name, "integer") == 0) {
        // One letter is enough, since the name is already known to be real or integer.
        out.kind = name[0] == 'r' ? PlistValue::Kind::Real : PlistValue::Kind::Integer;
        char* end = nullptr;
        out.number = std::strtod(out.text.c_str(), &end);
        // strtod leaves `end` at the start when it read no number, as for an empty element. Text
        // after a leading number is ignored.
        if (end == out.text.c_str()) {
            error = "<" + std::string(name) + "> holds \"" + out.text + "\", not a number";
            return false;
        }
    } else if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        out.kind = PlistValue::Kind::Bool;
        out.number = name[0] == 't' ? 1.0 : 0.0;
    } else if (std::strcmp(name, "data") == 0 || std::strcmp(name, "date") == 0) {
        // Dates share the Data kind; both stay as undecoded text.
        out.kind = PlistValue::Kind::Data;
    } else {
        error = std::string("unknown element <") + name + ">";
        return false;
    }
    return true;
}

// Reads the numbers of a "{a,b}" or "{{a,b},{c,d}}" text, ignoring the braces.
int readNumbers(const std::string& text, float* out, int max) {
    int n = 0;
    const char* p = text.c_str();
    while (*p && n < max) {
        // Braces, commas and spaces all count as separators, so "{{1,2},{3,4}}" is read as 1, 2,
        // 3, 4.
        while (*p == '{' || *p == '}' || *p == ',' || *p == ' ')
            ++p;
        if (!*p)
            break;
        char* end = nullptr;
        double v = std::strtod(p, &end);
        if (end == p)
            return -1;
        out[n++] = float(v);
        p = end;
    }
    // Only closing braces and spaces may follow the last number. With max 2, "{1,2,3}" stops at
    // ",3}" and gives -1, so surplus numbers are refused rather than cut off.
    while (*p == '}' || *p == ' ')
        ++p;
    return *p ? -1 : n;
}

}  // namespace

const PlistValue* PlistValue::find(const std::string& key) const {
    if (kind != Kind::Dict)
        return nullptr;
    for (const auto& [k, v] : dict) {
        // The pointer refers into this dict, so it is valid only while the dict lives and is not
        // changed.
        if (k == key)
            return &v;
    }
    return nullptr;
}

double PlistValue::asNumber(double fallback) const {
    switch (kind) {
        case Kind::Real:
        case Kind::Integer:
        case Kind::Bool:
            return number;
        case Kind::String: {
            char* end = nullptr;
            double v = std::strtod(text.c_str(), &end);
            // The fallback is for text that does not start with a number; "0" still gives 0.
            return end == text.c_str() ? fallback : v;
        }
        default:
            return fallback;
    }
}

bool PlistValue::asBool(bool fallback) const {
    if (kind == Kind::Bool || kind == Kind::Integer || kind == Kind::Real)
        return number != 0.0;
    // Any other string gives false, not the fallback.
    if (kind == Kind::String)
        return text == "true" || text == "1";
    return fallback;
}

double PlistValue::numberAt(const std::string& key, double fallback) const {
    const PlistValue* v = find(key);
    return v ? v->asNumber(fallback) : fallback;
}

std::string PlistValue::stringAt(const std::string& key, const std::string& fallback) const {
    const PlistValue* v = find(key);
    // Numbers and bools give the fallback here, even though a number keeps its source text.
    return v && (v->kind == Kind::String || v->kind == Kind::Data) ? v->text : fallback;
}

bool PlistValue::boolAt(const std::string& key, bool fallback) const {
    const PlistValue* v = find(key);
    return v ? v->asBool(fallback) : fallback;
}

std::optional<PlistValue> parsePlist(const std::string& xml, std::string& error) {
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size());
    if (!result) {
        error = std::string("XML error at byte ") + std::to_string(result.offset) + ": " +
                result.description();
        return std::nullopt;
    }
    pugi::xml_node root = doc.child("plist");
    if (!root) {
        error = "no <plist> root element";
        return std::nullopt;
    }
    // Skips nodes that are not elements; further elements after the first are not read.
    pugi::xml_node top =
        root.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
    if (!top) {
        error = "<plist> is empty";
        return std::nullopt;
    }
    PlistValue value;
    if (!parseValue(top, value, error, 0))
        return std::nullopt;
    return value;
}

bool parsePlistPoint(const std::string& text, Vec2& out) {
    float v[2];
    // The array is read only when both numbers were found; otherwise `out` keeps its old value.
    if (readNumbers(text, v, 2) != 2)
        return false;
    out = Vec2(v[0], v[1]);
    return true;
}

bool parsePlistSize(const std::string& text, Size& out) {
    float v[2];
    if (readNumbers(text, v, 2) != 2)
        return false;
    out = Size(v[0], v[1]);
    return true;
}

bool parsePlistRect(const std::string& text, Rect& out) {
    float v[4];
    if (readNumbers(text, v, 4) != 4)
        return false;
    out = Rect(v[0], v[1], v[2], v[3]);
    return true;
}

}  // namespace engine
