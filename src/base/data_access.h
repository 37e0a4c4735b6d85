#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "base/navigation_destination.h"

namespace kelvra {

// On whose behalf a data query runs: a screen of the main window or a named
// piece of background work ("app-services", "menu-bar", ...).
class DataAccessScope {
 public:
  static DataAccessScope screen(NavigationDestination destination) { return DataAccessScope(destination); }
  static DataAccessScope background(std::string reason) { return DataAccessScope(std::move(reason)); }

  bool isScreen() const { return std::holds_alternative<NavigationDestination>(m_value); }
  std::optional<NavigationDestination> destination() const;
  std::optional<std::string> backgroundReason() const;

  // "screen:overview" or "background:menu-bar".
  std::string description() const;

  friend bool operator==(const DataAccessScope&, const DataAccessScope&) = default;

 private:
  explicit DataAccessScope(NavigationDestination destination) : m_value(destination) {}
  explicit DataAccessScope(std::string reason) : m_value(std::move(reason)) {}

  std::variant<NavigationDestination, std::string> m_value;
};

// The scope in force on the current thread. Work handed to another thread
// does not inherit it: the executors capture it when a job is submitted and
// restore it in the worker, so a query reaches its statements with the
// caller's scope.
class DataAccessContext {
 public:
  static std::optional<DataAccessScope> current();

  // Runs `operation` with `scope` in force and restores the previous scope
  // afterwards, also when it throws.
  template <typename Operation>
  static decltype(auto) withScope(const DataAccessScope& scope, Operation&& operation) {
    ScopedDataAccess guard(scope);
    return std::forward<Operation>(operation)();
  }

  // Same, for an optional scope captured earlier (none = unscoped).
  template <typename Operation>
  static decltype(auto) withOptionalScope(const std::optional<DataAccessScope>& scope, Operation&& operation) {
    ScopedDataAccess guard(scope);
    return std::forward<Operation>(operation)();
  }

  // Reports, once per operation name and process, a query made outside any
  // scope. Never fails and never blocks the query.
  static void checkScope(std::string_view operation, std::string_view file, int line);

  // Forgets which operations were reported.
  static void resetWarningsForTesting();

  // Sets a scope for the lifetime of the object (RAII form of withScope).
  class ScopedDataAccess {
   public:
    explicit ScopedDataAccess(std::optional<DataAccessScope> scope);
    ~ScopedDataAccess();
    ScopedDataAccess(const ScopedDataAccess&) = delete;
    ScopedDataAccess& operator=(const ScopedDataAccess&) = delete;

   private:
    std::optional<DataAccessScope> m_previous;
  };
};

// "module/file.cpp" from a compiler file path: the last two components.
std::string sourceFileIdentifier(std::string_view path);

#define KELVRA_CHECK_DATA_SCOPE(operation) \
  ::kelvra::DataAccessContext::checkScope((operation), ::kelvra::sourceFileIdentifier(__FILE__), __LINE__)

// The scope's description, or "unscoped" when there is none; the text the
// slow-statement log line carries.
std::string describeScope(const std::optional<DataAccessScope>& scope);

}  // namespace kelvra
