#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace kelvra {

// A file-system operation that failed, with the path and the errno value.
class FileError : public std::runtime_error {
 public:
  FileError(std::string operation, std::filesystem::path path, int errorNumber);

  const std::filesystem::path& path() const { return m_path; }
  int errorNumber() const { return m_errorNumber; }
  bool isPermissionDenied() const;

 private:
  std::filesystem::path m_path;
  int m_errorNumber;
};

}  // namespace kelvra
