#include "platform/front_window/linux/wlr_front_window_source.h"

#include "platform/front_window/window_identity.h"
#include "platform/wayland/wlr_toplevel_list.h"

namespace kelvra::platform {

WlrFrontWindowSource::WlrFrontWindowSource(const AppRegistry& registry, const std::string& displayName,
                                           QObject* parent)
    : QObject(parent), m_registry(registry), m_toplevels(std::make_unique<WlrToplevelList>(displayName)) {
  const auto active = m_toplevels->activeToplevel();
  m_reportedToplevel = active.id;
  m_reportedAppId = active.appId;
  connect(m_toplevels.get(), &WlrToplevelList::changed, this, &WlrFrontWindowSource::onToplevelsChanged);
}

WlrFrontWindowSource::~WlrFrontWindowSource() = default;

bool WlrFrontWindowSource::isAvailable() const { return m_toplevels->isAvailable(); }

FrontApplicationId WlrFrontWindowSource::frontmostApplication() { return detailsOfActive().application; }

FrontWindowDetails WlrFrontWindowSource::frontWindowDetails() { return detailsOfActive(); }

FrontWindowDetails WlrFrontWindowSource::detailsOfActive() const {
  const auto active = m_toplevels->activeToplevel();
  if (active.id == 0) return {};
  // The protocol tells no process, so the app id alone names the application.
  FrontWindowDetails details;
  details.application = active.appId.empty() ? std::nullopt : resolveWaylandApplicationId(active.appId, {}, m_registry);
  if (details.application && !m_registry.isKnownApplicationId(*details.application))
    details.windowClassNames = {active.appId};
  details.title = active.title;
  return details;
}

void WlrFrontWindowSource::onToplevelsChanged() {
  const auto active = m_toplevels->activeToplevel();
  // A title change of the same window is no new activation.
  if (active.id == m_reportedToplevel && active.appId == m_reportedAppId) return;
  m_reportedToplevel = active.id;
  m_reportedAppId = active.appId;
  if (m_listener) m_listener(detailsOfActive().application);
}

}  // namespace kelvra::platform
