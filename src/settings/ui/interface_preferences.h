#pragma once

#include <QtQml/qqmlregistration.h>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QList>
#include <functional>

#include "settings/ui/settings_rows.h"
#include "ui/screen/screen_context.h"

namespace kelvra::settings {

// The stored interface preferences the settings panes read and write: one
// property per key, each with its own NOTIFY, so a write redraws only the
// bindings of that key. Values are the stored texts (the key's default when
// absent); an unknown text shows as the default where a choice is drawn and
// is never rewritten until the user chooses. Writes go through the screen
// context's preferences, which the shell, the tray, the theme and the
// overview observe too. Main thread.
class InterfacePreferences : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by SettingsScaffoldModel.")
  // uiThemePreset as stored, and the preset it resolves to (a tile's id).
  Q_PROPERTY(QString themePreset READ themePreset NOTIFY themePresetChanged)
  Q_PROPERTY(QString selectedThemePreset READ selectedThemePreset NOTIFY themePresetChanged)
  Q_PROPERTY(QString appNameDisplayMode READ appNameDisplayMode NOTIFY appNameDisplayModeChanged)
  Q_PROPERTY(QList<kelvra::kit::PickerOption> appNameDisplayOptions READ appNameDisplayOptions CONSTANT)
  Q_PROPERTY(QString menuBarStyle READ menuBarStyle NOTIFY menuBarStyleChanged)
  Q_PROPERTY(QList<kelvra::kit::PickerOption> menuBarStyleOptions READ menuBarStyleOptions CONSTANT)
  Q_PROPERTY(bool insightTickerAutoScroll READ insightTickerAutoScroll NOTIFY
                 insightTickerAutoScrollChanged)
  Q_PROPERTY(bool insightTickerPauseOnHover READ insightTickerPauseOnHover NOTIFY
                 insightTickerPauseOnHoverChanged)
  Q_PROPERTY(QString visibilityMode READ visibilityMode NOTIFY visibilityModeChanged)
  // The mode with the check mark: the stored one, or the default.
  Q_PROPERTY(
      QString selectedVisibilityMode READ selectedVisibilityMode NOTIFY visibilityModeChanged)
  // Tray label picker: disabled for the modes without a tray icon.
  Q_PROPERTY(bool menuBarStyleEnabled READ menuBarStyleEnabled NOTIFY visibilityModeChanged)
  Q_PROPERTY(QList<kelvra::settings::VisibilityModeItem> visibilityModes READ visibilityModes CONSTANT)
  Q_PROPERTY(bool trayAvailable READ trayAvailable CONSTANT)
  Q_PROPERTY(QString dataSourceRefreshInterval READ dataSourceRefreshInterval NOTIFY
                 dataSourceRefreshIntervalChanged)
  Q_PROPERTY(QString selectedRefreshInterval READ selectedRefreshInterval NOTIFY
                 dataSourceRefreshIntervalChanged)
  // "5 min": the selected cadence's title.
  Q_PROPERTY(
      QString refreshCadenceTitle READ refreshCadenceTitle NOTIFY dataSourceRefreshIntervalChanged)
  Q_PROPERTY(QList<kelvra::settings::RefreshCadenceItem> refreshCadences READ refreshCadences CONSTANT)
  Q_PROPERTY(
      bool paddoxTelemetryEnabled READ paddoxTelemetryEnabled NOTIFY paddoxTelemetryEnabledChanged)

 public:
  explicit InterfacePreferences(std::function<bool()> isTrayAvailable = {},
                                QObject* parent = nullptr);

  void setContext(ScreenContext* context);

  QString themePreset() const { return stored("uiThemePreset", QStringLiteral("kelvra")); }
  QString selectedThemePreset() const;
  QString appNameDisplayMode() const {
    return stored("appNameDisplayMode", QStringLiteral("short"));
  }
  static QList<kit::PickerOption> appNameDisplayOptions();
  QString menuBarStyle() const { return stored("menuBarStyle", QStringLiteral("clockAndTime")); }
  static QList<kit::PickerOption> menuBarStyleOptions();
  bool insightTickerAutoScroll() const;
  bool insightTickerPauseOnHover() const;
  QString visibilityMode() const {
    return stored("appVisibilityMode", QStringLiteral("dockAndMenuBar"));
  }
  QString selectedVisibilityMode() const;
  bool menuBarStyleEnabled() const;
  static QList<VisibilityModeItem> visibilityModes();
  bool trayAvailable() const;
  QString dataSourceRefreshInterval() const {
    return stored("dataSourceRefreshInterval", QStringLiteral("5m"));
  }
  QString selectedRefreshInterval() const;
  QString refreshCadenceTitle() const;
  static QList<RefreshCadenceItem> refreshCadences();
  bool paddoxTelemetryEnabled() const;

  Q_INVOKABLE void selectThemePreset(const QString& preset);
  Q_INVOKABLE void setAppNameDisplayMode(const QString& mode);
  Q_INVOKABLE void setMenuBarStyle(const QString& style);
  Q_INVOKABLE void setInsightTickerAutoScroll(bool on);
  Q_INVOKABLE void setInsightTickerPauseOnHover(bool on);
  Q_INVOKABLE void selectVisibilityMode(const QString& mode);
  Q_INVOKABLE void selectRefreshInterval(const QString& interval);

  // "Reset to Defaults": the seven interface keys, in this order.
  void resetToDefaults();

  // Every symbol name the cadence table hands to views.
  static QStringList symbolNames();

 Q_SIGNALS:
  void themePresetChanged();
  void appNameDisplayModeChanged();
  void menuBarStyleChanged();
  void insightTickerAutoScrollChanged();
  void insightTickerPauseOnHoverChanged();
  void visibilityModeChanged();
  void dataSourceRefreshIntervalChanged();
  void paddoxTelemetryEnabledChanged();

 private:
  QString stored(const char* key, const QString& fallback) const;
  // The stored value as JSON text ("" when absent), to tell real changes.
  QString storedJson(const char* key) const;
  void keyChanged(const QString& key);

  QPointer<ScreenContext> m_context;
  std::function<bool()> m_isTrayAvailable;
  // What each key read when last announced.
  QHash<QString, QString> m_last;
};

}  // namespace kelvra::settings
