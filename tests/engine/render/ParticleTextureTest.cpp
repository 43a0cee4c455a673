// A particle file may carry its texture inside: a base64 PNG, plain or gzip-packed (what
// particle editors write), PNG or TIFF. Each must give the picture, not plain squares.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/EngineTestFixture.h"
#include "engine/platform/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderFixtures.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

std::vector<uint8_t> gzipped(const std::vector<uint8_t>& data) {
    z_stream z{};
    // Adding 16 to the 15 window bits makes zlib write a gzip header and trailer instead of its
    // own.
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The buffer must hold the whole result, because the single Z_FINISH call below returns
    // Z_STREAM_END only once all output is written.
    std::vector<uint8_t> out(deflateBound(&z, data.size()) + 32);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

class ParticleTexture : public engine::test::EngineTest {
protected:
    FixtureScope fixtures;
};

}  // namespace

TEST_F(ParticleTexture, EmbeddedPictureLoadsPlainOrGzipPacked) {
    const std::vector<uint8_t> png = readBytes(fixtureDir() + "images/half.png");
    ASSERT_FALSE(png.empty());
    TempDir dir;
    for (bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "gzip-packed" : "plain");
        // The texture's cache key starts with this path, so with one shared name the packed pass
        // could find the plain pass's texture.
        const std::string path = dir.path() + (packed ? "packed.plist" : "plain.plist");
        writeParticleFile(path, packed ? gzipped(png) : png);
        LogCapture log;
        ASSERT_TRUE(ParticleSystem::create(path));
        EXPECT_EQ(log.lines().size(), 0u) << "no complaint about the picture";
        Texture2D* t = TextureCache::getInstance()->getTextureForKey(path + "#textureImageData");
        ASSERT_TRUE(t) << "the embedded picture became the texture";
        EXPECT_EQ(t->getPixelsWide(), 8);
        EXPECT_EQ(t->getPixelsHigh(), 8);
    }
}

TEST_F(ParticleTexture, APackedPictureThatUnpacksWithoutEndIsRefused) {
    TempDir dir;
    const std::string path = dir.path() + "bomb.plist";
    // 17 << 20 is 17825792 zero bytes, one megabyte over the limit in the log line, yet they
    // deflate to a small file.
    writeParticleFile(path, gzipped(std::vector<uint8_t>(size_t(17) << 20, 0)));
    LogCapture log;
    ASSERT_TRUE(ParticleSystem::create(path)) << "plain squares, not a failure";
    EXPECT_EQ(log.count("unpacks to over 16 MB"), 1);
    EXPECT_FALSE(TextureCache::getInstance()->getTextureForKey(path + "#textureImageData"));
}

// straight-alpha.tif (tools/testfiles/make-testfiles): a 2 × 1 TIFF with straight alpha whose
// first pixel is (200, 100, 50, 128). The TIFF decoder premultiplies; the texture must hold
// the colours multiplied by alpha once, not twice (that drew semi-transparent texels too dark).
TEST_F(ParticleTexture, EmbeddedTiffIsPremultipliedOncePlainOrGzipPacked) {
    const std::vector<uint8_t> tiff = readBytes(fixtureDir() + "images/straight-alpha.tif");
    ASSERT_FALSE(tiff.empty());
    TempDir dir;
    for (bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "gzip-packed" : "plain");
        const std::string path = dir.path() + (packed ? "packed-tiff.plist" : "tiff.plist");
        writeParticleFile(path, packed ? gzipped(tiff) : tiff);
        ASSERT_TRUE(ParticleSystem::create(path));
        Texture2D* t = TextureCache::getInstance()->getTextureForKey(path + "#textureImageData");
        ASSERT_TRUE(t);
        const std::vector<uint8_t>& px = t->getPixels();
        ASSERT_EQ(px.size(), 8u);
        // Times 128/255, the first pixel's 200, 100 and 50 become 100, 50 and 25. The second pixel
        // is opaque, so it would look the same after two multiplications; the first one tells the
        // cases apart.
        EXPECT_EQ(std::vector<uint8_t>(px.begin(), px.end()),
                  (std::vector<uint8_t>{100, 50, 25, 128, 255, 255, 255, 255}));
    }
}

// A header of a few bytes can declare gigabytes of pixels (a fuzzed TIFF asked for 2.2 GB).
// Such pictures are refused from their header, before the decoder takes any memory: a PNG,
// and TIFFs in both byte orders with SHORT and LONG sizes.
TEST_F(ParticleTexture, PicturesDeclaringHugeSizesAreRefusedFromTheirHeader) {
    std::vector<uint8_t> png = readBytes(fixtureDir() + "images/white.png");
    ASSERT_GE(png.size(), 24u);
    for (size_t at : {16u, 20u})  // width and height 30000
        png[at] = 0, png[at + 1] = 0, png[at + 2] = 0x75, png[at + 3] = 0x30;
    auto tiff = [](bool bigEndian, uint16_t type, uint32_t side) {
        auto u16 = [&](std::vector<uint8_t>& out, uint16_t v) {
            out.push_back(uint8_t(bigEndian ? v >> 8 : v));
            out.push_back(uint8_t(bigEndian ? v : v >> 8));
        };
        auto u32 = [&](std::vector<uint8_t>& out, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                out.push_back(uint8_t(v >> (bigEndian ? 24 - 8 * i : 8 * i)));
        };
        std::vector<uint8_t> out = {uint8_t(bigEndian ? 'M' : 'I'), uint8_t(bigEndian ? 'M' : 'I')};
        u16(out, 42);
        u32(out, 8);  // the first image's directory follows
        u16(out, 4);
        for (uint16_t tag : {256, 257}) {
            u16(out, tag);
            u16(out, type);
            u32(out, 1);
            if (type == 3) {
                u16(out, uint16_t(side));
                u16(out, 0);
            } else {
                u32(out, side);
            }
        }
        // One strip of one byte: the least a TIFF reader takes as an image.
        for (uint16_t tag : {273, 279}) {
            u16(out, tag);
            u16(out, 4);
            u32(out, 1);
            u32(out, tag == 273 ? 8 : 1);
        }
        u32(out, 0);
        return out;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"png", png},
        {"tiff-le-long", tiff(false, 4, 30000)},
        {"tiff-be-short", tiff(true, 3, 30000)},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Image image;
        EXPECT_FALSE(image.initWithEncodedData(c.bytes.data(), c.bytes.size(), c.name, false,
                                               PictureFormats::PngOrTiff));
        EXPECT_EQ(log.count("too large: declares 30000x30000 pixels, more than 4096 on a side"), 1);
        const std::string path = dir.path() + c.name + ".plist";
        writeParticleFile(path, c.bytes);
        EXPECT_TRUE(ParticleSystem::create(path)) << "plain squares, not a failure";
        EXPECT_EQ(log.count("too large"), 2) << "the particle file's texture, refused the same way";
    }
}
