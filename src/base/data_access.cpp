#include "base/data_access.h"

#include <mutex>
#include <unordered_set>

#include "base/log.h"
#include "base/perf_trace.h"

namespace kelvra {
namespace {

thread_local std::optional<DataAccessScope> t_currentScope;

struct WarnedOperations {
  std::mutex mutex;
  std::unordered_set<std::string> names;
};

WarnedOperations& warnedOperations() {
  static WarnedOperations warned;
  return warned;
}

}  // namespace

std::optional<NavigationDestination> DataAccessScope::destination() const {
  if (const auto* destination = std::get_if<NavigationDestination>(&m_value)) return *destination;
  return std::nullopt;
}

std::optional<std::string> DataAccessScope::backgroundReason() const {
  if (const auto* reason = std::get_if<std::string>(&m_value)) return *reason;
  return std::nullopt;
}

std::string DataAccessScope::description() const {
  if (const auto* destination = std::get_if<NavigationDestination>(&m_value)) {
    return "screen:" + std::string(rawValue(*destination));
  }
  return "background:" + std::get<std::string>(m_value);
}

std::string describeScope(const std::optional<DataAccessScope>& scope) {
  return scope ? scope->description() : "unscoped";
}

std::string sourceFileIdentifier(std::string_view path) {
  const auto last = path.rfind('/');
  if (last == std::string_view::npos) return std::string(path);
  const auto previous = last == 0 ? std::string_view::npos : path.rfind('/', last - 1);
  return std::string(previous == std::string_view::npos ? path : path.substr(previous + 1));
}

std::optional<DataAccessScope> DataAccessContext::current() { return t_currentScope; }

DataAccessContext::ScopedDataAccess::ScopedDataAccess(std::optional<DataAccessScope> scope)
    : m_previous(std::exchange(t_currentScope, std::move(scope))) {}

DataAccessContext::ScopedDataAccess::~ScopedDataAccess() { t_currentScope = std::move(m_previous); }

void DataAccessContext::checkScope(std::string_view operation, std::string_view file, int line) {
  if (t_currentScope) return;
  const std::string message = "Unscoped data query " + std::string(operation) + " at " + std::string(file) +
                              ":" + std::to_string(line) +
                              ". Wrap screen work in .onScreenTask(...) or intentional background work in "
                              "DataAccessContext.withScope(.background(...)).";
  bool isNew = false;
  {
    auto& warned = warnedOperations();
    std::lock_guard lock(warned.mutex);
    isNew = warned.names.insert(std::string(operation)).second;
  }
  if (!isNew) return;
  logLine("DataAccess", message, LogLevel::Warning);
  PerfTrace::log("WARNING " + message);
}

void DataAccessContext::resetWarningsForTesting() {
  auto& warned = warnedOperations();
  std::lock_guard lock(warned.mutex);
  warned.names.clear();
}

}  // namespace kelvra
