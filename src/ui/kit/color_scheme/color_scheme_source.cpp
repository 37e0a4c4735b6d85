#include "ui/kit/color_scheme/color_scheme_source.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>

namespace kelvra::kit {
namespace {

Q_LOGGING_CATEGORY(lcKit, "kelvra.kit")

constexpr auto kPortalService = "org.freedesktop.portal.Desktop";
constexpr auto kPortalPath = "/org/freedesktop/portal/desktop";
constexpr auto kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr auto kReadMethod = "Read";
constexpr auto kSettingChangedSignal = "SettingChanged";
constexpr auto kAppearanceNamespace = "org.freedesktop.appearance";
constexpr auto kColorSchemeKey = "color-scheme";

// Read answers a variant inside a variant; unwrap until a plain value.
QVariant unwrap(QVariant value) {
  while (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>()) {
    value = value.value<QDBusVariant>().variant();
  }
  return value;
}

}  // namespace

PortalColorSchemeSource::PortalColorSchemeSource(QObject* parent) : ColorSchemeSource(parent) {
  start();
}

void PortalColorSchemeSource::start() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    qCInfo(lcKit) << "no session bus; light/dark follows the palette";
    return;
  }
  const bool connected = bus.connect(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                                     QLatin1String(kSettingsInterface), QLatin1String(kSettingChangedSignal), this,
                                     SLOT(onSettingChanged(QDBusMessage)));
  if (!connected) qCWarning(lcKit) << "could not follow the portal's SettingChanged signal:" << bus.lastError().message();

  QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                                                     QLatin1String(kSettingsInterface), QLatin1String(kReadMethod));
  call << QLatin1String(kAppearanceNamespace) << QLatin1String(kColorSchemeKey);
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
    finished->deleteLater();
    QDBusPendingReply<QDBusVariant> reply = *finished;
    if (reply.isError()) {
      qCInfo(lcKit) << "portal colour scheme unavailable:" << reply.error().name();
      return;
    }
    apply(fromPortalValue(unwrap(reply.value().variant()).toUInt()));
  });
}

SystemColorScheme PortalColorSchemeSource::fromPortalValue(uint value) {
  if (value == 1) return SystemColorScheme::dark;
  if (value == 2) return SystemColorScheme::light;
  return SystemColorScheme::noPreference;
}

void PortalColorSchemeSource::onSettingChanged(const QDBusMessage& message) {
  const QVariantList arguments = message.arguments();
  if (arguments.size() != 3) return;
  if (arguments[0].toString() != QLatin1String(kAppearanceNamespace) ||
      arguments[1].toString() != QLatin1String(kColorSchemeKey)) {
    return;
  }
  apply(fromPortalValue(unwrap(arguments[2]).toUInt()));
}

void PortalColorSchemeSource::apply(SystemColorScheme scheme) {
  if (scheme == m_scheme) return;
  m_scheme = scheme;
  Q_EMIT colorSchemeChanged();
}

bool systemPrefersDark(SystemColorScheme scheme, const QPalette& palette) {
  switch (scheme) {
    case SystemColorScheme::dark: return true;
    case SystemColorScheme::light: return false;
    case SystemColorScheme::noPreference: break;
  }
  return palette.color(QPalette::Window).lightness() < 128;
}

}  // namespace kelvra::kit
