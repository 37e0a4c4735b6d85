#pragma once

#include <cstdint>
#include <optional>

#include "platform/front_window/front_window_source.h"

namespace kelvra::platform {

// A front window moved by the test: activate() changes the application in
// front and notifies the listener, as a window manager's change would.
class FakeFrontWindowSource final : public FrontWindowSource {
 public:
  explicit FakeFrontWindowSource(bool available = true) : m_available(available) {}

  bool isAvailable() const override { return m_available; }
  FrontApplicationId frontmostApplication() override { return m_front; }
  FrontWindowDetails frontWindowDetails() override { return {m_front, {}, m_process}; }
  void setActivationListener(ActivationListener listener) override { m_listener = std::move(listener); }

  // `process`: the window's process id, where the window system tells it.
  void activate(FrontApplicationId id, std::optional<std::int32_t> process = std::nullopt) {
    m_front = std::move(id);
    m_process = process;
    if (m_listener) m_listener(m_front);
  }
  // Changes the front without an event (the state seen by a start or resume).
  void setFrontSilently(FrontApplicationId id, std::optional<std::int32_t> process = std::nullopt) {
    m_front = std::move(id);
    m_process = process;
  }
  bool hasListener() const { return static_cast<bool>(m_listener); }
  FrontWindowBackend backend() const override { return m_backend; }
  bool isReporting() const override { return m_reporting; }
  void setBackend(FrontWindowBackend backend) { m_backend = backend; }
  // Changes isReporting() and tells the reporting listener, as a shell
  // extension switched off or on would.
  void setReporting(bool reporting) {
    if (reporting == m_reporting) return;
    m_reporting = reporting;
    if (m_reportingListener) m_reportingListener();
  }
  void setReportingListener(ReportingListener listener) override {
    m_reportingListener = std::move(listener);
  }

 private:
  bool m_available;
  FrontWindowBackend m_backend = FrontWindowBackend::x11;
  bool m_reporting = true;
  FrontApplicationId m_front;
  std::optional<std::int32_t> m_process;
  ActivationListener m_listener;
  ReportingListener m_reportingListener;
};

}  // namespace kelvra::platform
