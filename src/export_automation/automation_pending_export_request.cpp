#include "export_automation/automation_pending_export_request.h"

#include <algorithm>

#include "base/log.h"
#include "export_automation/automation_schedule.h"

namespace kelvra::ExportAutomationKit {

AutomationPendingExportRequest::AutomationPendingExportRequest(
    AutomationUUID id, const std::vector<AutomationDate>& dates,
    AutomationPendingExportSource source, std::optional<AutomationPendingExportReason> reason,
    std::optional<AutomationDate> scheduledFireDate, AutomationDate createdAt,
    std::map<std::string, std::string> metadata,
    std::optional<std::map<std::string, std::string>> notificationMetadata,
    const icu::Calendar& calendar)
    : m_id(id),
      m_dates(normalizedDates(dates, calendar)),
      m_source(source),
      m_reason(reason),
      m_scheduledFireDate(scheduledFireDate),
      m_createdAt(createdAt),
      m_metadata(notificationMetadata ? std::move(*notificationMetadata) : std::move(metadata)) {}

std::vector<AutomationDate> AutomationPendingExportRequest::normalizedDates(
    const std::vector<AutomationDate>& dates, const icu::Calendar& calendar) {
  std::vector<AutomationDate> days;
  for (const auto& date : dates) {
    days.push_back(AutomationScheduleDateMath::startOfDay(date, calendar).value_or(date));
  }
  std::sort(days.begin(), days.end());
  days.erase(std::unique(days.begin(), days.end()), days.end());
  return days;
}

AutomationPendingExportRequest AutomationPendingExportRequest::withReason(
    std::optional<AutomationPendingExportReason> newReason) const {
  auto copy = *this;
  copy.m_reason = newReason;
  return copy;
}

void to_json(nlohmann::json& json, const AutomationPendingExportRequest& value) {
  auto dates = nlohmann::json::array();
  for (const auto& date : value.dates()) dates.push_back(internal::encodeDate(date));
  json = nlohmann::json{{"id", value.id()},
                        {"dates", dates},
                        {"source", value.source()},
                        {"createdAt", internal::encodeDate(value.createdAt())},
                        {"metadata", value.metadata()},
                        {"notificationMetadata", value.metadata()}};
  internal::putOptional(json, "reason", value.reason());
  if (value.scheduledFireDate())
    json["scheduledFireDate"] = internal::encodeDate(*value.scheduledFireDate());
}

AutomationPendingExportRequest AutomationPendingExportRequest::fromJSON(
    const nlohmann::json& json) {
  AutomationPendingExportRequest request;
  request.m_id = json.at("id").get<AutomationUUID>();
  for (const auto& date : json.at("dates")) request.m_dates.push_back(internal::decodeDate(date));
  request.m_source = json.at("source").get<AutomationPendingExportSource>();
  internal::getOptional(json, "reason", request.m_reason);
  request.m_scheduledFireDate = internal::decodeOptionalDate(json, "scheduledFireDate");
  request.m_createdAt = internal::decodeDate(json.at("createdAt"));
  std::optional<std::map<std::string, std::string>> metadata;
  std::optional<std::map<std::string, std::string>> notificationMetadata;
  internal::getOptional(json, "metadata", metadata);
  internal::getOptional(json, "notificationMetadata", notificationMetadata);
  request.m_metadata =
      metadata ? *metadata : notificationMetadata.value_or(std::map<std::string, std::string>{});
  return request;
}

void sortPendingExportRequests(std::vector<AutomationPendingExportRequest>& requests) {
  std::stable_sort(requests.begin(), requests.end(), [](const auto& a, const auto& b) {
    if (a.createdAt() != b.createdAt()) return a.createdAt() < b.createdAt();
    return a.id().uppercaseString() < b.id().uppercaseString();
  });
}

namespace {

// A stored value that does not decode as a whole is kept aside as its bytes.
nlohmann::json undecodableBytes(const std::string& bytes) {
  return nlohmann::json{{"undecodableBytes", internal::base64Encode(bytes)}};
}

}  // namespace

AutomationPendingExportStore::StoredList AutomationPendingExportStore::readStoredList() const {
  StoredList list;
  const auto bytes = m_userDefaults->data(m_storageKey);
  if (!bytes) return list;
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(*bytes);
  } catch (const nlohmann::json::exception&) {
    list.undecodable.push_back(undecodableBytes(*bytes));
    return list;
  }
  if (!json.is_array()) {
    list.undecodable.push_back(std::move(json));
    return list;
  }
  for (auto& element : json) {
    try {
      list.requests.push_back(AutomationPendingExportRequest::fromJSON(element));
    } catch (const std::exception&) {
      list.undecodable.push_back(std::move(element));
    }
  }
  return list;
}

void AutomationPendingExportStore::reportUndecodable(const StoredList& list) const {
  if (list.undecodable.empty() || m_reportedUndecodable.exchange(true)) return;
  logLine("AutomationPendingExportStore",
          std::to_string(list.undecodable.size()) +
              " stored pending export request(s) could not be read; they are kept under \"" +
              undecodableStorageKey() + "\"",
          LogLevel::Warning);
}

std::vector<AutomationPendingExportRequest> AutomationPendingExportStore::loadRequests() const {
  auto list = readStoredList();
  reportUndecodable(list);
  return std::move(list.requests);
}

void AutomationPendingExportStore::setAside(const std::vector<nlohmann::json>& elements) {
  if (elements.empty()) return;
  auto kept = nlohmann::json::array();
  if (const auto bytes = m_userDefaults->data(undecodableStorageKey())) {
    try {
      kept = nlohmann::json::parse(*bytes);
    } catch (const nlohmann::json::exception&) {
      kept = nlohmann::json::array({undecodableBytes(*bytes)});
    }
    if (!kept.is_array()) kept = nlohmann::json::array({kept});
  }
  // An element set aside by an earlier write that failed half-way is not
  // added twice.
  for (const auto& element : elements)
    if (std::find(kept.begin(), kept.end(), element) == kept.end()) kept.push_back(element);
  m_userDefaults->setData(kept.dump(), undecodableStorageKey());
}

void AutomationPendingExportStore::write(StoredList list) {
  // What could not be decoded is kept before the list that drops it is written.
  setAside(list.undecodable);
  saveRequests(std::move(list.requests));
}

void AutomationPendingExportStore::saveRequests(
    std::vector<AutomationPendingExportRequest> requests) {
  sortPendingExportRequests(requests);
  const std::string bytes = nlohmann::json(requests).dump();
  m_userDefaults->setData(bytes, m_storageKey);
}

bool AutomationPendingExportStore::isSamePendingExport(
    const AutomationPendingExportRequest& stored, const AutomationPendingExportRequest& incoming) {
  if (stored.source() != incoming.source()) return false;
  if (stored.source() == AutomationPendingExportSource::scheduled) {
    return stored.scheduledFireDate() && incoming.scheduledFireDate() &&
           *stored.scheduledFireDate() == *incoming.scheduledFireDate();
  }
  return stored.dates() == incoming.dates();
}

void AutomationPendingExportStore::upsert(const AutomationPendingExportRequest& request) {
  auto list = readStoredList();
  reportUndecodable(list);
  std::erase_if(list.requests, [&](const auto& stored) {
    return stored.id() == request.id() || isSamePendingExport(stored, request);
  });
  list.requests.push_back(request);
  write(std::move(list));
}

void AutomationPendingExportStore::remove(const AutomationUUID& id) {
  auto list = readStoredList();
  reportUndecodable(list);
  std::erase_if(list.requests, [&](const auto& stored) { return stored.id() == id; });
  write(std::move(list));
}

void AutomationPendingExportStore::removeRequests(const std::set<AutomationUUID>& ids) {
  if (ids.empty()) return;
  auto list = readStoredList();
  reportUndecodable(list);
  std::erase_if(list.requests, [&](const auto& stored) { return ids.count(stored.id()) > 0; });
  write(std::move(list));
}

}  // namespace kelvra::ExportAutomationKit
