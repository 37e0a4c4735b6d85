#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QMetaType>
#include <QString>

#include "ui/kit/controls/picker_option.h"

namespace kelvra::settings {

// A visibility mode of the visibility card: raw value, title and what it does.
struct VisibilityModeItem {
  Q_GADGET
  QML_VALUE_TYPE(visibilityModeItem)
  Q_PROPERTY(QString mode MEMBER mode CONSTANT)
  Q_PROPERTY(QString title MEMBER title CONSTANT)
  Q_PROPERTY(QString description MEMBER description CONSTANT)

 public:
  QString mode;
  QString title;
  QString description;
  bool operator==(const VisibilityModeItem&) const = default;
};

// A refresh cadence of the data-refresh pane.
struct RefreshCadenceItem {
  Q_GADGET
  QML_VALUE_TYPE(refreshCadenceItem)
  Q_PROPERTY(QString value MEMBER value CONSTANT)
  Q_PROPERTY(QString title MEMBER title CONSTANT)
  Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)
  Q_PROPERTY(QString description MEMBER description CONSTANT)

 public:
  QString value;
  QString title;
  QString symbol;
  QString description;
  bool operator==(const RefreshCadenceItem&) const = default;
};

// A pane of the settings sidebar: its raw value, title and symbol.
struct SettingsPaneEntry {
  Q_GADGET
  QML_VALUE_TYPE(settingsPaneEntry)
  Q_PROPERTY(QString pane MEMBER pane CONSTANT)
  Q_PROPERTY(QString title MEMBER title CONSTANT)
  Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)

 public:
  QString pane;
  QString title;
  QString symbol;
  bool operator==(const SettingsPaneEntry&) const = default;
};

// A group of the sidebar with the panes the search leaves in it.
struct SettingsSection {
  Q_GADGET
  QML_VALUE_TYPE(settingsSection)
  Q_PROPERTY(QString group MEMBER group CONSTANT)
  Q_PROPERTY(QString caption MEMBER caption CONSTANT)
  Q_PROPERTY(QList<kelvra::settings::SettingsPaneEntry> panes MEMBER panes CONSTANT)

 public:
  QString group;
  QString caption;
  QList<SettingsPaneEntry> panes;
  bool operator==(const SettingsSection&) const = default;
};

// An installed (or connected) browser of the browser bridge section.
struct BrowserBridgeRow {
  Q_GADGET
  QML_VALUE_TYPE(browserBridgeRow)
  Q_PROPERTY(QString browser MEMBER browser CONSTANT)
  Q_PROPERTY(QString stateText MEMBER stateText CONSTANT)
  Q_PROPERTY(bool connected MEMBER connected CONSTANT)

 public:
  QString browser;
  QString stateText;
  bool connected = false;
  bool operator==(const BrowserBridgeRow&) const = default;
};

}  // namespace kelvra::settings
