#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct wl_display;
struct wl_registry;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;
class QSocketNotifier;

namespace kelvra::platform {

// One toplevel window as a wlroots compositor describes it.
struct WlrToplevel {
  std::uint64_t id = 0;  // ours, unique for the connection's life
  std::string appId;
  std::string title;
  bool activated = false;
  bool minimized = false;
  // Which activated toplevel came last, when a compositor reports several.
  std::uint64_t activationOrder = 0;
};

// Every toplevel of a wlroots compositor through zwlr_foreign_toplevel_manager_v1,
// over a Wayland connection of its own whose socket the Qt event loop reads.
// Changes are applied per `done` and announced once per batch of events with
// changed(). Main thread only.
class WlrToplevelList final : public QObject {
  Q_OBJECT
 public:
  // Connects to `displayName` (empty: $WAYLAND_DISPLAY) and reads the
  // toplevels that exist. Check isAvailable().
  explicit WlrToplevelList(const std::string& displayName = {}, QObject* parent = nullptr);
  ~WlrToplevelList() override;
  WlrToplevelList(const WlrToplevelList&) = delete;
  WlrToplevelList& operator=(const WlrToplevelList&) = delete;

  // Connected, and the compositor offers the foreign-toplevel manager.
  bool isAvailable() const { return m_manager != nullptr; }
  // Connected at all (a compositor without the protocol is connected but not available).
  bool isConnected() const { return m_display != nullptr; }

  std::vector<WlrToplevel> toplevels() const;
  // The activated toplevel (the latest activated when several say so); none: id 0.
  WlrToplevel activeToplevel() const;

  // Requests on toplevels by id; false when the id is gone or the list unavailable.
  bool requestClose(std::uint64_t id);
  bool requestMinimize(std::uint64_t id);
  bool requestUnminimize(std::uint64_t id);
  // Sends pending requests and waits for the compositor's answer to them
  // (a round trip); the list is current afterwards.
  bool sync();

 Q_SIGNALS:
  // After a batch of events changed any toplevel, or the connection ended.
  void changed();

 public:
  // The C callbacks' view of one handle; not for callers.
  struct Handle;

 private:
  void onReadable();
  void dispatchPending();
  void announceIfChanged();
  void disconnect(const char* reason);
  Handle* find(std::uint64_t id) const;

  wl_display* m_display = nullptr;
  wl_registry* m_registry = nullptr;
  zwlr_foreign_toplevel_manager_v1* m_manager = nullptr;
  std::vector<std::unique_ptr<Handle>> m_handles;
  QSocketNotifier* m_notifier = nullptr;
  std::uint64_t m_nextId = 1;
  std::uint64_t m_activationCounter = 0;
  bool m_dirty = false;

  friend struct WlrToplevelCallbacks;
};

}  // namespace kelvra::platform
