#include "tests/support/golden.h"

#include <cstdlib>
#include <sstream>
#include <vector>

#include "tests/support/temp_dir.h"

namespace kelvra::testing {
namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace

::testing::AssertionResult matchesGolden(const std::string& actual,
                                         const std::filesystem::path& golden) {
  const char* update = std::getenv("KELVRA_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    writeFile(golden, actual);
    return ::testing::AssertionSuccess();
  }
  if (!std::filesystem::exists(golden)) {
    writeFile(golden.string() + ".fail", actual);
    return ::testing::AssertionFailure() << "golden file missing: " << golden
                                         << " (actual output written to .fail)";
  }
  const std::string expected = readFile(golden);
  if (expected == actual) return ::testing::AssertionSuccess();
  writeFile(golden.string() + ".fail", actual);
  auto want = lines(expected);
  auto got = lines(actual);
  std::ostringstream diff;
  const size_t n = std::max(want.size(), got.size());
  int shown = 0;
  for (size_t i = 0; i < n && shown < 40; ++i) {
    const std::string* w = i < want.size() ? &want[i] : nullptr;
    const std::string* g = i < got.size() ? &got[i] : nullptr;
    if (w && g && *w == *g) continue;
    diff << "line " << (i + 1) << ":\n";
    if (w) diff << "- " << *w << "\n";
    if (g) diff << "+ " << *g << "\n";
    ++shown;
  }
  return ::testing::AssertionFailure() << "output differs from " << golden << "\n" << diff.str();
}

}  // namespace kelvra::testing
