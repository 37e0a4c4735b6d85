#pragma once

#include <exception>
#include <string>
#include <vector>

namespace kelvra {

// The error of the screen-time store; also raised by the category-mapping
// store and the input-statistics queries.
class ScreenTimeDataError : public std::exception {
 public:
  // symbolicLink: the database path is a symbolic link, which the store
  // never follows (a link in the data folder could redirect every write).
  enum class Kind { databaseNotFound, permissionDenied, schemaMismatch, sqlite, symbolicLink };

  static ScreenTimeDataError databaseNotFound(std::vector<std::string> searchedPaths);
  static ScreenTimeDataError permissionDenied(std::string path);
  static ScreenTimeDataError schemaMismatch(std::string path, std::string details);
  static ScreenTimeDataError sqlite(std::string path, std::string message);
  static ScreenTimeDataError symbolicLink(std::string path);

  Kind kind() const { return m_kind; }
  const std::vector<std::string>& searchedPaths() const { return m_searchedPaths; }
  const std::string& path() const { return m_path; }
  const std::string& details() const { return m_details; }  // schemaMismatch
  const std::string& message() const { return m_message; }  // sqlite

  std::string description() const;
  std::string recoverySuggestion() const;
  const char* what() const noexcept override { return m_description.c_str(); }

 private:
  explicit ScreenTimeDataError(Kind kind) : m_kind(kind) {}
  void finish() { m_description = description(); }

  Kind m_kind;
  std::vector<std::string> m_searchedPaths;
  std::string m_path;
  std::string m_details;
  std::string m_message;
  std::string m_description;
};

// The store's error for a failed open of `path`: a symbolic link, a refused
// permission, or SQLite's own message.
[[noreturn]] void throwDatabaseOpenError(int extendedCode, bool isPermission, const std::string& path,
                                         const std::string& message);

// The text a data-load error view shows for any error: for the store's own
// error its description, a blank line and its recovery suggestion.
std::string dataLoadErrorMessage(const std::exception& error);
std::string dataLoadErrorMessage(std::exception_ptr error);

}  // namespace kelvra
