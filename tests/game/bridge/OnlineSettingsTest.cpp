/*
 * Feeds the online settings store from a gemlore.ini written into a temporary folder and from
 * direct set() calls, then checks what it kept and what it logged. The file tests mostly take one
 * path: write the file, start a LogCapture, load it, then compare the getters and the captured
 * lines. The store is a singleton, so a value set in one test would reach the next if the fixture
 * did not destroy it. The last test uses static functions alone and needs neither a file nor the
 * fixture.
 */
#include "game/bridge/OnlineSettings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "support/TempDir.h"

namespace {
struct SettingsFixture : ::testing::Test {
    // The writable path has to be set before loadDefaultFile(), which looks for gemlore.ini there.
    void SetUp() override { engine::FileUtils::getInstance()->setWritablePath(dir.path()); }
    void TearDown() override {
        OnlineSettings::destroyInstance();
        engine::FileUtils::destroyInstance();
    }
    TempDir dir;
};
}  // namespace

TEST_F(SettingsFixture, IniFileIsReadWithCommentsAndBadLinesAreLoggedWithTheirLine) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // file is loaded.
    std::ofstream(dir.path() + "gemlore.ini")
        << "# online services\n"
        << "consent_url = https://consent.test/\n"
        << "; another comment\n"
        << "\n"
        << "publisher_id=pub-123 \n"
        << "privacy_url = http://example.test/privacy\n"
        << "feed_url = http://promo.test\n"  // refused: plain http to another host
        << "this line has no equals sign\n"
        << "colour = blue\n";
    engine::LogCapture log;
    OnlineSettings* s = OnlineSettings::getInstance();
    s->loadDefaultFile();
    EXPECT_EQ(s->consentUrl(), "https://consent.test/");
    // The file has no spaces around this equals sign and one after the value: the first is
    // accepted and the second trimmed.
    EXPECT_EQ(s->publisherId(), "pub-123");
    // Plain http to another host is accepted for the privacy page, while the same kind of address
    // is refused for feed_url.
    EXPECT_EQ(s->privacyUrl(), "http://example.test/privacy");
    EXPECT_EQ(s->feedUrl(), "") << "a refused address stays unset";
    std::string ini = dir.path() + "gemlore.ini";
    EXPECT_TRUE(log.contains(ini + ":7: feed_url \"http://promo.test\" refused"));
    EXPECT_TRUE(log.contains(ini + ":8: expected key = value"));
    EXPECT_TRUE(log.contains(ini + ":9: unknown setting \"colour\""));

    EXPECT_TRUE(s->set("consent_url", "https://other.test"));
    EXPECT_EQ(s->consentUrl(), "https://other.test") << "the command line wins over the file";
    EXPECT_TRUE(s->set("consent_url", ""));
    EXPECT_EQ(s->consentUrl(), "") << "an empty value unsets";
}

// The file has comment lines only: a comment after a value makes the value refused, with
// that reason (it read "must be https" of an https address), and the switch keeps its
// default. The template of the web page's settings reads right once a line is uncommented.
TEST_F(SettingsFixture, ACommentAfterAValueIsNamedAsTheReason) {
    std::ofstream(dir.path() + "gemlore.ini")
        << "feed_url = https://promo.test     # cross-promotion feed\n"
        << "consent_debug_geo = off    ; off for a real page\n";
    engine::LogCapture log;
    OnlineSettings* s = OnlineSettings::getInstance();
    s->loadDefaultFile();
    EXPECT_EQ(s->feedUrl(), "");
    // The file asks for off, so reading true here shows the refused line left the default alone.
    EXPECT_TRUE(s->consentDebugGeo());
    EXPECT_EQ(log.count("refused: it holds a space (a comment takes a line of its own"), 2);

    std::ifstream in(std::string(GEMLORE_SOURCE_DIR) + "/web/gemlore.ini");
    std::string line, uncommented;
    // A line that starts with "# " and holds " = " loses its first two characters, so "# key =
    // value" becomes "key = value". Other lines, prose comments among them, are copied as they
    // are.
    while (std::getline(in, line))
        uncommented +=
            (line.rfind("# ", 0) == 0 && line.find(" = ") != std::string::npos ? line.substr(2)
                                                                               : line) +
            "\n";
    std::ofstream(dir.path() + "gemlore.ini") << uncommented;
    // Without a new instance, values from the first load could satisfy the checks below. It also
    // ends the life of the object s points to, so s is fetched again.
    OnlineSettings::destroyInstance();
    engine::LogCapture fresh;
    s = OnlineSettings::getInstance();
    s->loadDefaultFile();
    // A refused value, an unknown key or a line without an equals sign would each log something,
    // so an empty log means the whole template was understood.
    EXPECT_TRUE(fresh.lines().empty()) << uncommented;
    EXPECT_FALSE(s->consentUrl().empty());
    EXPECT_FALSE(s->feedUrl().empty());
    EXPECT_FALSE(s->consentDebugGeo());
}

// A value with a NUL or another control character inside is refused for that reason, and the
// line shows it whole: printed as it is, it was cut at the NUL and blamed on its scheme.
TEST_F(SettingsFixture, ValuesWithControlCharactersAreRefusedAndLoggedWhole) {
    using namespace std::string_literals;
    // Binary mode writes the bytes unchanged. The literals holding a NUL carry the s suffix,
    // because as plain C strings they would end at that NUL and the rest would not reach the file.
    std::ofstream(dir.path() + "gemlore.ini", std::ios::binary)
        << "consent_url = https://consent.test/\0.evil.test\n"s
        << "publisher_id = pub-1\x01\n"
        << "privacy_url = https://privacy.test/\x1b[31m\n"
        << "feed_url = https://promo.test/\x7f\n"
        << "consent_debug_geo = o\0ff\n"s
        << "colo\0ur = blue\n"s
        << "publisher_id = pub-\\2\n";
    engine::LogCapture log;
    OnlineSettings* s = OnlineSettings::getInstance();
    s->loadDefaultFile();
    const std::string ini = dir.path() + "gemlore.ini";
    const char* lines[] = {
        R"(:1: consent_url "https://consent.test/\x00.evil.test" refused: it holds a control )"
        R"(character (0x00 at byte 22))",
        R"(:2: publisher_id "pub-1\x01" refused: it holds a control character (0x01 at byte 6))",
        R"(:3: privacy_url "https://privacy.test/\x1B[31m" refused: it holds a control character)",
        R"(:4: feed_url "https://promo.test/\x7F" refused: it holds a control character)",
        R"(:5: consent_debug_geo "o\x00ff" refused: it holds a control character)",
        R"(:6: unknown setting "colo\x00ur" ignored)",
    };
    for (const char* line : lines)
        EXPECT_EQ(log.count(ini + line), 1) << line;
    EXPECT_EQ(s->consentUrl(), "");
    EXPECT_EQ(s->privacyUrl(), "");
    EXPECT_EQ(s->feedUrl(), "");
    EXPECT_TRUE(s->consentDebugGeo()) << "a refused value changes nothing";
    EXPECT_EQ(s->publisherId(), "pub-\\2") << "a backslash is no control character";
    // Seven lines were written and six logged, so the last one, with the backslash, was taken
    // silently.
    EXPECT_EQ(log.lines().size(), 6u);
}

TEST_F(SettingsFixture, TheConsentGeoTestSwitchIsOnUnlessTurnedOff) {
    OnlineSettings* s = OnlineSettings::getInstance();
    EXPECT_TRUE(s->consentDebugGeo()) << "on by default";
    std::ofstream(dir.path() + "gemlore.ini") << "consent_debug_geo = off\n";
    s->loadDefaultFile();
    EXPECT_FALSE(s->consentDebugGeo());
    engine::LogCapture log;
    EXPECT_FALSE(s->set("consent_debug_geo", "maybe"));
    EXPECT_FALSE(s->consentDebugGeo()) << "a refused value changes nothing";
    EXPECT_TRUE(log.contains("consent_debug_geo \"maybe\" refused"));
    EXPECT_TRUE(s->set("consent_debug_geo", "on"));
    EXPECT_TRUE(s->consentDebugGeo());
}

TEST(OnlineSettings, ServiceAddressesMustBeHttpsOrLoopback) {
    struct Case {
        const char* url;
        bool service, web;
    };
    const Case cases[] = {
        {"https://feed.test", true, true},
        {"https://feed.test:8443/base/", true, true},
        {"http://127.0.0.1:41234", true, true},
        {"http://localhost/x", true, true},
        {"http://[::1]:80", true, true},
        {"http://feed.test", false, true},
        {"http://127.0.0.1.evil.test/", false, true},
        {"http://127.0.0.1@evil.test/", false, false},
        {"https://user@feed.test/", false, false},
        {"ftp://feed.test", false, false},
        {"file:///etc/passwd", false, false},
        {"https://", false, false},
        {"https://feed.test/a b", false, false},
        {"https://feed.test/\n", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OnlineSettings::isServiceAddress(c.url), c.service) << c.url;
        EXPECT_EQ(OnlineSettings::isWebLink(c.url), c.web) << c.url;
    }
    // Letters, digits and - _ . ~ pass through; the rest become % and two hex digits, such as & to
    // %26.
    EXPECT_EQ(OnlineSettings::encodeQueryValue("pub-1_a.b~&x=y z"), "pub-1_a.b~%26x%3Dy%20z");
    // Both slashes at the end of the base go, and the one that starts the path stays, so exactly
    // one joins them.
    EXPECT_EQ(OnlineSettings::joinAddress("https://a.test//", "/p?q=1"), "https://a.test/p?q=1");
}
