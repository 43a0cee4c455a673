/*
 * Checks md5Hex against published digests and checks that its byte and text forms agree.
 */
#include "engine/platform/MD5.h"

#include <gtest/gtest.h>

using engine::md5Hex;

TEST(MD5, MatchesTheTestSuiteOfRfc1321) {
    struct Case {
        const char* input;
        const char* digest;
    };
    // The 62-character input nearly fills a 64-byte block, so its padding spills into a second
    // one; the 80 digits need two blocks for the data alone.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(md5Hex(c.input), c.digest) << '"' << c.input << '"';
}

TEST(MD5, BytesAndTextOfTheSameContentAgree) {
    std::vector<std::uint8_t> bytes = {'a', 'b', 'c'};
    EXPECT_EQ(md5Hex(bytes), md5Hex("abc"));
    // The length is given because a plain literal would end at the NUL and leave only "a".
    std::string withNul("a\0b", 3);
    EXPECT_NE(md5Hex(withNul), md5Hex("a")) << "the digest covers bytes after a NUL";
}
