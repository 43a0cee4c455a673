// Languages as a player and a translator meet them: a third language is one more file in
// texts/ (listed, chosen in the settings, every text on screen follows at once, kept for
// the next start), and a translation longer than English with accented letters (a
// pseudo-language made from the English table) stays on the screen and inside its buttons.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/GameFlowFixture.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/services/Localization.h"

namespace fs = std::filesystem;

namespace {

// The English table turned into a pseudo-language: every vowel and a few consonants carry
// an accent, and each text grows by about 40 % and is bracketed, so that a layout that
// only fits English shows. "%d", "\n" and the plural forms stay as they are.
std::string pseudoTable(const std::string& english) {
    static const std::pair<const char*, const char*> accents[] = {
        {"a", "á"}, {"e", "é"}, {"i", "î"}, {"o", "õ"}, {"u", "ü"}, {"y", "ÿ"},
        {"c", "ç"}, {"n", "ñ"}, {"s", "š"}, {"A", "À"}, {"E", "É"}, {"I", "Î"},
        {"O", "Õ"}, {"U", "Ü"}, {"C", "Ç"}, {"N", "Ñ"}, {"S", "Š"}};
    std::ostringstream out;
    out << "// A pseudo-language for layout checks.\n"
           "language.code = qps-ploc\nlanguage.name = Pséüdõ\nlanguage.plural = n != 1\n";
    std::istringstream in(english);
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find('=');
        if (line.rfind("//", 0) == 0 || eq == std::string::npos || line.rfind("language.", 0) == 0)
            continue;
        std::string value = line.substr(eq + 1);
        value.erase(0, value.find_first_not_of(' '));
        std::string shown;
        int letters = 0;
        for (size_t i = 0; i < value.size(); ++i) {
            if (value.compare(i, 2, "%d") == 0 || value.compare(i, 2, "\\n") == 0) {
                shown += value.substr(i++, 2);
                continue;
            }
            std::string c(1, value[i]);
            for (const auto& [plain, accented] : accents) {
                if (c == plain)
                    c = accented;
            }
            letters += std::isalpha(static_cast<unsigned char>(value[i])) ? 1 : 0;
            shown += c;
        }
        std::string longer;
        for (int i = 0; i < std::max(1, letters * 2 / 5 / 5); ++i)
            longer += " ŵôŕđ";
        out << line.substr(0, eq) << "= [" << shown << longer << "]\n";
    }
    return out.str();
}

// A world-space box of what a text shows.
struct Box {
    float left, right, bottom, top;
};

Box worldBox(engine::Node* node, const engine::Size& size, const engine::Vec2& origin) {
    const engine::Vec2 a = node->convertToWorldSpace(origin);
    const engine::Vec2 b =
        node->convertToWorldSpace(origin + engine::Vec2(size.width, size.height));
    return {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
}

bool shown(engine::Node* node) {
    for (engine::Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible())
            return false;
    }
    return true;
}

// Texts under `root` that a player would see cut: beyond the screen's sides, or a button's
// title wider than its button. One line each.
std::vector<std::string> cutTexts(engine::Node* root) {
    std::vector<std::string> problems;
    std::function<void(engine::Node*)> visit = [&](engine::Node* node) {
        if (!shown(node))
            return;
        if (auto* text = dynamic_cast<engine::Text*>(node); text && !text->getString().empty()) {
            const engine::Size own = text->getVirtualRenderer()->getTextSize();
            const engine::Size box = text->getContentSize();
            // The text sits in its box as the label aligns it; centred is the layouts' way.
            const engine::Vec2 origin((box.width - own.width) / 2, (box.height - own.height) / 2);
            const Box b = worldBox(text, own, origin);
            if (b.left < -1 || b.right > 721)
                problems.push_back("\"" + text->getString() + "\" (" + text->getName() +
                                   ") runs off the screen: " + std::to_string(int(b.left)) +
                                   " to " + std::to_string(int(b.right)));
        }
        if (auto* button = dynamic_cast<engine::Button*>(node);
            button && button->getTitleRenderer() && !button->getTitleText().empty()) {
            const float title = button->getTitleRenderer()->getTextSize().width;
            if (title > button->getContentSize().width)
                problems.push_back("\"" + button->getTitleText() + "\" (" + button->getName() +
                                   ") is wider than its button");
        }
        for (engine::Node* child : node->getChildren())
            visit(child);
    };
    visit(root);
    return problems;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    return all;
}

class Languages : public GameFlowFixture {
protected:
    void SetUp() override {
        GameFlowFixture::SetUp();
        // The translator's one file, in a folder of its own beside the shipped assets.
        const std::string english =
            engine::FileUtils::getInstance()->getStringFromFile("texts/English.txt");
        ASSERT_FALSE(english.empty());
        fs::create_directories(_extra.path() + "texts");
        std::ofstream(_extra.path() + "texts/Pseudo.txt") << pseudoTable(english);
        engine::FileUtils::getInstance()->addSearchPath(_extra.path());
    }
    void TearDown() override {
        GameFlowFixture::TearDown();
        pro::Localization::setPreferredLanguages({});
    }
    pro::Localization& texts() { return *pro::Localization::getInstance(); }
    engine::Node* settings() { return find(map(), "btn_language"); }

    TempDir _extra;
};

}  // namespace

TEST_F(Languages, AThirdLanguageIsOneFileChosenInTheSettingsAndKept) {
    launch();
    goToMap();
    std::vector<std::string> codes;
    for (const pro::LanguageInfo& l : texts().getLanguages())
        codes.push_back(l.code);
    EXPECT_EQ(codes, (std::vector<std::string>{"en", "qps-ploc", "zh"}));
    EXPECT_EQ(textOf(find(map(), "btn_dailydlg/caption")), "Daily Bonus");

    tap(find(map(), "btn_setting"));
    ASSERT_NE(settings(), nullptr) << "the settings show the language";
    EXPECT_EQ(textOf(settings()), "English");
    tap(settings());
    EXPECT_EQ(texts().getLanguageCode(), "qps-ploc");
    EXPECT_EQ(textOf(settings()), "Pséüdõ") << "the button names the new language";
    EXPECT_EQ(textOf(find(map(), "btn_dailydlg/caption")), "[Dáîlÿ Bõñüš ŵôŕđ]")
        << "the map under the dialog follows at once";
    EXPECT_EQ(textOf(find(map(), "lbl_title")).rfind("[Šéttîñgš", 0), 0u)
        << "and the dialog's own texts";
    EXPECT_NE(texts().formatPlural("shop_infinite_hours", 1).find("1 hõür ŵôŕđ"), std::string::npos)
        << "its plural forms are its own: " << texts().formatPlural("shop_infinite_hours", 1);
    EXPECT_NE(texts().formatPlural("shop_infinite_hours", 2).find("2 hõürš"), std::string::npos);
    EXPECT_EQ(joined(cutTexts(director->getRunningScene())), "")
        << "longer texts stay on the screen and in their buttons";

    tap(settings());
    EXPECT_EQ(texts().getLanguageCode(), "zh") << "the next language in the list";
    EXPECT_EQ(textOf(find(map(), "btn_dailydlg/caption")), "每日奖励");
    tap(settings());
    EXPECT_EQ(texts().getLanguageCode(), "en") << "and round again";
    tap(settings());

    // A restart keeps the choice.
    app.reset();
    engine::Director::destroyInstance();
    launch();
    goToMap();
    EXPECT_EQ(texts().getLanguageCode(), "qps-ploc");
    EXPECT_EQ(textOf(find(map(), "btn_dailydlg/caption")), "[Dáîlÿ Bõñüš ŵôŕđ]");
}

TEST_F(Languages, TheFirstStartFollowsTheSystemsLanguages) {
    pro::Localization::setPreferredLanguages({"fr_FR", "zh_CN", "en_US"});
    launch();
    goToMap();
    EXPECT_EQ(texts().getLanguageCode(), "zh");
    EXPECT_EQ(textOf(find(map(), "btn_dailydlg/caption")), "每日奖励");
}

// Every screen's layout in the pseudo-language: nothing runs off the screen and no title
// outgrows its button. The map's round buttons stand 75 from the edge, so "Daily Bonus"
// and its like must fit 150 wide.
TEST_F(Languages, LongerTextsWithAccentsStayOnTheScreenInEveryLayout) {
    launch();
    ASSERT_TRUE(texts().changeLanguage("qps-ploc"));
    std::string problems;
    int layouts = 0;
    for (const auto& entry :
         fs::directory_iterator(std::string(GEMLORE_SOURCE_DIR) + "/assets/scene")) {
        const std::string file = "scene/" + entry.path().filename().string();
        engine::Node* root = engine::LayoutLoader::createNode(file);
        if (!root || root->getContentSize().width != 720)
            continue;  // parts placed by code (a map stone, a day of the bonus)
        ++layouts;
        for (const std::string& p : cutTexts(root))
            problems += file + ": " + p + "\n";
    }
    EXPECT_GT(layouts, 10);
    EXPECT_EQ(problems, "");
}
