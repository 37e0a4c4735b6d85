#pragma once

// Test helpers of the web-history screen: a scripted service that records
// every call, gates to hold a call on its worker, and a main-thread pump.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/event_waits.h"
#include "tests/support/gate.h"
#include "web_history/browsing_history_serving.h"

namespace kelvra::web_history::testing {

using kelvra::testing::Gate;
using kelvra::testing::waitUntil;

// Answers from scripts and records each call. Every call first runs `hook`
// (on the worker): it may wait at a gate or throw the service's error.
class FakeBrowsingHistoryService final : public BrowsingHistoryServing {
 public:
  enum class Kind { available, composite, visits, pages, topDomains };
  struct Call {
    Kind kind = Kind::available;
    BrowserSource browser = BrowserSource::all;
    Instant start;
    Instant end;
    std::optional<std::string> search;
    std::string domain;
    std::int64_t limit = 0;
  };

  using Hook = std::function<void(const Call&)>;

  void setBrowsers(std::vector<BrowserSource> browsers) {
    locked([&] { m_browsers = std::move(browsers); });
  }
  void setComposite(std::function<BrowsingHistoryComposite(const Call&)> answer) {
    locked([&] { m_composite = std::move(answer); });
  }
  void setVisits(std::function<std::vector<BrowsingVisit>(const Call&)> answer) {
    locked([&] { m_visits = std::move(answer); });
  }
  void setPages(std::function<std::vector<PageSummary>(const Call&)> answer) {
    locked([&] { m_pages = std::move(answer); });
  }
  void setHook(Hook hook) {
    locked([&] { m_hook = std::move(hook); });
  }

  std::vector<Call> calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
  }
  std::vector<Call> calls(Kind kind) const {
    std::vector<Call> matching;
    for (const Call& call : calls()) {
      if (call.kind == kind) matching.push_back(call);
    }
    return matching;
  }
  std::size_t count(Kind kind) const { return calls(kind).size(); }

  std::vector<BrowsingVisit> fetchVisits(BrowserSource browser, Instant start, Instant end,
                                         const std::optional<std::string>& search,
                                         std::int64_t limit) override {
    const Call call = record({Kind::visits, browser, start, end, search, {}, limit});
    return answer(m_visits, call, std::vector<BrowsingVisit>{});
  }
  std::vector<DomainSummary> fetchTopDomains(BrowserSource browser, Instant start, Instant end,
                                             std::int64_t limit) override {
    record({Kind::topDomains, browser, start, end, {}, {}, limit});
    return {};
  }
  BrowsingHistoryComposite fetchCompositeHistory(BrowserSource browser, Instant start, Instant end,
                                                 const std::optional<std::string>& search,
                                                 std::int64_t visitLimit, std::int64_t) override {
    const Call call = record({Kind::composite, browser, start, end, search, {}, visitLimit});
    return answer(m_composite, call, BrowsingHistoryComposite{});
  }
  std::vector<PageSummary> fetchPagesForDomain(const std::string& domain, BrowserSource browser,
                                               Instant start, Instant end,
                                               std::int64_t limit) override {
    const Call call = record({Kind::pages, browser, start, end, {}, domain, limit});
    return answer(m_pages, call, std::vector<PageSummary>{});
  }
  std::vector<BrowserSource> availableBrowsers() override {
    record({Kind::available});
    std::lock_guard lock(m_mutex);
    return m_browsers;
  }

 private:
  template <typename F>
  void locked(F&& f) {
    std::lock_guard lock(m_mutex);
    f();
  }
  Call record(Call call) {
    Hook hook;
    {
      std::lock_guard lock(m_mutex);
      m_calls.push_back(call);
      hook = m_hook;
    }
    if (hook) hook(call);
    return call;
  }
  template <typename Answer, typename T>
  T answer(const Answer& script, const Call& call, T fallback) {
    Answer copy;
    {
      std::lock_guard lock(m_mutex);
      copy = script;
    }
    return copy ? copy(call) : fallback;
  }

  mutable std::mutex m_mutex;
  std::vector<BrowserSource> m_browsers{BrowserSource::all, BrowserSource::chrome,
                                        BrowserSource::firefox};
  std::function<BrowsingHistoryComposite(const Call&)> m_composite;
  std::function<std::vector<BrowsingVisit>(const Call&)> m_visits;
  std::function<std::vector<PageSummary>(const Call&)> m_pages;
  Hook m_hook;
  std::vector<Call> m_calls;
};

}  // namespace kelvra::web_history::testing
