#pragma once

#include <unicode/calendar.h>

#include <atomic>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "export_automation/automation_support.h"
#include "export_automation/key_value_storing.h"

namespace kelvra::ExportAutomationKit {

enum class AutomationPendingExportSource { scheduled, shortcut };
inline constexpr internal::RawValueTable<AutomationPendingExportSource, 2>
    kAutomationPendingExportSourceRawValues{{
        {AutomationPendingExportSource::scheduled, "scheduled"},
        {AutomationPendingExportSource::shortcut, "shortcut"},
    }};
KELVRA_AUTOMATION_RAW_ENUM(AutomationPendingExportSource, kAutomationPendingExportSourceRawValues)

enum class AutomationPendingExportReason {
  protectedDataUnavailable,
  destinationAccessDenied,
  quotaBlocked,
  noData,
  unknown,
};
inline constexpr internal::RawValueTable<AutomationPendingExportReason, 5>
    kAutomationPendingExportReasonRawValues{{
        {AutomationPendingExportReason::protectedDataUnavailable, "protected_data_unavailable"},
        {AutomationPendingExportReason::destinationAccessDenied, "destination_access_denied"},
        {AutomationPendingExportReason::quotaBlocked, "quota_blocked"},
        {AutomationPendingExportReason::noData, "no_data"},
        {AutomationPendingExportReason::unknown, "unknown"},
    }};
KELVRA_AUTOMATION_RAW_ENUM(AutomationPendingExportReason, kAutomationPendingExportReasonRawValues)

// An export that was due but could not run; the common currency of the
// pending-export pieces.
class AutomationPendingExportRequest {
 public:
  // Days are stored normalized in the calendar (day starts, unique,
  // ascending); a present notificationMetadata replaces metadata.
  AutomationPendingExportRequest(
      AutomationUUID id, const std::vector<AutomationDate>& dates,
      AutomationPendingExportSource source, std::optional<AutomationPendingExportReason> reason,
      std::optional<AutomationDate> scheduledFireDate, AutomationDate createdAt,
      std::map<std::string, std::string> metadata,
      std::optional<std::map<std::string, std::string>> notificationMetadata,
      const icu::Calendar& calendar);

  static std::vector<AutomationDate> normalizedDates(const std::vector<AutomationDate>& dates,
                                                     const icu::Calendar& calendar);
  AutomationPendingExportRequest withReason(
      std::optional<AutomationPendingExportReason> newReason) const;

  const AutomationUUID& id() const { return m_id; }
  const std::vector<AutomationDate>& dates() const { return m_dates; }
  AutomationPendingExportSource source() const { return m_source; }
  const std::optional<AutomationPendingExportReason>& reason() const { return m_reason; }
  const std::optional<AutomationDate>& scheduledFireDate() const { return m_scheduledFireDate; }
  AutomationDate createdAt() const { return m_createdAt; }
  const std::map<std::string, std::string>& metadata() const { return m_metadata; }

  bool operator==(const AutomationPendingExportRequest&) const = default;

  // Decoding keeps the stored day list as it is.
  static AutomationPendingExportRequest fromJSON(const nlohmann::json& json);

 private:
  AutomationPendingExportRequest() = default;
  AutomationUUID m_id;
  std::vector<AutomationDate> m_dates;
  AutomationPendingExportSource m_source = AutomationPendingExportSource::scheduled;
  std::optional<AutomationPendingExportReason> m_reason;
  std::optional<AutomationDate> m_scheduledFireDate;
  AutomationDate m_createdAt;
  std::map<std::string, std::string> m_metadata;
};
void to_json(nlohmann::json& json, const AutomationPendingExportRequest& value);

struct AutomationPendingExportNotificationIdentifierFactory {
  std::string prefix;
  std::string identifier(const AutomationUUID& id) const { return prefix + id.lowercaseString(); }
  bool operator==(const AutomationPendingExportNotificationIdentifierFactory&) const = default;
};

class AutomationPendingExportStoring {
 public:
  virtual ~AutomationPendingExportStoring() = default;
  virtual std::vector<AutomationPendingExportRequest> loadRequests() const = 0;
  virtual void upsert(const AutomationPendingExportRequest& request) = 0;
  virtual void remove(const AutomationUUID& id) = 0;
  virtual void removeRequests(const std::set<AutomationUUID>& ids) = 0;
  virtual std::string notificationIdentifier(const AutomationUUID& id) const = 0;
};

// All pending requests as one JSON array under one key, sorted by createdAt
// then id. Every write reads, changes and rewrites the whole list: callers
// run writes to one key one at a time. A stored element that does not decode
// (an unknown reason written by a newer version, a hand edit) is skipped
// when reading, logged once, and moved by the next write to the key
// "<storageKey>.undecodable" (a JSON array), so no write drops it; a stored
// value that is not a JSON array is kept there whole.
class AutomationPendingExportStore final : public AutomationPendingExportStoring {
 public:
  static constexpr const char* defaultStorageKey = "pendingExportRequests";

  AutomationPendingExportStore(
      std::string storageKey, std::shared_ptr<KeyValueStoring> userDefaults,
      AutomationPendingExportNotificationIdentifierFactory notificationIdentifierFactory)
      : m_storageKey(std::move(storageKey)),
        m_userDefaults(std::move(userDefaults)),
        m_identifierFactory(std::move(notificationIdentifierFactory)) {}

  // Never fails: the elements that decode, in stored order.
  std::vector<AutomationPendingExportRequest> loadRequests() const override;
  void upsert(const AutomationPendingExportRequest& request) override;
  void remove(const AutomationUUID& id) override;
  void removeRequests(const std::set<AutomationUUID>& ids) override;
  std::string notificationIdentifier(const AutomationUUID& id) const override {
    return m_identifierFactory.identifier(id);
  }

  static bool isSamePendingExport(const AutomationPendingExportRequest& stored,
                                  const AutomationPendingExportRequest& incoming);
  void saveRequests(std::vector<AutomationPendingExportRequest> requests);
  std::string undecodableStorageKey() const { return m_storageKey + ".undecodable"; }

 private:
  struct StoredList {
    std::vector<AutomationPendingExportRequest> requests;
    std::vector<nlohmann::json> undecodable;
  };
  StoredList readStoredList() const;
  void reportUndecodable(const StoredList& list) const;
  void setAside(const std::vector<nlohmann::json>& elements);
  void write(StoredList list);

  std::string m_storageKey;
  std::shared_ptr<KeyValueStoring> m_userDefaults;
  AutomationPendingExportNotificationIdentifierFactory m_identifierFactory;
  mutable std::atomic<bool> m_reportedUndecodable{false};
};

// createdAt ascending, then the upper-case id text; stable.
void sortPendingExportRequests(std::vector<AutomationPendingExportRequest>& requests);

}  // namespace kelvra::ExportAutomationKit
