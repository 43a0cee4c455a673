// Helpers shared by the harness files (not part of the drivers' interface).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Once per process: quiet logs, the writable folder inside the scratch folder.
void prepareEnvironment();
// The bytes as a string (embedded NULs kept).
std::string asText(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
