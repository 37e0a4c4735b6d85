#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "input/input_tracking_types.h"
#include "ui/screen/screen_context.h"

namespace kelvra {

// The input screen's frame: the tab shown and what stands in it, from the
// stored switch and levels (redrawn on any change of the input keys). It
// loads nothing; the cards do.
class InputTrackingScreenModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(kelvra::ScreenContext* context READ context WRITE setContext NOTIFY contextChanged)
  // "heatmap", "words" or "intensity".
  Q_PROPERTY(QString selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
  Q_PROPERTY(QStringList tabs READ tabs CONSTANT)
  Q_PROPERTY(Content content READ content NOTIFY stateChanged)
  // The effective keystroke level's raw value, for the words card.
  Q_PROPERTY(QString keystrokeLevel READ keystrokeLevel NOTIFY stateChanged)
  Q_PROPERTY(QString captureWarning READ captureWarning NOTIFY stateChanged)

 public:
  enum Content {
    TrackingOff,  // the disabled card, whatever the tab
    CursorHeatmap,
    CursorOff,  // the level-off card for "Cursor"
    TopTyped,
    Intensity,
    KeystrokeOff,  // the level-off card for "Keystroke"
  };
  Q_ENUM(Content)
  enum class Tab { heatmap, words, intensity };

  explicit InputTrackingScreenModel(QObject* parent = nullptr);

  ScreenContext* context() const { return m_context; }
  void setContext(ScreenContext* context);
  QString selectedTab() const;
  void setSelectedTab(const QString& tab);
  QStringList tabs() const;
  Q_INVOKABLE static QString tabTitle(const QString& tab);
  Content content() const { return m_content; }
  QString keystrokeLevel() const { return QString::fromStdString(rawValue(m_keystrokeLevel)); }
  QString captureWarning() const { return m_captureWarning; }

  static Content contentFor(bool enabled, KeystrokeTrackingLevel keystrokes,
                            CursorTrackingLevel cursor, Tab tab);

 Q_SIGNALS:
  void contextChanged();
  void selectedTabChanged();
  void stateChanged();

 private:
  void refresh();

  QPointer<ScreenContext> m_context;
  Tab m_tab = Tab::heatmap;
  Content m_content = TrackingOff;
  KeystrokeTrackingLevel m_keystrokeLevel = KeystrokeTrackingLevel::off;
  QString m_captureWarning;
};

}  // namespace kelvra
