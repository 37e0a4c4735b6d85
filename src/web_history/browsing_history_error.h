#pragma once

#include <stdexcept>
#include <string>

namespace kelvra::web_history {

// The error of every browser-history read and of the archive store.
class BrowsingHistoryError : public std::runtime_error {
 public:
  enum class Kind { databaseNotFound, permissionDenied, sqlite };

  // The browser's history file does not exist (payload: the browser's name).
  static BrowsingHistoryError databaseNotFound(const std::string& browser);
  // The history file cannot be read for lack of rights (payload: its path).
  static BrowsingHistoryError permissionDenied(const std::string& path);
  // Any other SQLite failure; `context` is a browser name or a file path.
  static BrowsingHistoryError sqlite(const std::string& context, const std::string& message);

  Kind kind() const { return m_kind; }
  // The browser name, the path, or the sqlite context.
  const std::string& subject() const { return m_subject; }
  const std::string& message() const { return m_message; }
  // The text people see (what() returns the same).
  std::string description() const { return what(); }

 private:
  BrowsingHistoryError(Kind kind, std::string subject, std::string message, const std::string& text);
  Kind m_kind;
  std::string m_subject;
  std::string m_message;
};

// SQLite's own message of a failed call, without our context prefix. Taken
// from the error because a rollback that follows resets the connection's.
std::string sqliteMessage(const std::exception& error);

}  // namespace kelvra::web_history
