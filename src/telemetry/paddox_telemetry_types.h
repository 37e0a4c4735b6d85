#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvra {

// One completed focus interval, keyed by the id of the event that carried it.
struct PaddoxFocusIntervalRecord {
  std::string id;
  std::string startedAt;
  std::string endedAt;
  double durationSeconds = 0;
  std::optional<std::string> repoRoot;
  std::optional<std::string> cwd;
  std::optional<std::string> agent;
  std::optional<std::string> agentStatus;
  std::optional<std::string> provider;
  std::optional<std::string> model;

  friend bool operator==(const PaddoxFocusIntervalRecord&, const PaddoxFocusIntervalRecord&) = default;
};

struct PaddoxAgentTraceSummaryRecord {
  std::string id;
  std::string emittedAt;
  std::optional<std::string> repoRoot;
  std::optional<std::string> agent;
  std::optional<std::string> provider;
  std::optional<std::string> model;
  std::optional<std::int64_t> messageCount;
  std::optional<std::int64_t> toolCallCount;
  std::optional<std::int64_t> estimatedTokens;
  std::optional<std::int64_t> totalTokens;
  std::string payloadJSON;

  friend bool operator==(const PaddoxAgentTraceSummaryRecord&, const PaddoxAgentTraceSummaryRecord&) = default;
};

// One accepted line of the events file.
struct PaddoxTelemetryEventRecord {
  std::string id;
  std::string type;
  std::string emittedAt;
  std::optional<std::string> repoRoot;
  std::optional<std::string> workspaceID;
  std::optional<std::string> paneID;
  std::optional<std::string> agent;
  std::optional<std::string> agentStatus;
  std::optional<std::string> provider;
  std::optional<std::string> model;
  std::string payloadJSON;
  std::optional<PaddoxFocusIntervalRecord> focusInterval;
  std::optional<PaddoxAgentTraceSummaryRecord> traceSummary;

  friend bool operator==(const PaddoxTelemetryEventRecord&, const PaddoxTelemetryEventRecord&) = default;
};

// Rows newly added by one store import; rows already present are not counted.
struct PaddoxTelemetryInsertCounts {
  std::int64_t events = 0;
  std::int64_t focusIntervals = 0;
  std::int64_t traceSummaries = 0;

  friend bool operator==(const PaddoxTelemetryInsertCounts&, const PaddoxTelemetryInsertCounts&) = default;
};

struct PaddoxRepoFocusSummary {
  std::string repoRoot;
  double totalSeconds = 0;
  std::int64_t intervalCount = 0;

  friend bool operator==(const PaddoxRepoFocusSummary&, const PaddoxRepoFocusSummary&) = default;
};

struct PaddoxDailyFocusSummary {
  std::string day;  // "YYYY-MM-DD", local calendar day of the interval's start
  double totalSeconds = 0;

  friend bool operator==(const PaddoxDailyFocusSummary&, const PaddoxDailyFocusSummary&) = default;
};

struct PaddoxRecentTraceSummary {
  std::string id;
  std::string emittedAt;
  std::optional<std::string> repoRoot;
  std::optional<std::string> agent;
  std::optional<std::string> provider;
  std::optional<std::string> model;
  std::optional<std::int64_t> messageCount;
  std::optional<std::int64_t> toolCallCount;
  std::optional<std::int64_t> tokenCount;
  bool hasExactTokens = false;

  friend bool operator==(const PaddoxRecentTraceSummary&, const PaddoxRecentTraceSummary&) = default;
};

struct PaddoxTelemetryDashboardData {
  std::int64_t totalEvents = 0;
  double totalFocusSeconds = 0;
  std::int64_t focusIntervalCount = 0;
  std::int64_t traceSummaryCount = 0;
  std::int64_t messageCount = 0;
  std::int64_t toolCallCount = 0;
  std::int64_t tokenCount = 0;
  std::vector<PaddoxRepoFocusSummary> repoFocus;  // the largest few
  // Distinct repositories among the intervals of the range (repoFocus is capped).
  std::int64_t repoCount = 0;
  std::vector<PaddoxDailyFocusSummary> dailyFocus;
  std::vector<PaddoxRecentTraceSummary> recentTraces;

  friend bool operator==(const PaddoxTelemetryDashboardData&, const PaddoxTelemetryDashboardData&) = default;
};

struct PaddoxTelemetryImportResult {
  std::int64_t linesRead = 0;
  std::int64_t skippedLines = 0;
  std::int64_t insertedEvents = 0;
  std::int64_t insertedFocusIntervals = 0;
  std::int64_t insertedTraceSummaries = 0;
  std::int64_t bytesConsumed = 0;
  std::int64_t consumedOffset = 0;

  friend bool operator==(const PaddoxTelemetryImportResult&, const PaddoxTelemetryImportResult&) = default;
};

struct PaddoxTelemetryStatus {
  bool isEnabled = false;
  bool eventFileExists = false;
  std::string eventFilePath;
  std::int64_t eventFileSize = 0;
  std::string databasePath;
  std::int64_t lastConsumedOffset = 0;
  std::int64_t lastImportCount = 0;
  // Seconds since 1970.
  std::optional<double> lastImportDate;
  std::int64_t totalImportedEvents = 0;
  std::vector<PaddoxRepoFocusSummary> recentRepoFocus;

  friend bool operator==(const PaddoxTelemetryStatus&, const PaddoxTelemetryStatus&) = default;
};

}  // namespace kelvra
