// Plist: a small reader for XML property lists (sprite sheets, particle files).
//
// parsePlist() turns the document's top value into a PlistValue tree: dict, array, string,
// real, integer, bool and data (base64, kept as the text). Helpers read the "{x,y}" and
// "{{x,y},{w,h}}" strings sprite sheets use. Malformed XML or a missing <plist> root gives
// an error text and no value; callers log it with the file's name.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace engine {

struct PlistValue {
    enum class Kind { String, Real, Integer, Bool, Data, Array, Dict };
    // Declared, so clang can check std::pair<std::string, PlistValue> while the class is
    // still incomplete.
    PlistValue() {}

    Kind kind = Kind::String;
    std::string text;     // String, Data, and the source text of Real and Integer
    double number = 0.0;  // Real, Integer, Bool (0 or 1)
    std::vector<PlistValue> array;
    std::vector<std::pair<std::string, PlistValue>> dict;  // in document order

    // A member of a dict, or null when absent (or when this is not a dict).
    const PlistValue* find(const std::string& key) const;
    bool isDict() const { return kind == Kind::Dict; }
    // Numeric view: numbers and bools as they are, strings parsed ("12.5"), else `fallback`.
    double asNumber(double fallback = 0.0) const;
    bool asBool(bool fallback = false) const;

    // Convenience lookups on a dict with a default for an absent or odd member.
    double numberAt(const std::string& key, double fallback = 0.0) const;
    std::string stringAt(const std::string& key, const std::string& fallback = "") const;
    bool boolAt(const std::string& key, bool fallback = false) const;
};

// Parses a whole plist document. On failure returns nothing and sets `error`.
std::optional<PlistValue> parsePlist(const std::string& xml, std::string& error);

// "{x,y}" → point; false when the text does not have that shape.
bool parsePlistPoint(const std::string& text, Vec2& out);
// "{w,h}" → size.
bool parsePlistSize(const std::string& text, Size& out);
// "{{x,y},{w,h}}" → rectangle.
bool parsePlistRect(const std::string& text, Rect& out);

}  // namespace engine
