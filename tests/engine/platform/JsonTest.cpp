/*
 * Checks what parseJson refuses and what it reads. Helpers build nested texts at the depth limit
 * and past it, and tables of cases pair each text with its outcome. After a refusal the document
 * must be null and the error must hold the reason and the offset.
 */
#include "engine/platform/Json.h"

#include <gtest/gtest.h>

#include <string>

using engine::JsonError;
using engine::kMaxJsonDepth;
using engine::parseJson;

namespace {

std::string repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * size_t(n));
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

std::string nestedArrays(int depth) {
    return repeat("[", depth) + repeat("]", depth);
}

// Each level adds the five characters {"a": and the innermost 1 adds no level, so depth 2 gives
// {"a":{"a":1}}.
std::string nestedObjects(int depth) {
    return repeat("{\"a\":", depth) + "1" + repeat("}", depth);
}

}  // namespace

TEST(Json, NestingUpToTheLimitParsesAndDeeperIsRefusedWhereItGoesTooDeep) {
    const struct {
        const char* name;
        std::string text;
        bool ok;
    } cases[] = {
        {"arrays at the limit", nestedArrays(kMaxJsonDepth), true},
        {"objects at the limit", nestedObjects(kMaxJsonDepth), true},
        {"arrays one past", nestedArrays(kMaxJsonDepth + 1), false},
        {"objects one past", nestedObjects(kMaxJsonDepth + 1), false},
        {"a million arrays", nestedArrays(1000000), false},
        {"a million objects", nestedObjects(1000000), false},
        {"a million arrays, never closed", repeat("[", 1000000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rapidjson::Document doc;
        JsonError error;
        EXPECT_EQ(parseJson(doc, c.text, &error), c.ok);
        if (c.ok)
            continue;
        EXPECT_TRUE(doc.IsNull());
        EXPECT_EQ(error.reason, "nested more than 128 levels deep");
        // The first value past the limit opens here.
        const size_t opener = c.text[0] == '[' ? size_t(kMaxJsonDepth) : 5u * kMaxJsonDepth;
        // With the limit at 128, arrays fail at offset 128, the 129th bracket. An object level
        // takes five characters, so the 129th brace stands at 5 * 128 = 640.
        EXPECT_EQ(error.offset, opener);
    }
}

TEST(Json, SyntaxErrorsKeepTheParsersReasonAndNothingMayFollowTheValue) {
    const struct {
        std::string text;
        const char* reason;
        size_t offset;
    } cases[] = {
        {"{\"a\": [1, 2", "Missing a comma or ']' after an array element.", 11},
        {"[1] [2]", "The document root must not be followed by other values.", 4},
        {"", "The document is empty.", 0},
        {std::string("[1]\0[2]", 7), "a NUL byte inside the text", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        rapidjson::Document doc;
        // A new Document is already null. Without this the null check below would pass even if
        // parseJson had left doc alone.
        doc.SetObject();
        JsonError error;
        EXPECT_FALSE(parseJson(doc, c.text, &error));
        EXPECT_TRUE(doc.IsNull()) << "no half-built tree is left behind";
        EXPECT_EQ(error.reason, c.reason);
        // Offsets count bytes from 0: the unfinished array fails at 11, the end of its 11-byte
        // text, and "[1] [2]" at 4, its second opening bracket.
        EXPECT_EQ(error.offset, c.offset);
    }
    rapidjson::Document doc;
    ASSERT_TRUE(parseJson(doc, R"({"levels": [{"n": -3, "s": "x\u00e9", "f": 1.5}]})"));
    EXPECT_EQ(doc["levels"][0]["n"].GetInt(), -3);
    EXPECT_STREQ(doc["levels"][0]["s"].GetString(), "x\xc3\xa9");
    EXPECT_DOUBLE_EQ(doc["levels"][0]["f"].GetDouble(), 1.5);
}
