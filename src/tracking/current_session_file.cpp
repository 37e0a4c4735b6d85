#include "tracking/current_session_file.h"

#include <nlohmann/json.hpp>

#include <system_error>

#include "base/atomic_file.h"
#include "base/paths.h"

namespace kelvra {

std::filesystem::path currentSessionFilePath() { return xdgDataHome() / "kelvra" / "current_session.json"; }

void writeCurrentSessionFile(const std::filesystem::path& path, const std::string& appName,
                             double startSecondsSince1970) {
  try {
    const nlohmann::json object = {
        {"app_name", appName}, {"start_timestamp", startSecondsSince1970}, {"stream_type", "app_usage"}};
    // An application name is not guaranteed to be valid UTF-8 (WM_CLASS is
    // Latin-1); replace rather than fail.
    const auto text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    ensurePrivateDirectory(path.parent_path());
    writeFileAtomically(path, text, 0600);
  } catch (const std::exception&) {
    // The file only informs the command-line tool; the session is unaffected.
  }
}

void deleteCurrentSessionFile(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace kelvra
