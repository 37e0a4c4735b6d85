#include "app/community_invite.h"

namespace kelvra {
namespace {

QUrl httpsUrl(const std::string& text) {
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() ? url : QUrl();
}

}  // namespace

CommunityInvite::CommunityInvite(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_url(httpsUrl(m_deps.inviteUrl)) {
  m_delay.setSingleShot(true);
  m_delay.setInterval(m_deps.delay);
  connect(&m_delay, &QTimer::timeout, this, &CommunityInvite::presentQueued);
  // Preferences may change on any thread; react on this one.
  m_observer = m_deps.preferences->addObserver([this](const std::string& key) {
    QMetaObject::invokeMethod(this, [this, key] { preferenceChanged(key); }, Qt::AutoConnection);
  });
}

CommunityInvite::~CommunityInvite() { m_deps.preferences->removeObserver(m_observer); }

bool CommunityInvite::isShown() const { return m_show && !blocked(); }

// The conditions both the queueing and the delayed showing check.
bool CommunityInvite::blocked() const {
  if (!isAvailable() || !m_viewShown) return true;
  if (!m_demo && !m_deps.preferences->boolValue("hasCompletedMacOnboarding").value_or(false)) return true;
  return m_deps.preferences->boolValue(kDismissedKey).value_or(false);
}

void CommunityInvite::viewAppeared(bool demo) {
  // A new view: its own single queueing, nothing left of the one before.
  m_delay.stop();
  m_demo = demo;
  m_viewShown = true;
  m_queued = false;
  setShown(false, false);
  queueIfNeeded();
}

void CommunityInvite::queueIfNeeded() {
  if (blocked() || m_show || m_queued) return;
  m_queued = true;
  m_delay.start();
}

void CommunityInvite::presentQueued() {
  if (blocked() || m_show) return;
  setShown(true, true);
}

void CommunityInvite::join() {
  if (!isShown()) return;
  if (m_deps.open) m_deps.open(m_url);
  dismiss();
}

void CommunityInvite::close() {
  if (!isShown()) return;
  dismiss();
}

void CommunityInvite::dismiss() {
  // Counted as answered whether or not the link opened.
  setShown(false, true);
  m_deps.preferences->setBool(kDismissedKey, true);
}

void CommunityInvite::preferenceChanged(const std::string& key) {
  if (key == "hasCompletedMacOnboarding") {
    queueIfNeeded();
  } else if (key == kDismissedKey && m_deps.preferences->boolValue(kDismissedKey).value_or(false)) {
    setShown(false, false);
  }
}

void CommunityInvite::setShown(bool shown, bool animated) {
  if (m_show == shown) return;
  m_show = shown;
  m_animated = animated;
  Q_EMIT shownChanged();
}

}  // namespace kelvra
