#include "base/file_error.h"

#include <cerrno>
#include <cstring>

namespace kelvra {

FileError::FileError(std::string operation, std::filesystem::path path, int errorNumber)
    : std::runtime_error(operation + " " + path.string() + ": " + std::strerror(errorNumber)),
      m_path(std::move(path)),
      m_errorNumber(errorNumber) {}

bool FileError::isPermissionDenied() const {
  return m_errorNumber == EACCES || m_errorNumber == EPERM;
}

}  // namespace kelvra
