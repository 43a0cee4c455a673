// The web build's MD5 (MD5.web.cpp), built on the desktop and compared with OpenSSL's
// digests over every length around the 64-byte block and its padding boundaries.
#include <openssl/evp.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/MD5.h"

namespace {

// Writes each digest byte as two lowercase hex digits, high half first, so 0x4f gives "4f".
std::string opensslMd5(const std::vector<std::uint8_t>& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

}  // namespace

// Each length is compared before a byte is added, so the run starts with empty input. Up to 55
// bytes the padding and 8-byte length fit in one block; 56 needs a second.
TEST(WebMd5, MatchesOpenSslForEveryLengthAroundTheBlockAndPadding) {
    std::vector<std::uint8_t> bytes;
    std::uint32_t x = 12345;
    for (std::size_t size = 0; size <= 300; ++size) {
        ASSERT_EQ(engine::md5Hex(bytes), opensslMd5(bytes)) << size << " bytes";
        // Unsigned wraparound makes the sequence identical on each run; the top byte is used
        // because the low bits of such a generator repeat quickly.
        x = x * 1664525u + 1013904223u;
        bytes.push_back(static_cast<std::uint8_t>(x >> 24));
    }
    // Keeps the 301 bytes built so far and fills the rest with 0xff, ending in a partial block of
    // 35 bytes.
    bytes.resize(100003, 0xff);
    EXPECT_EQ(engine::md5Hex(bytes), opensslMd5(bytes)) << "a long input with high bytes";
}

TEST(WebMd5, KnownDigestsOfText) {
    EXPECT_EQ(engine::md5Hex(std::string_view("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(engine::md5Hex(std::string_view("abc")), "900150983cd24fb0d6963f7d28e17f72");
}
