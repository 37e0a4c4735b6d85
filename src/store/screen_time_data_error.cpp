#include "store/screen_time_data_error.h"

#include <sqlite3.h>

#include <utility>

namespace kelvra {
namespace {

const std::string kOverridePrefix = "SCREENTIME_DB_PATH=";

std::string removeAll(std::string text, const std::string& what) {
  for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos)) text.erase(pos, what.size());
  return text;
}

}  // namespace

ScreenTimeDataError ScreenTimeDataError::databaseNotFound(std::vector<std::string> searchedPaths) {
  ScreenTimeDataError error(Kind::databaseNotFound);
  error.m_searchedPaths = std::move(searchedPaths);
  error.finish();
  return error;
}

ScreenTimeDataError ScreenTimeDataError::permissionDenied(std::string path) {
  ScreenTimeDataError error(Kind::permissionDenied);
  error.m_path = std::move(path);
  error.finish();
  return error;
}

ScreenTimeDataError ScreenTimeDataError::schemaMismatch(std::string path, std::string details) {
  ScreenTimeDataError error(Kind::schemaMismatch);
  error.m_path = std::move(path);
  error.m_details = std::move(details);
  error.finish();
  return error;
}

ScreenTimeDataError ScreenTimeDataError::sqlite(std::string path, std::string message) {
  ScreenTimeDataError error(Kind::sqlite);
  error.m_path = std::move(path);
  error.m_message = std::move(message);
  error.finish();
  return error;
}

ScreenTimeDataError ScreenTimeDataError::symbolicLink(std::string path) {
  ScreenTimeDataError error(Kind::symbolicLink);
  error.m_path = std::move(path);
  error.finish();
  return error;
}

void throwDatabaseOpenError(int extendedCode, bool isPermission, const std::string& path, const std::string& message) {
  if (extendedCode == SQLITE_CANTOPEN_SYMLINK) throw ScreenTimeDataError::symbolicLink(path);
  if (isPermission) throw ScreenTimeDataError::permissionDenied(path);
  throw ScreenTimeDataError::sqlite(path, message);
}

std::string ScreenTimeDataError::description() const {
  switch (m_kind) {
    case Kind::databaseNotFound: {
      std::string shown;
      for (const auto& entry : m_searchedPaths) {
        if (entry.rfind(kOverridePrefix, 0) == 0) {
          shown = removeAll(entry, kOverridePrefix);
          break;
        }
      }
      return "SCREENTIME_DB_PATH is set, but no readable SQLite file exists at " + shown + ".";
    }
    case Kind::permissionDenied: return "Permission denied while accessing " + m_path + ".";
    case Kind::schemaMismatch: return "Unsupported database schema at " + m_path + ". " + m_details;
    case Kind::sqlite: return "SQLite error for " + m_path + ": " + m_message;
    case Kind::symbolicLink:
      return m_path + " is a symbolic link. Kelvra opens its databases only as regular files, so that a link "
                      "cannot send its data elsewhere.";
  }
  return {};
}

std::string ScreenTimeDataError::recoverySuggestion() const {
  switch (m_kind) {
    case Kind::databaseNotFound:
      return "Update SCREENTIME_DB_PATH to a valid screentime.db file, or unset it to use automatic discovery.";
    case Kind::permissionDenied:
      return "Give your user read and write access to the file and its folder (chmod u+rw, or sudo chown if "
             "another user owns them); Kelvra opens it again at the next refresh.";
    case Kind::schemaMismatch: return "Use a normalized screentime.db with a usage table.";
    case Kind::sqlite: return "Verify the database file is valid and not corrupted.";
    case Kind::symbolicLink:
      return "Put the database file itself in place of the link (move the file the link points to over it), or "
             "remove the link to start a new database.";
  }
  return {};
}

std::string dataLoadErrorMessage(const std::exception& error) {
  if (const auto* store = dynamic_cast<const ScreenTimeDataError*>(&error)) {
    return store->description() + "\n\n" + store->recoverySuggestion();
  }
  return error.what();
}

std::string dataLoadErrorMessage(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return dataLoadErrorMessage(e);
  } catch (...) {
  }
  return "Unknown error";
}

}  // namespace kelvra
