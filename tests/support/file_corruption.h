#pragma once

#include <filesystem>

namespace kelvra::testing {

// Overwrites the SQLite header so the file no longer opens as a database.
void corruptSqliteHeader(const std::filesystem::path& path);
// Cuts the file to `size` bytes (a torn write).
void truncateFile(const std::filesystem::path& path, std::uintmax_t size);

}  // namespace kelvra::testing
