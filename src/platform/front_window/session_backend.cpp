#include "platform/front_window/session_backend.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace kelvra::platform {

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Whether the colon-separated desktop list names `desktop` (case-insensitive).
bool desktopListNames(const std::string& list, const std::string& desktop) {
  std::stringstream entries(lowercase(list));
  std::string entry;
  while (std::getline(entries, entry, ':')) {
    if (entry == desktop) return true;
  }
  return false;
}

bool hasOwner(const QDBusConnection& bus, const char* name) {
  auto* interface = bus.interface();
  if (!interface) return false;
  const auto reply = interface->isServiceRegistered(QString::fromLatin1(name));
  return reply.isValid() && reply.value();
}

}  // namespace

bool isWaylandSession() {
  return !environment("WAYLAND_DISPLAY").empty() || lowercase(environment("XDG_SESSION_TYPE")) == "wayland";
}

DesktopSession currentDesktopSession() {
  DesktopSession session;
  session.sessionType = environment("XDG_SESSION_TYPE");
  session.waylandDisplay = environment("WAYLAND_DISPLAY");
  session.x11Display = environment("DISPLAY");
  session.currentDesktop = environment("XDG_CURRENT_DESKTOP");
  const bool wayland = !session.waylandDisplay.empty() || lowercase(session.sessionType) == "wayland";
  if (wayland) {
    const auto bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
      session.kwinOnBus = hasOwner(bus, "org.kde.KWin");
      session.gnomeShellOnBus = hasOwner(bus, "org.gnome.Shell");
    }
  }
  return session;
}

std::vector<FrontWindowBackend> chooseFrontWindowBackends(const DesktopSession& session) {
  const bool wayland = !session.waylandDisplay.empty() || lowercase(session.sessionType) == "wayland";
  std::vector<FrontWindowBackend> candidates;
  if (!wayland) {
    if (!session.x11Display.empty()) candidates.push_back(FrontWindowBackend::x11);
    return candidates;
  }
  if (desktopListNames(session.currentDesktop, "gnome") || (session.gnomeShellOnBus && !session.kwinOnBus)) {
    candidates.push_back(FrontWindowBackend::gnomeShell);
    return candidates;
  }
  if (desktopListNames(session.currentDesktop, "kde") || session.kwinOnBus) {
    if (session.kwinOnBus) candidates.push_back(FrontWindowBackend::kwin);
  }
  if (!session.waylandDisplay.empty()) candidates.push_back(FrontWindowBackend::wlroots);
  if (!session.x11Display.empty()) candidates.push_back(FrontWindowBackend::x11);
  return candidates;
}

std::string frontWindowBackendName(FrontWindowBackend backend) {
  switch (backend) {
    case FrontWindowBackend::none: return "none";
    case FrontWindowBackend::x11: return "X11";
    case FrontWindowBackend::wlroots: return "wlroots foreign toplevels";
    case FrontWindowBackend::kwin: return "KWin script";
    case FrontWindowBackend::gnomeShell: return "GNOME Shell extension";
  }
  return "none";
}

}  // namespace kelvra::platform
