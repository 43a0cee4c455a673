/*
 * Builds promotion buttons from layout packages written into a temporary folder and checks their
 * node tree, scaling, click handling and refusal of bad input. A test sets the screen sizes where
 * scaling matters, writes an index.csb under the package name, and passes that name with a target
 * size to CsbButton::createWithCsb. The fixture points the writable path at the folder and runs a
 * scene, which the tap in the first test needs. Failures are read from a null result and from the
 * captured log.
 */
#include "game/scenes/CsbButton.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/render/ClippingNode.h"
#include "engine/ui/Button.h"
#include "game/scenes/ScaledLayer.h"
#include "support/TempDir.h"

namespace {

// A downloaded promotion package: a 200 x 100 animation under "rootNode" whose custom
// property is the store link.
const char* kPackage = R"({
  "format": "gemlore-layout", "version": 1,
  "root": { "type": "Node", "name": "Scene", "size": [200, 100], "children": [
    { "type": "Node", "name": "rootNode", "size": [200, 100],
      "customProperty": "market://details?id=com.example.promo",
      "children": [ { "type": "Node", "name": "frame", "size": [200, 100] } ] } ] },
  "timeline": { "fps": 60, "duration": 30, "animations": [],
    "tracks": [ { "node": "rootNode/frame", "property": "opacity",
                  "frames": [ { "frame": 0, "value": 255 }, { "frame": 30, "value": 0 } ] } ] }
})";

class CsbButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance()->setWritablePath(_dir.path());
        _scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(_scene);
    }
    // The director is shut down while the layout cache and file utilities still exist. Purging the
    // cache matters because several tests write different layouts under the same name, promo1.
    void TearDown() override {
        engine::Director::destroyInstance();
        engine::LayoutLoader::purgeCache();
        pro::ScaledLayer::resetValues();
        engine::FileUtils::destroyInstance();
    }
    // The path is joined without a separator, so _dir.path() has to end in one. A failed ASSERT
    // here leaves only this helper, not the test that called it.
    void writePackage(const std::string& name, const std::string& layout) {
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(
            layout, _dir.path() + name + "/index.csb"));
    }

    TempDir _dir;
    engine::Scene* _scene = nullptr;
};

}  // namespace

TEST_F(CsbButtonTest, FitsTheAnimationToTheTargetAndReportsTheLinkOnClick) {
    pro::ScaledLayer::initValues(engine::Size(720, 1280), engine::Size(720, 1280));
    writePackage("promo1", kPackage);
    // The target is half the animation on both sides, 50 / 100 and 100 / 200, so at scale 0.5 the
    // frame fills it exactly.
    CsbButton* button = CsbButton::createWithCsb("promo1", engine::Size(100, 50));
    ASSERT_NE(button, nullptr);

    auto* hit = dynamic_cast<engine::Button*>(button->getChildByName("Button"));
    ASSERT_NE(hit, nullptr);
    engine::Node* clip = nullptr;
    // The clipping node is looked up by type, as the test relies on no name for it.
    for (engine::Node* child : button->getChildren()) {
        if (dynamic_cast<engine::ClippingNode*>(child))
            clip = child;
    }
    ASSERT_NE(clip, nullptr);
    // With the button as a stencil that is not inverted, the animation shows only inside the
    // button's shape.
    EXPECT_EQ(static_cast<engine::ClippingNode*>(clip)->getStencil(), hit);
    EXPECT_FALSE(static_cast<engine::ClippingNode*>(clip)->isInverted());
    engine::Node* gif = clip->getChildByName("GifNode");
    ASSERT_NE(gif, nullptr);
    engine::Node* rootNode = gif->getChildByName("rootNode");
    ASSERT_NE(rootNode, nullptr);
    EXPECT_FLOAT_EQ(rootNode->getScaleX(), 0.5f) << "as high as the target: 50 / 100";
    EXPECT_EQ(rootNode->getPosition(), engine::Vec2(0, 0));
    // The height is compared after scaling, since the button may reach the target through its
    // scale and not its content size.
    EXPECT_NEAR(hit->getContentSize().height * hit->getScaleY(), 50.0f, 1e-3);
    EXPECT_EQ(gif->getNumberOfRunningActions(), 1u) << "the timeline plays on the tree";

    std::string clicked;
    button->_clickListener = [&](const std::string& link) { clicked = link; };
    _scene->addChild(button);
    button->setPosition(360, 640);
    engine::Director::getInstance()->step(1.0f / 60);
    // The tap is put in a queue, so another step has to run before the listener is checked.
    engine::Director::getInstance()->getInputQueue()->tap(engine::Vec2(360, 640));
    engine::Director::getInstance()->step(1.0f / 60);
    EXPECT_EQ(clicked, "market://details?id=com.example.promo");
}

TEST_F(CsbButtonTest, TallScreensFitTheWidthInstead) {
    pro::ScaledLayer::initValues(engine::Size(1080, 2340), engine::Size(720, 1280));
    writePackage("promo1", kPackage);
    // Here the two sides disagree: the width gives 100 / 200 = 0.5 and the height 80 / 100 = 0.8,
    // so 0.5 proves that the width was used.
    CsbButton* button = CsbButton::createWithCsb("promo1", engine::Size(100, 80));
    ASSERT_NE(button, nullptr);
    engine::Node* rootNode = engine::LayoutLoader::findChildRecursive(button, "rootNode");
    ASSERT_NE(rootNode, nullptr);
    EXPECT_FLOAT_EQ(rootNode->getScaleX(), 0.5f) << "as wide as the target: 100 / 200";
}

TEST_F(CsbButtonTest, BadPackagesGiveNullWithALogLine) {
    writePackage("norootnode", R"({"format": "gemlore-layout", "version": 1,
        "root": {"type": "Node", "name": "Scene"}})");
    writePackage("broken", "{ not json");
    // The second member is a piece of text that at least one log line must contain.
    struct Case {
        const char* name;
        const char* logged;
    };
    const Case cases[] = {
        {"missing", "missing"}, {"norootnode", "rootNode"},
        {"broken", "broken"},   {"../escape", "../escape"},
        {"a/b", "a/b"},         {"..", ".."},
        {"", "\"\""},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        EXPECT_EQ(CsbButton::createWithCsb(c.name, engine::Size(100, 50)), nullptr) << c.name;
        EXPECT_GE(log.count(c.logged), 1) << "no log line for \"" << c.name << "\"";
    }
    // Null is checked outside the table because the loop streams the name into its messages.
    EXPECT_EQ(CsbButton::createWithCsb(nullptr, engine::Size(100, 50)), nullptr);

    // The writable folder joins the search paths once, however many buttons are built.
    const auto& paths = engine::FileUtils::getInstance()->getSearchPaths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), _dir.path()), 1);
}

// A package whose layout nests a million nodes deep is refused with the loader's line; its
// parse and the tree walks after it would otherwise overflow the stack at every start.
TEST_F(CsbButtonTest, APackageNestedAMillionDeepIsRefused) {
    std::string layout = R"({"format":"gemlore-layout","version":1,"root":)";
    for (int i = 0; i < 1000000; ++i)
        layout += R"({"type":"Node","name":"rootNode","children":[)";
    // The innermost object and all brackets are closed, so the text is well-formed JSON and only
    // its depth can get it refused.
    layout += "{}";
    for (int i = 0; i < 1000000; ++i)
        layout += "]}";
    writePackage("promo1", layout + "}");
    engine::LogCapture log;
    EXPECT_EQ(CsbButton::createWithCsb("promo1", engine::Size(100, 50)), nullptr);
    // The opening text is 46 bytes and each node 45, adding two levels, an object and an array.
    // After the outer object and 63 nodes the depth is 127; the 64th node's brace makes 128 and
    // its bracket 129, at offset 46 + 63 * 45 + 44 = 2925.
    EXPECT_EQ(log.count("index.csb: not valid JSON at byte 2925: nested more than 128 levels deep"),
              1);
}
