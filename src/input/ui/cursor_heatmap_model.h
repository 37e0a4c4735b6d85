#pragma once

#include <QtQml/qqmlregistration.h>

#include <QString>
#include <QVariant>
#include <QList>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "heatmap_canvas.h"
#include "input_card_model.h"
#include "input_picker_options.h"

namespace kelvra {

// The cursor heat-map card: per load, the screens and apps with pointer
// events and the bins and newest clicks of all screens, fetched at once; the
// chosen app filters the queries, the chosen screen only what is drawn (the
// bins and clicks are split per screen once per load).
class CursorHeatmapModel : public kelvra::InputCardModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultChanged)
  // The last load found no bins on any screen.
  Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY resultChanged)
  // "" for All apps, then the apps, busiest first.
  Q_PROPERTY(QList<kelvra::kit::PickerOption> appOptions READ appOptions NOTIFY appOptionsChanged)
  Q_PROPERTY(bool showsAppPicker READ showsAppPicker NOTIFY appOptionsChanged)
  Q_PROPERTY(QString selectedBundleID READ selectedBundleID NOTIFY appOptionsChanged)
  Q_PROPERTY(QList<kelvra::ScreenPickerOption> screenOptions READ screenOptions NOTIFY resultChanged)
  Q_PROPERTY(bool showsScreenPicker READ showsScreenPicker NOTIFY resultChanged)
  Q_PROPERTY(int selectedScreenID READ selectedScreenID NOTIFY sceneChanged)
  // The selected screen's HeatmapScene for the canvas.
  Q_PROPERTY(QVariant scene READ scene NOTIFY sceneChanged)

 public:
  static constexpr int kClickLimit = 5000;

  explicit CursorHeatmapModel(QObject* parent = nullptr);

  bool hasResult() const { return m_hasResult; }
  bool isEmpty() const { return m_hasResult && !m_hasBins; }
  QList<kit::PickerOption> appOptions() const;
  bool showsAppPicker() const { return !m_bundleIDs.empty() || !m_selectedBundleID.isEmpty(); }
  QString selectedBundleID() const { return m_selectedBundleID; }
  QList<ScreenPickerOption> screenOptions() const;
  bool showsScreenPicker() const { return m_screens.size() >= 2; }
  int selectedScreenID() const { return m_selectedScreenID; }
  QVariant scene() const;

  const std::vector<int>& availableScreens() const { return m_screens; }
  const std::vector<std::string>& availableBundleIDs() const { return m_bundleIDs; }
  std::shared_ptr<const HeatmapScene> selectedScene() const;

  // "" for all apps. Reloads.
  Q_INVOKABLE void pickApp(const QString& bundleID);
  // Redraws only.
  Q_INVOKABLE void pickScreen(int screenID);

  // The last "."-piece of an app ID, or the ID unchanged.
  static QString bundleDisplayName(const QString& bundleID);

 Q_SIGNALS:
  void resultChanged();
  void appOptionsChanged();
  void sceneChanged();

 protected:
  void load() override;

 private:
  struct Result {
    std::vector<int> screens;
    std::vector<std::string> apps;
    std::map<int, std::shared_ptr<const HeatmapScene>> scenes;
    bool hasBins = false;
  };
  void apply(Result result);

  bool m_hasResult = false;
  bool m_hasBins = false;
  std::vector<int> m_screens;
  std::vector<std::string> m_bundleIDs;
  std::map<int, std::shared_ptr<const HeatmapScene>> m_scenes;
  QString m_selectedBundleID;
  int m_selectedScreenID = 0;
};

}  // namespace kelvra
