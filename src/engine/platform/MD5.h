// MD5 digests (RFC 1321) as 32 lower-case hexadecimal characters, through OpenSSL's EVP.
//
// Used to name downloaded files after their address: md5Hex("http://...") == "3f1c...".
// MD5 is a naming hash here, not a security check.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

std::string md5Hex(const void* data, std::size_t size);
std::string md5Hex(std::string_view text);
std::string md5Hex(const std::vector<std::uint8_t>& bytes);

}  // namespace engine
