#include "platform/wayland/wlr_toplevel_list.h"

#include <QSocketNotifier>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/log.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace kelvra::platform {

namespace {

constexpr const char* kLogComponent = "FrontWindow";
// The protocol version this client speaks (its XML's); newer compositors
// offer more and get bound at this one.
constexpr std::uint32_t kManagerVersion = 2;

}  // namespace

// What one handle has said: the applied state and the changes waiting for
// their `done`.
struct WlrToplevelList::Handle {
  WlrToplevelList* list = nullptr;
  zwlr_foreign_toplevel_handle_v1* proxy = nullptr;
  WlrToplevel current;
  WlrToplevel pending;
  bool closed = false;
};

struct WlrToplevelCallbacks {
  using Handle = WlrToplevelList::Handle;

  static void title(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
    static_cast<Handle*>(data)->pending.title = title ? title : "";
  }
  static void appId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
    static_cast<Handle*>(data)->pending.appId = appId ? appId : "";
  }
  static void outputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
  static void outputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
  static void state(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
    auto* handle = static_cast<Handle*>(data);
    handle->pending.activated = false;
    handle->pending.minimized = false;
    const auto* values = static_cast<const std::uint32_t*>(states->data);
    const std::size_t count = states->size / sizeof(std::uint32_t);
    for (std::size_t i = 0; i < count; ++i) {
      if (values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) handle->pending.activated = true;
      if (values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED) handle->pending.minimized = true;
    }
  }
  static void done(void* data, zwlr_foreign_toplevel_handle_v1*) {
    auto* handle = static_cast<Handle*>(data);
    const bool newlyActive = handle->pending.activated && !handle->current.activated;
    handle->current.appId = handle->pending.appId;
    handle->current.title = handle->pending.title;
    handle->current.activated = handle->pending.activated;
    handle->current.minimized = handle->pending.minimized;
    if (newlyActive) handle->current.activationOrder = ++handle->list->m_activationCounter;
    handle->list->m_dirty = true;
  }
  static void closed(void* data, zwlr_foreign_toplevel_handle_v1*) {
    auto* handle = static_cast<Handle*>(data);
    handle->closed = true;
    handle->list->m_dirty = true;
  }

  static constexpr zwlr_foreign_toplevel_handle_v1_listener kHandleListener = {
      title, appId, outputEnter, outputLeave, state, done, closed};

  static void toplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* proxy) {
    auto* list = static_cast<WlrToplevelList*>(data);
    auto handle = std::make_unique<Handle>();
    handle->list = list;
    handle->proxy = proxy;
    handle->current.id = handle->pending.id = list->m_nextId++;
    zwlr_foreign_toplevel_handle_v1_add_listener(proxy, &kHandleListener, handle.get());
    list->m_handles.push_back(std::move(handle));
  }
  static void finished(void* data, zwlr_foreign_toplevel_manager_v1*) {
    auto* list = static_cast<WlrToplevelList*>(data);
    // The compositor has destroyed the manager: forget it without a request.
    wl_proxy_destroy(reinterpret_cast<wl_proxy*>(list->m_manager));
    list->m_manager = nullptr;
    list->m_dirty = true;
  }
  static constexpr zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {toplevel, finished};

  static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version) {
    auto* list = static_cast<WlrToplevelList*>(data);
    if (list->m_manager || std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) != 0) return;
    list->m_manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(wl_registry_bind(
        registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, kManagerVersion)));
    zwlr_foreign_toplevel_manager_v1_add_listener(list->m_manager, &kManagerListener, list);
  }
  static void globalRemove(void*, wl_registry*, std::uint32_t) {}
  static constexpr wl_registry_listener kRegistryListener = {global, globalRemove};
};

WlrToplevelList::WlrToplevelList(const std::string& displayName, QObject* parent) : QObject(parent) {
  m_display = wl_display_connect(displayName.empty() ? nullptr : displayName.c_str());
  if (!m_display) return;
  m_registry = wl_display_get_registry(m_display);
  wl_registry_add_listener(m_registry, &WlrToplevelCallbacks::kRegistryListener, this);
  // The first round trip announces the globals, the second the toplevels
  // (each followed by its title, app id, states and done).
  if (wl_display_roundtrip(m_display) < 0) {
    disconnect("the compositor closed the connection");
    return;
  }
  if (!m_manager) return;  // connected, but no foreign-toplevel protocol
  if (wl_display_roundtrip(m_display) < 0) {
    disconnect("the compositor closed the connection");
    return;
  }
  m_dirty = false;
  dispatchPending();
  m_notifier = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &WlrToplevelList::onReadable);
}

WlrToplevelList::~WlrToplevelList() {
  if (!m_display) return;
  for (auto& handle : m_handles) zwlr_foreign_toplevel_handle_v1_destroy(handle->proxy);
  m_handles.clear();
  if (m_manager) zwlr_foreign_toplevel_manager_v1_stop(m_manager);
  if (m_manager) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(m_manager));
  if (m_registry) wl_registry_destroy(m_registry);
  wl_display_flush(m_display);
  wl_display_disconnect(m_display);
}

void WlrToplevelList::onReadable() {
  if (!m_display) return;
  // The reading protocol of libwayland: drain what is queued, announce the
  // read, read what the socket holds, then dispatch it.
  while (wl_display_prepare_read(m_display) != 0) {
    if (wl_display_dispatch_pending(m_display) < 0) {
      disconnect("the connection to the compositor was lost");
      return;
    }
  }
  wl_display_flush(m_display);
  if (wl_display_read_events(m_display) < 0 && errno != EAGAIN) {
    disconnect("the connection to the compositor was lost");
    return;
  }
  dispatchPending();
}

void WlrToplevelList::dispatchPending() {
  if (wl_display_dispatch_pending(m_display) < 0 || wl_display_get_error(m_display) != 0) {
    disconnect("the connection to the compositor was lost");
    return;
  }
  // Handles the compositor has closed go at the end of the batch.
  for (auto it = m_handles.begin(); it != m_handles.end();) {
    if ((*it)->closed) {
      zwlr_foreign_toplevel_handle_v1_destroy((*it)->proxy);
      it = m_handles.erase(it);
    } else {
      ++it;
    }
  }
  wl_display_flush(m_display);
  announceIfChanged();
}

void WlrToplevelList::announceIfChanged() {
  if (!m_dirty) return;
  m_dirty = false;
  Q_EMIT changed();
}

void WlrToplevelList::disconnect(const char* reason) {
  logLine(kLogComponent, std::string("Wayland toplevel list stops: ") + reason, LogLevel::Warning);
  delete m_notifier;
  m_notifier = nullptr;
  for (auto& handle : m_handles) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(handle->proxy));
  m_handles.clear();
  if (m_manager) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(m_manager));
  m_manager = nullptr;
  if (m_registry) wl_registry_destroy(m_registry);
  m_registry = nullptr;
  wl_display_disconnect(m_display);
  m_display = nullptr;
  m_dirty = false;
  Q_EMIT changed();
}

std::vector<WlrToplevel> WlrToplevelList::toplevels() const {
  std::vector<WlrToplevel> result;
  result.reserve(m_handles.size());
  for (const auto& handle : m_handles) result.push_back(handle->current);
  return result;
}

WlrToplevel WlrToplevelList::activeToplevel() const {
  const Handle* best = nullptr;
  for (const auto& handle : m_handles) {
    if (!handle->current.activated) continue;
    if (!best || handle->current.activationOrder > best->current.activationOrder) best = handle.get();
  }
  return best ? best->current : WlrToplevel{};
}

WlrToplevelList::Handle* WlrToplevelList::find(std::uint64_t id) const {
  for (const auto& handle : m_handles) {
    if (handle->current.id == id && !handle->closed) return handle.get();
  }
  return nullptr;
}

bool WlrToplevelList::requestClose(std::uint64_t id) {
  auto* handle = find(id);
  if (!handle || !m_display) return false;
  zwlr_foreign_toplevel_handle_v1_close(handle->proxy);
  wl_display_flush(m_display);
  return true;
}

bool WlrToplevelList::requestMinimize(std::uint64_t id) {
  auto* handle = find(id);
  if (!handle || !m_display) return false;
  zwlr_foreign_toplevel_handle_v1_set_minimized(handle->proxy);
  wl_display_flush(m_display);
  return true;
}

bool WlrToplevelList::requestUnminimize(std::uint64_t id) {
  auto* handle = find(id);
  if (!handle || !m_display) return false;
  zwlr_foreign_toplevel_handle_v1_unset_minimized(handle->proxy);
  wl_display_flush(m_display);
  return true;
}

bool WlrToplevelList::sync() {
  if (!m_display) return false;
  if (wl_display_roundtrip(m_display) < 0) {
    disconnect("the connection to the compositor was lost");
    return false;
  }
  dispatchPending();
  return m_display != nullptr;
}

}  // namespace kelvra::platform
