#pragma once

#include <cstdint>
#include <string>

namespace kelvra {

// The display label of a stored key code; "Key " and the number for a code
// the table lacks (keypad keys, keys the capture layer stores above it).
std::string keyCodeLabel(std::int64_t keyCode);

}  // namespace kelvra
