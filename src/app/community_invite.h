#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

#include "base/preferences.h"

namespace kelvra {

// The invitation to the community chat that slides into the main window's
// corner once, until it has been answered: "Join Discord" opens the
// invitation and "close" dismisses it; either way it never comes back
// (stored under kDismissedKey). It shows only when the build sets an https
// invitation address, 1.2 s after a split view comes on screen, in the demo
// or once onboarding is complete. Each split view (live or demo) queues it at
// most once. Main thread only.
class CommunityInvite : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
  // False when the card goes because it was dismissed elsewhere: it leaves at
  // once, without its animation.
  Q_PROPERTY(bool animated READ isAnimated NOTIFY shownChanged)

 public:
  struct Dependencies {
    std::shared_ptr<PreferencesStore> preferences;
    std::string inviteUrl;
    // Opens the invitation; its answer is not needed.
    std::function<void(const QUrl&)> open;
    std::chrono::milliseconds delay{1200};
  };

  explicit CommunityInvite(Dependencies dependencies, QObject* parent = nullptr);
  ~CommunityInvite() override;

  // An https address with a host: otherwise there is no invitation at all.
  bool isAvailable() const { return m_url.isValid(); }
  bool isShown() const;
  bool isAnimated() const { return m_animated; }

  // A split view came on screen (a new one for every switch between the demo
  // and live data): queues the card for it when its conditions hold.
  Q_INVOKABLE void viewAppeared(bool demo);
  Q_INVOKABLE void join();
  Q_INVOKABLE void close();

  static constexpr const char* kDismissedKey = "hasDismissedDiscordCommunityInviteToast";

 Q_SIGNALS:
  void shownChanged();

 private:
  bool blocked() const;
  void queueIfNeeded();
  void presentQueued();
  void dismiss();
  void preferenceChanged(const std::string& key);
  void setShown(bool shown, bool animated);

  Dependencies m_deps;
  QUrl m_url;
  QTimer m_delay;
  bool m_demo = false;
  bool m_viewShown = false;
  bool m_queued = false;
  bool m_show = false;
  bool m_animated = true;
  PreferencesStore::ObserverId m_observer = 0;
};

}  // namespace kelvra
