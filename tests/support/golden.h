#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace kelvra::testing {

// Compares `actual` with a checked-in golden file. On mismatch writes
// `<golden>.fail` beside it, prints a line diff and fails the test.
// KELVRA_UPDATE_GOLDEN=1 rewrites the golden file instead.
::testing::AssertionResult matchesGolden(const std::string& actual,
                                         const std::filesystem::path& golden);

}  // namespace kelvra::testing
