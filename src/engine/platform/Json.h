// Json: the one way JSON from a file or a reply becomes a RapidJSON document.
//
// RapidJSON's default parser recurses once per nesting level, so a few hundred kilobytes of
// "[[[[..." overflow the stack; and the readers that walk a parsed tree (layouts, their texts,
// the title screen's pictures) recurse through it too. parseJson() runs RapidJSON's iterative
// parser and refuses a text nested deeper than kMaxJsonDepth, with the offset and the reason,
// so nothing downstream ever sees a tree deeper than that. The game's own files nest about a
// dozen levels; the limit leaves room for far deeper designs.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Objects and arrays inside one another, the outermost counting as 1.
constexpr int kMaxJsonDepth = 128;

struct JsonError {
    std::size_t offset = 0;  // byte offset of the problem in the text
    std::string reason;      // RapidJSON's message, or the nesting limit
};

// Parses the whole of `text` (standard JSON, nothing after the value) into `doc`. On failure
// `doc` is null and `error` (when given) says where and why.
bool parseJson(rapidjson::Document& doc, std::string_view text, JsonError* error = nullptr);

}  // namespace engine
