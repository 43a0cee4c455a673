// The crafted pictures of tools/testfiles/pictures.py (tests/engine/fixtures/pictures/): other
// formats under a PNG name whose headers declare gigabytes, lying and damaged PNG and TIFF
// headers, and sound but unusual files ("ok-*"). Each goes where outside pictures go: an
// image of a layout file (PNG only) and a particle file's embedded texture (PNG or TIFF).
// Each refused one gives one line with its reason and takes none of its declared memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/EngineTestFixture.h"
#include "engine/core/Ref.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderFixtures.h"
#include "support/PeakMemory.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Both reasons are fragments searched for in the log, not whole messages. The layout test looks
// for its fragment straight after the file name, so that one must be the beginning of the reason;
// the particle fragment may stand anywhere in the line.
struct Expected {
    const char* inLayout;    // the reason given when a layout shows it; "" when it is drawn
    const char* inParticle;  // the same as a particle file's embedded texture
};

// Every crafted picture, by file name.
const std::map<std::string, Expected>& expectations() {
    // The content decides, not the file name: tiff-as-png.png is refused in a layout, which takes
    // PNG only, yet drawn by a particle file, which takes TIFF too. Fragments such as "unreadable
    // PNG (" stop at the bracket and leave the detail after it open.
    static const std::map<std::string, Expected> s_expected = {
        {"bmp-as-png.png", {"not a PNG picture (a BMP file)", "(a BMP file)"}},
        {"jpeg-as-png.png", {"not a PNG picture (a JPEG file)", "(a JPEG file)"}},
        {"gif-as-png.png", {"not a PNG picture (a GIF file)", "(a GIF file)"}},
        {"pnm-as-png.png", {"not a PNG picture (a PNM file)", "(a PNM file)"}},
        {"lbm-as-png.png", {"not a PNG picture (an IFF (LBM) file)", "(an IFF (LBM) file)"}},
        {"xcf-as-png.png", {"not a PNG picture (a GIMP XCF file)", "(a GIMP XCF file)"}},
        {"webp-as-png.png", {"not a PNG picture (a WebP file)", "(a WebP file)"}},
        {"xpm-as-png.png", {"not a PNG picture (an XPM file)", "(an XPM file)"}},
        {"svg-as-png.png", {"not a PNG picture (an SVG or XML file)", "(an SVG or XML file)"}},
        {"qoi-as-png.png", {"not a PNG picture (a QOI file)", "(a QOI file)"}},
        {"tga-as-png.png", {"not a PNG picture (a CUR or TGA file)", "(a CUR or TGA file)"}},
        {"pcx-as-png.png", {"not a PNG picture (a PCX file)", "(a PCX file)"}},
        {"ico-as-png.png", {"not a PNG picture (an ICO file)", "(an ICO file)"}},
        {"tiff-as-png.png", {"not a PNG picture (a TIFF file)", ""}},
        {"png-30000x30000.png",
         {"too large: declares 30000x30000 pixels, more than 4096 on a side", "too large"}},
        {"png-4096-square-no-data.png", {"unreadable PNG (", "unreadable PNG ("}},
        {"png-zero-width.png", {"unreadable PNG (", "unreadable PNG ("}},
        {"png-bad-header-checksum.png", {"unreadable PNG (IHDR: CRC error)", "CRC error"}},
        {"png-cut-in-header.png",
         {"unreadable PNG (the file is cut short)", "the file is cut short"}},
        {"png-signature-only.png",
         {"unreadable PNG (the file is cut short)", "the file is cut short"}},
        {"ok-text-chunk-bomb.png", {"", ""}},
        {"ok-image-data-bomb.png", {"", ""}},
        {"ok-16-bit-rgba.png", {"", ""}},
        {"ok-palette-transparent.png", {"", ""}},
        {"ok-interlaced-grey-alpha.png", {"", ""}},
        {"tiff-width-twice-huge-first.tif",
         {"not a PNG picture (a TIFF file)", "too large: declares 30000x2 pixels"}},
        {"ok-tiff-width-twice-small-first.tif", {"not a PNG picture (a TIFF file)", ""}},
        {"tiff-long8-sizes.tif",
         {"not a PNG picture (a TIFF file)", "too large: declares 30000x30000 pixels"}},
        {"tiff-jpeg-compressed.tif", {"not a PNG picture (a TIFF file)", "compression 7 is not"}},
        {"bigtiff.tif",
         {"not a PNG picture (a BigTIFF file)", "not a PNG or TIFF picture (a BigTIFF file)"}},
        {"ok-tiff-straight-alpha.tif", {"not a PNG picture (a TIFF file)", ""}},
    };
    return s_expected;
}

// The names come out in the map's sorted order, so the tests that loop over them visit the
// pictures in the same order on each run.
std::vector<std::string> craftedPictures() {
    std::vector<std::string> names;
    for (const auto& [name, expected] : expectations())
        names.push_back(name);
    return names;
}

// The fixture scope is a member, so it is set up before a test's body runs and lasts until after
// it ends.
class CraftedPicture : public engine::test::EngineTest {
protected:
    FixtureScope fixtures;
};

}  // namespace

// Keeps the table and the picture directory in step. A new picture needs an entry in the table, or
// this test fails.
TEST_F(CraftedPicture, EveryFixtureHasItsExpectation) {
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(fixtureDir() + "pictures")) {
        ++files;
        EXPECT_TRUE(expectations().count(entry.path().filename().string()))
            << entry.path().filename() << " (tools/testfiles/make-testfiles) has no expectation";
    }
    // The loop finds files without an entry; equal counts then rule out entries without a file,
    // since names are unique on both sides.
    EXPECT_EQ(files, expectations().size());
}

// Loads one layout that shows all the pictures at once, so a refused picture must not stop the
// others or the tree from being made.
TEST_F(CraftedPicture, InALayoutEachIsRefusedWithItsReasonOrDrawn) {
    TempDir dir;
    std::string children;
    for (const std::string& name : craftedPictures())
        children += std::string(children.empty() ? "" : ",") + R"({"type":"ImageView","name":")" +
                    name + R"(","image":"pictures/)" + name + R"("})";
    // The layout is JSON text in spite of its .csb name. The picture names go into it unescaped,
    // so they must not contain quotes or backslashes.
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(
        R"({"format":"gemlore-layout","version":1,"root":{"type":"Node","children":[)" + children +
            "]}}",
        dir.path() + "pictures.csb"));
    FileUtils::getInstance()->addSearchPath(dir.path());
    // Taken after the layout is written and before it is loaded, so building the JSON does not
    // count towards the growth measured below.
    const long memoryBefore = peakResidentMegabytes();

    LogCapture log;
    Node* tree = LayoutLoader::createNode("pictures.csb");
    ASSERT_NE(tree, nullptr);
    // Has to come before the counts: a picture whose decoding is still put off has not yet logged
    // its reason.
    TextureCache::getInstance()->decodeAllDeferred();  // what drawing the tree would decode
    for (const std::string& name : craftedPictures()) {
        SCOPED_TRACE(name);
        const Expected& expected = expectations().at(name);
        // Counts lines about this file whatever they say, and the next check asks for the right
        // reason. Together they rule out a second line with another reason. The "pictures/" before
        // the name and the colon after it keep one file's lines from counting for another.
        EXPECT_EQ(log.count("pictures/" + name + ": "), expected.inLayout[0] ? 1 : 0);
        if (expected.inLayout[0]) {
            EXPECT_EQ(log.count("pictures/" + name + ": " + expected.inLayout), 1);
        }
    }
    // A peak keeps memory that was freed again, so a short-lived huge buffer still shows. The
    // largest allowed picture takes 64 MB, while 30000 x 30000 pixels of 4 bytes would take 3.6
    // GB.
    EXPECT_LT(peakResidentMegabytes() - memoryBefore, 200)
        << "no picture may take more than its pixels (at most 4096 x 4096 x 4 bytes)";
    LayoutLoader::purgeCache();
}

// Gives each picture a particle file of its own, so that the whole log of one load can be checked,
// not only the lines that name the picture.
TEST_F(CraftedPicture, AsAParticleFilesTextureEachIsRefusedWithItsReasonOrDrawn) {
    TempDir dir;
    const long memoryBefore = peakResidentMegabytes();
    for (const std::string& name : craftedPictures()) {
        SCOPED_TRACE(name);
        const Expected& expected = expectations().at(name);
        const std::string path = dir.path() + name + ".plist";
        writeParticleFile(path, readBytes(fixtureDir() + "pictures/" + name));
        // Starts anew for each picture and only after the particle file is written, so the line
        // counts below cover just this load.
        LogCapture log;
        ParticleSystem* effect = ParticleSystem::create(path);
        ASSERT_NE(effect, nullptr) << "plain squares at worst, never no effect";
        // The key contains the particle file's path, which differs for each picture, so a texture
        // found here cannot be left from an earlier round.
        Texture2D* t = TextureCache::getInstance()->getTextureForKey(path + "#textureImageData");
        if (expected.inParticle[0]) {
            // An assertion that ends the test on failure, because the message below reads the
            // first log line.
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.count(name + ".plist: "), 1);
            EXPECT_EQ(log.count(expected.inParticle), 1) << log.lines()[0].message;
            EXPECT_EQ(t, nullptr);
        } else {
            EXPECT_EQ(log.lines().size(), 0u);
            EXPECT_NE(t, nullptr);
        }
    }
    AutoreleasePool::getInstance().clear();
    // One limit for the whole loop: the peak covers each picture in turn, refused or drawn.
    EXPECT_LT(peakResidentMegabytes() - memoryBefore, 200);
}

// The sound files decode to the pixels their encodings mean, premultiplied once.
TEST_F(CraftedPicture, UnusualButSoundFilesGiveTheirPixels) {
    std::vector<uint8_t> grey2x2;
    for (int i = 0; i < 4; ++i)
        grey2x2.insert(grey2x2.end(), {128, 128, 128, 255});
    // The half-transparent palette pixel shows the single premultiplication: full red at alpha 128
    // is stored as 128, and multiplying a second time would give 64.
    const struct {
        const char* name;
        int width, height;
        std::vector<uint8_t> pixels;  // premultiplied RGBA
    } cases[] = {
        {"ok-16-bit-rgba.png", 1, 1, {255, 128, 0, 255}},
        {"ok-palette-transparent.png", 2, 1, {128, 0, 0, 128, 0, 0, 255, 255}},
        {"ok-text-chunk-bomb.png", 1, 1, {128, 128, 128, 255}},
        {"ok-image-data-bomb.png", 1, 1, {128, 128, 128, 255}},
        {"ok-tiff-width-twice-small-first.tif", 2, 2, grey2x2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = readBytes(fixtureDir() + "pictures/" + c.name);
        Image image;
        // Both formats are allowed because the list mixes PNG and TIFF files; the layout's
        // PNG-only rule would refuse the last one.
        ASSERT_TRUE(image.initWithEncodedData(bytes.data(), bytes.size(), c.name, false,
                                              PictureFormats::PngOrTiff));
        EXPECT_EQ(image.getWidth(), c.width);
        EXPECT_EQ(image.getHeight(), c.height);
        EXPECT_EQ(image.getPixels(), c.pixels);
    }
    // Interlaced grey with alpha: pixel (x, y) is grey 40y + 10x with alpha 255 - 20x.
    Image interlaced;
    ASSERT_TRUE(interlaced.initWithFile("pictures/ok-interlaced-grey-alpha.png"));
    // 3 x 3 pixels of 4 bytes. It must hold before the loop, which indexes up to the last of them.
    ASSERT_EQ(interlaced.getPixels().size(), 36u);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            const unsigned grey = 40 * y + 10 * x, alpha = 255 - 20 * x;
            const uint8_t* p = &interlaced.getPixels()[size_t(y * 3 + x) * 4];
            // Adding 127 before the division rounds to the nearest value. At (2, 0) grey 20 with
            // alpha 215 gives 4300 / 255 = 16.9, stored as 17, where plain integer division would
            // give 16.
            EXPECT_EQ(p[0], (grey * alpha + 127) / 255) << x << "," << y;
            EXPECT_EQ(p[1], p[0]);
            EXPECT_EQ(p[3], alpha);
        }
    }
}
