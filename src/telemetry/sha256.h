#pragma once

#include <string>
#include <string_view>

namespace kelvra {

// Lower-case hexadecimal SHA-256 of `bytes`: 64 characters, two per byte.
std::string sha256HexString(std::string_view bytes);

}  // namespace kelvra
