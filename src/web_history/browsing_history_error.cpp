#include "web_history/browsing_history_error.h"

namespace kelvra::web_history {

BrowsingHistoryError::BrowsingHistoryError(Kind kind, std::string subject, std::string message,
                                           const std::string& text)
    : std::runtime_error(text), m_kind(kind), m_subject(std::move(subject)), m_message(std::move(message)) {}

BrowsingHistoryError BrowsingHistoryError::databaseNotFound(const std::string& browser) {
  return BrowsingHistoryError(Kind::databaseNotFound, browser, {}, browser + " history database not found.");
}

BrowsingHistoryError BrowsingHistoryError::permissionDenied(const std::string& path) {
  // There is no system-wide grant to point at here: name the file instead.
  return BrowsingHistoryError(Kind::permissionDenied, path, {},
                              "Permission denied reading " + path +
                                  ". Make sure your user account can read this file.");
}

BrowsingHistoryError BrowsingHistoryError::sqlite(const std::string& context, const std::string& message) {
  return BrowsingHistoryError(Kind::sqlite, context, message, "SQLite error (" + context + "): " + message);
}

std::string sqliteMessage(const std::exception& error) {
  const std::string text = error.what();
  const auto colon = text.find(": ");
  return colon == std::string::npos ? text : text.substr(colon + 2);
}

}  // namespace kelvra::web_history
