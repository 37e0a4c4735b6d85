#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace kelvra::platform {

// One notification as the desktop's notification server takes it.
struct DesktopNotification {
  QString summary;  // one line, plain text
  QString body;     // plain text; the notifier escapes it for servers that read markup
  // Pairs of action key and label; the key "default" is the click on the
  // notification itself.
  QStringList actions;
  QVariantMap hints;  // "category", "desktop-entry", "sound-name", "suppress-sound", ...
  int expireTimeoutMs = -1;  // -1: the server's choice, 0: until closed
};

// Pixels for a server to show: 8-bit RGBA rows without padding.
struct NotificationImage {
  int width = 0;
  int height = 0;
  QByteArray rgba;
  bool isNull() const {
    return width <= 0 || height <= 0 || rgba.size() != qsizetype(width) * height * 4;
  }
};

// The icon every notification of the application carries: an icon name of
// the theme or a file:// address; without either, the pixels.
struct NotificationIcon {
  QString nameOrUri;
  NotificationImage image;
};

// Shows notifications and reports what the user did with them. Main thread;
// never blocks it: completions and signals arrive later through the event
// loop, never from inside a call.
class DesktopNotifier : public QObject {
  Q_OBJECT

 public:
  // `id` is the server's identifier, 0 with an error sentence on failure.
  using Completion = std::function<void(quint32 id, const QString& error)>;

  using QObject::QObject;
  ~DesktopNotifier() override = default;

  // False when no session bus is there to ask.
  virtual bool isAvailable() const = 0;
  virtual void notify(const DesktopNotification& notification, Completion done) = 0;
  // Withdraws a shown notification; an unknown id does nothing.
  virtual void close(quint32 id) = 0;

 Q_SIGNALS:
  void actionInvoked(quint32 id, const QString& actionKey);
  // Reasons: 1 expired, 2 dismissed by the user, 3 closed by a call, 4 other.
  void notificationClosed(quint32 id, quint32 reason);
};

// org.freedesktop.Notifications on the session bus, as the application
// `applicationName` with its icon.
std::unique_ptr<DesktopNotifier> createLinuxDesktopNotifier(const QString& applicationName,
                                                            NotificationIcon icon = {});

}  // namespace kelvra::platform
