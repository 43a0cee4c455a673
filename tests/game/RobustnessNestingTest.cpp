// Nesting a million levels deep, through every reader of JSON and XML that outside input
// reaches: the level pack, layout files, the consent and feed replies, sprite sheets, particle
// files and BMFont's XML form (a promotion package's layout and a layout's texts: CsbButtonTest,
// LocalizationTest). A parser or a tree walk that recursed once per level would overflow the stack
// (a few hundred thousand levels took the game down); each reader must refuse the file with its one
// log line instead. The inputs go through the fuzz harnesses, the way the game reads them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Node.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "fuzz/harness/Harness.h"
#include "support/TempDir.h"

namespace {

constexpr int kDepth = 1000000;

std::string repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * size_t(n));
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// A layout whose every node holds the next one: the shape a tree walk recurses through.
std::string deepLayout(int depth) {
    return R"({"format":"gemlore-layout","version":1,"root":)" +
           repeat(R"({"type":"Node","name":"rootNode","children":[)", depth) +
           R"({"type":"Text","name":"t","textKey":"shop"})" + repeat("]}", depth) + "}";
}

std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\">" + body + "</plist>";
}

std::string deepPlistDicts(const std::string& firstKeys) {
    return plist("<dict>" + firstKeys + repeat("<key>a</key><dict>", kDepth) +
                 repeat("</dict>", kDepth) + "</dict>");
}

}  // namespace

TEST(RobustnessNesting, AMillionLevelsThroughEachReaderAreRefusedWithTheirReason) {
    const auto arrays = [] { return repeat("[", kDepth) + repeat("]", kDepth); };
    const auto objects = [] { return repeat("{\"a\":", kDepth) + "1" + repeat("}", kDepth); };
    // Inputs are made one at a time: together they would take half a gigabyte.
    const struct {
        const char* target;
        std::function<std::string()> input;
        const char* message;
    } cases[] = {
        {"level_pack", [&] { return "{\"levels\":[" + arrays() + "]}"; },
         "not valid JSON at offset 137: nested more than 128 levels deep"},
        {"level_pack", objects, "not valid JSON at offset 640: nested more than 128 levels deep"},
        {"layout", [] { return deepLayout(kDepth); }, "nested more than 128 levels deep"},
        {"layout", [&] { return R"({"root":{"type":"Node","children":)" + arrays() + "}}"; },
         "nested more than 128 levels deep"},
        {"consent_reply", objects,
         "reply is not a JSON object (not valid JSON at byte 640: nested more than 128 levels "
         "deep)"},
        {"feed_reply", arrays,
         "feed reply is not a JSON array (not valid JSON at byte 128: nested more than 128 "
         "levels deep)"},
        {"sprite_sheet", [] { return deepPlistDicts("<key>frames</key><dict/>"); },
         "values nested too deeply"},
        {"sprite_sheet",
         [] { return plist(repeat("<array>", kDepth) + repeat("</array>", kDepth)); },
         "values nested too deeply"},
        {"particle",
         [] {
             return deepPlistDicts(
                 "<key>maxParticles</key><real>5</real><key>particleLifespan</key><real>1</real>");
         },
         "values nested too deeply"},
        {"bmfont",
         [] {
             return "<?xml version=\"1.0\"?><font>" + repeat("<pages>", kDepth) +
                    repeat("</pages>", kDepth) + "</font>";
         },
         "no \"common\" line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const fuzz::Target* target = fuzz::findTarget(c.target);
        ASSERT_NE(target, nullptr);
        const std::string input = c.input();
        engine::LogCapture log;
        target->run(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        std::string lines;
        for (const engine::LogCapture::Line& line : log.lines())
            lines += "\n  " + line.message.substr(0, 200);
        EXPECT_GE(log.count(c.message), 1) << "expected \"" << c.message << "\"; got" << lines;
    }
}

// A layout just inside the limit builds whole: the limit refuses only what no designer makes.
TEST(RobustnessNesting, ALayoutNestedToTheLimitStillBuilds) {
    TempDir dir;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->addSearchPath(dir.path(), true);
    // The document is one level, each node two (its object and its children), the innermost
    // text one more: 63 nodes reach 128.
    const int nodes = (128 - 2) / 2;
    ASSERT_TRUE(files->writeStringToFile(deepLayout(nodes), dir.path() + "deep.csb"));
    ASSERT_TRUE(files->writeStringToFile(deepLayout(nodes + 1), dir.path() + "deeper.csb"));
    engine::LogCapture log;
    engine::Node* tree = engine::LayoutLoader::createNode("deep.csb");
    ASSERT_NE(tree, nullptr);
    EXPECT_NE(engine::LayoutLoader::findChildRecursive(tree, "t"), nullptr);
    EXPECT_EQ(engine::LayoutLoader::createNode("deeper.csb"), nullptr);
    EXPECT_EQ(log.count("deeper.csb: not valid JSON at byte"), 1);
    engine::LayoutLoader::purgeCache();
    engine::FileUtils::destroyInstance();
}
