#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/front_window/front_window_source.h"

namespace kelvra::platform {

class WlrToplevelList;

// The front window on wlroots compositors (sway, Hyprland, river, labwc, …):
// the activated toplevel of zwlr_foreign_toplevel_manager_v1, its app id
// mapped to a desktop entry as an X11 class is. Main thread only.
class WlrFrontWindowSource final : public QObject, public FrontWindowSource {
  Q_OBJECT
 public:
  // Connects to `displayName` (empty: $WAYLAND_DISPLAY). Check isAvailable().
  WlrFrontWindowSource(const AppRegistry& registry, const std::string& displayName = {},
                       QObject* parent = nullptr);
  ~WlrFrontWindowSource() override;

  bool isAvailable() const override;
  FrontApplicationId frontmostApplication() override;
  FrontWindowDetails frontWindowDetails() override;
  void setActivationListener(ActivationListener listener) override { m_listener = std::move(listener); }
  FrontWindowBackend backend() const override { return FrontWindowBackend::wlroots; }

 private:
  void onToplevelsChanged();
  FrontWindowDetails detailsOfActive() const;

  const AppRegistry& m_registry;
  std::unique_ptr<WlrToplevelList> m_toplevels;
  ActivationListener m_listener;
  // What was last reported: the toplevel and its app id.
  std::uint64_t m_reportedToplevel = 0;
  std::string m_reportedAppId;
};

}  // namespace kelvra::platform
