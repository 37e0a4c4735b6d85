#include "export_automation/automation_pending_export_request.h"

#include <algorithm>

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

std::vector<AutomationPendingExportRequest> AutomationPendingExportStore::loadRequests() const {
  const auto bytes = m_userDefaults->data(m_storageKey);
  if (!bytes) return {};
  try {
    const auto json = nlohmann::json::parse(*bytes);
    if (!json.is_array()) return {};
    std::vector<AutomationPendingExportRequest> requests;
    for (const auto& element : json)
      requests.push_back(AutomationPendingExportRequest::fromJSON(element));
    return requests;
  } catch (const std::exception&) {
    // Undecodable data reads as no pending exports and stays until the next write.
    return {};
  }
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
  auto requests = loadRequests();
  std::erase_if(requests, [&](const auto& stored) {
    return stored.id() == request.id() || isSamePendingExport(stored, request);
  });
  requests.push_back(request);
  saveRequests(std::move(requests));
}

void AutomationPendingExportStore::remove(const AutomationUUID& id) {
  auto requests = loadRequests();
  std::erase_if(requests, [&](const auto& stored) { return stored.id() == id; });
  saveRequests(std::move(requests));
}

void AutomationPendingExportStore::removeRequests(const std::set<AutomationUUID>& ids) {
  if (ids.empty()) return;
  auto requests = loadRequests();
  std::erase_if(requests, [&](const auto& stored) { return ids.count(stored.id()) > 0; });
  saveRequests(std::move(requests));
}

}  // namespace kelvra::ExportAutomationKit
