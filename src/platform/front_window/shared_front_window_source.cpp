#include "platform/front_window/shared_front_window_source.h"

#include <cstdint>
#include <map>

namespace kelvra::platform {

class SharedFrontWindowSource::Hub {
 public:
  explicit Hub(std::unique_ptr<FrontWindowSource> source) : m_source(std::move(source)) {}
  ~Hub() {
    m_source->setActivationListener({});
    m_source->setReportingListener({});
  }

  FrontWindowSource& source() { return *m_source; }

  void setListener(std::uint64_t key, FrontWindowSource::ActivationListener listener) {
    if (listener) {
      m_listeners[key] = std::move(listener);
    } else {
      m_listeners.erase(key);
    }
    if (m_listeners.empty()) {
      m_source->setActivationListener({});
    } else if (!m_installed) {
      m_source->setActivationListener([this](const FrontApplicationId& id) { deliver(id); });
    }
    m_installed = !m_listeners.empty();
  }

  void setReportingListener(std::uint64_t key, FrontWindowSource::ReportingListener listener) {
    if (listener) {
      m_reportingListeners[key] = std::move(listener);
    } else {
      m_reportingListeners.erase(key);
    }
    if (m_reportingListeners.empty()) {
      m_source->setReportingListener({});
    } else {
      m_source->setReportingListener([this] { deliverReporting(); });
    }
  }

  std::uint64_t nextKey() { return ++m_lastKey; }

 private:
  void deliver(const FrontApplicationId& id) {
    // A listener may add or remove listeners; call the ones present now.
    const auto listeners = m_listeners;
    for (const auto& [key, listener] : listeners) {
      if (m_listeners.count(key)) listener(id);
    }
  }

  void deliverReporting() {
    const auto listeners = m_reportingListeners;
    for (const auto& [key, listener] : listeners) {
      if (m_reportingListeners.count(key)) listener();
    }
  }

  std::unique_ptr<FrontWindowSource> m_source;
  std::map<std::uint64_t, FrontWindowSource::ActivationListener> m_listeners;
  std::map<std::uint64_t, FrontWindowSource::ReportingListener> m_reportingListeners;
  std::uint64_t m_lastKey = 0;
  bool m_installed = false;
};

namespace {

class View final : public FrontWindowSource {
 public:
  explicit View(std::shared_ptr<SharedFrontWindowSource::Hub> hub) : m_hub(std::move(hub)), m_key(m_hub->nextKey()) {}
  ~View() override {
    m_hub->setListener(m_key, {});
    m_hub->setReportingListener(m_key, {});
  }

  bool isAvailable() const override { return m_hub->source().isAvailable(); }
  FrontApplicationId frontmostApplication() override { return m_hub->source().frontmostApplication(); }
  void setActivationListener(ActivationListener listener) override { m_hub->setListener(m_key, std::move(listener)); }
  void setReportingListener(ReportingListener listener) override {
    m_hub->setReportingListener(m_key, std::move(listener));
  }
  FrontWindowDetails frontWindowDetails() override { return m_hub->source().frontWindowDetails(); }
  FrontWindowBackend backend() const override { return m_hub->source().backend(); }
  bool isReporting() const override { return m_hub->source().isReporting(); }

 private:
  std::shared_ptr<SharedFrontWindowSource::Hub> m_hub;
  std::uint64_t m_key;
};

}  // namespace

SharedFrontWindowSource::SharedFrontWindowSource(std::unique_ptr<FrontWindowSource> source)
    : m_hub(std::make_shared<Hub>(std::move(source))) {}

SharedFrontWindowSource::~SharedFrontWindowSource() = default;

std::unique_ptr<FrontWindowSource> SharedFrontWindowSource::makeView() { return std::make_unique<View>(m_hub); }

FrontWindowSource& SharedFrontWindowSource::source() { return m_hub->source(); }

}  // namespace kelvra::platform
