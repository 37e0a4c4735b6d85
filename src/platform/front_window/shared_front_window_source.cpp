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
    const bool wanted = put(m_listeners, key, std::move(listener));
    if (!wanted) {
      m_source->setActivationListener({});
    } else if (!m_installed) {
      m_source->setActivationListener([this](const FrontApplicationId& id) { deliver(m_listeners, id); });
    }
    m_installed = wanted;
  }

  void setReportingListener(std::uint64_t key, FrontWindowSource::ReportingListener listener) {
    if (put(m_reportingListeners, key, std::move(listener))) {
      m_source->setReportingListener([this] { deliver(m_reportingListeners); });
    } else {
      m_source->setReportingListener({});
    }
  }

  std::uint64_t nextKey() { return ++m_lastKey; }

 private:
  // Sets or (with an empty function) removes one view's listener; whether
  // any view still wants events.
  template <typename Listener>
  static bool put(std::map<std::uint64_t, Listener>& listeners, std::uint64_t key, Listener listener) {
    if (listener) {
      listeners[key] = std::move(listener);
    } else {
      listeners.erase(key);
    }
    return !listeners.empty();
  }

  template <typename Listener, typename... Arguments>
  static void deliver(const std::map<std::uint64_t, Listener>& listeners, const Arguments&... arguments) {
    // A listener may add or remove listeners; call the ones present now.
    const auto present = listeners;
    for (const auto& [key, listener] : present) {
      if (listeners.count(key)) listener(arguments...);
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
