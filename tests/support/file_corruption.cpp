#include "tests/support/file_corruption.h"

#include <fstream>
#include <stdexcept>

namespace kelvra::testing {

void corruptSqliteHeader(const std::filesystem::path& path) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path.string());
  const char garbage[16] = {'n', 'o', 't', ' ', 'a', ' ', 'd', 'a', 't', 'a', 'b', 'a', 's', 'e', '!', '\0'};
  file.seekp(0);
  file.write(garbage, sizeof garbage);
}

void truncateFile(const std::filesystem::path& path, std::uintmax_t size) {
  std::filesystem::resize_file(path, size);
}

}  // namespace kelvra::testing
