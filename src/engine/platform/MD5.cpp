/*
 * Hashes a block of memory with OpenSSL's MD5 and spells the digest in hexadecimal; the text and
 * byte-vector overloads forward to the pointer one.
 */
#include "engine/platform/MD5.h"

#include <openssl/evp.h>

#include <cassert>
#include <memory>

namespace engine {

std::string md5Hex(const void* data, std::size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The chain stops at the first failure, a null context included; with assertions compiled out
    // the caller then gets an empty string.
    bool ok = ctx && EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) == 1 &&
              EVP_DigestUpdate(ctx.get(), data, size) == 1 &&
              EVP_DigestFinal_ex(ctx.get(), digest, &length) == 1;
    assert(ok && length == 16 && "OpenSSL must provide MD5");
    if (!ok)
        return "";
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: byte 0x3f gives '3', then 'f'.
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

std::string md5Hex(std::string_view text) {
    return md5Hex(text.data(), text.size());
}

std::string md5Hex(const std::vector<std::uint8_t>& bytes) {
    return md5Hex(bytes.data(), bytes.size());
}

}  // namespace engine
