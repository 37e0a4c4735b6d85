#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

#include "export/settings/export_filter_preset.h"
#include "export/ui/export_option_list_model.h"

namespace kelvra {

class PresetEditorModel;

// The app picker of the preset editor: a search over the offered apps that
// ticks apps in the editor's working copy at once. Short names, their
// lower-cased forms and the display order are made once per opening, so a
// keystroke only filters. Main thread.
class AppPickerModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The preset editor opens its app picker.")
  Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
  Q_PROPERTY(kelvra::ExportOptionListModel* rows READ rows CONSTANT)
  Q_PROPERTY(QString countText READ countText NOTIFY selectionChanged)

 public:
  using ShortName = std::function<QString(const QString& rawName)>;
  AppPickerModel(PresetEditorModel* editor, const QStringList& availableApps,
                 const ShortName& shortName);

  QString searchText() const { return m_searchText; }
  void setSearchText(const QString& text);
  ExportOptionListModel* rows() { return &m_rows; }
  QString countText() const;
  // The apps listed for the search, in display order.
  QStringList filteredApps() const;

  Q_INVOKABLE void toggle(const QString& app);
  // Exactly the listed apps; a search leaves the others unselected.
  Q_INVOKABLE void selectAll();
  // Every app, hidden ones included.
  Q_INVOKABLE void clearAll();
  Q_INVOKABLE void done();

 Q_SIGNALS:
  void searchTextChanged();
  void selectionChanged();

 private:
  struct Entry {
    QString raw;
    QString shown;
    QString rawLower;
    QString shownLower;
  };
  void update();

  PresetEditorModel* m_editor;
  std::vector<Entry> m_entries;  // display order
  QString m_searchText;
  ExportOptionListModel m_rows;
};

// The custom time-range sheet: a copy of one range, handed back on Save.
class TimeRangeEditorModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The preset editor opens its time-range sheet.")
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY rangeChanged)
  Q_PROPERTY(int startHour READ startHour WRITE setStartHour NOTIFY rangeChanged)
  Q_PROPERTY(int endHour READ endHour WRITE setEndHour NOTIFY rangeChanged)
  Q_PROPERTY(QVariantList hourCells READ hourCells NOTIFY rangeChanged)
  Q_PROPERTY(QString summary READ summary NOTIFY rangeChanged)
  // [{value, title}] of the 24 hours: "12 AM" … "11 PM".
  Q_PROPERTY(QVariantList hourOptions READ hourOptions CONSTANT)

 public:
  TimeRangeEditorModel(PresetEditorModel* editor, TimeRangeConfig range);

  QString name() const { return QString::fromStdString(m_range.name); }
  void setName(const QString& name);
  int startHour() const { return m_range.startHour; }
  void setStartHour(int hour);
  int endHour() const { return m_range.endHour; }
  void setEndHour(int hour);
  QVariantList hourCells() const;
  QString summary() const { return QString::fromStdString(m_range.displayName()); }
  static QVariantList hourOptions();
  const TimeRangeConfig& range() const { return m_range; }

  // Start ≤ h < end, or past midnight when the end is below the start; equal
  // ends light nothing.
  static bool hourIsInRange(int hour, int start, int end);

  Q_INVOKABLE void save();
  Q_INVOKABLE void cancel();

 Q_SIGNALS:
  void rangeChanged();

 private:
  PresetEditorModel* m_editor;
  TimeRangeConfig m_range;
};

// The filter-preset editor: a working copy of one preset that every control
// edits at once; Save hands it back, Cancel drops it. Main thread.
class PresetEditorModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The export screen opens the preset editor.")
  Q_PROPERTY(QString title READ title NOTIFY presetChanged)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY presetChanged)
  Q_PROPERTY(
      QString descriptionText READ descriptionText WRITE setDescriptionText NOTIFY presetChanged)
  Q_PROPERTY(QString appFilterMode READ appFilterMode WRITE setAppFilterMode NOTIFY presetChanged)
  Q_PROPERTY(QString modeDescription READ modeDescription NOTIFY presetChanged)
  Q_PROPERTY(kelvra::ExportOptionListModel* appChips READ appChips CONSTANT)
  Q_PROPERTY(bool hasApps READ hasApps NOTIFY presetChanged)
  Q_PROPERTY(kelvra::ExportOptionListModel* timeRanges READ timeRanges CONSTANT)
  Q_PROPERTY(bool hasTimeRanges READ hasTimeRanges NOTIFY presetChanged)
  Q_PROPERTY(QVariantList weekdayStates READ weekdayStates NOTIFY presetChanged)
  // {hours, minutes, listed, text} of each bound.
  Q_PROPERTY(QVariantMap minimumDuration READ minimumDuration NOTIFY presetChanged)
  Q_PROPERTY(QVariantMap maximumDuration READ maximumDuration NOTIFY presetChanged)
  Q_PROPERTY(bool hasDurationBound READ hasDurationBound NOTIFY presetChanged)
  Q_PROPERTY(bool hasAnyFilter READ hasAnyFilter NOTIFY presetChanged)
  Q_PROPERTY(QString summary READ summary NOTIFY presetChanged)
  Q_PROPERTY(bool canSave READ canSave NOTIFY presetChanged)
  // Why Save is off, when it is for a reason the user may not see.
  Q_PROPERTY(QString saveHint READ saveHint NOTIFY presetChanged)
  Q_PROPERTY(kelvra::AppPickerModel* appPicker READ appPicker NOTIFY appPickerChanged)
  Q_PROPERTY(kelvra::TimeRangeEditorModel* rangeEditor READ rangeEditor NOTIFY rangeEditorChanged)

 public:
  PresetEditorModel(ExportFilterPreset preset, QStringList availableApps,
                    AppPickerModel::ShortName shortName, QObject* parent = nullptr);
  ~PresetEditorModel() override;

  const ExportFilterPreset& preset() const { return m_preset; }

  QString title() const;
  QString name() const { return QString::fromStdString(m_preset.name); }
  void setName(const QString& name);
  QString descriptionText() const {
    return QString::fromStdString(m_preset.description.value_or(""));
  }
  // An emptied description stores none; nothing is trimmed.
  void setDescriptionText(const QString& text);
  QString appFilterMode() const { return QString::fromStdString(rawValue(m_preset.appFilterMode)); }
  void setAppFilterMode(const QString& raw);
  QString modeDescription() const {
    return QString::fromStdString(description(m_preset.appFilterMode));
  }
  ExportOptionListModel* appChips() { return &m_appChips; }
  bool hasApps() const { return !m_preset.selectedApps.empty(); }
  ExportOptionListModel* timeRanges() { return &m_timeRanges; }
  bool hasTimeRanges() const { return !m_preset.timeRanges.empty(); }
  QVariantList weekdayStates() const;
  QVariantMap minimumDuration() const;
  QVariantMap maximumDuration() const;
  bool hasDurationBound() const {
    return m_preset.minDurationSeconds || m_preset.maxDurationSeconds;
  }
  bool hasAnyFilter() const;
  QString summary() const { return QString::fromStdString(m_preset.summary()); }
  bool canSave() const;
  QString saveHint() const;
  AppPickerModel* appPicker() const { return m_appPicker.get(); }
  TimeRangeEditorModel* rangeEditor() const { return m_rangeEditor.get(); }

  void setSelectedApps(std::set<std::string> apps);
  const QStringList& availableApps() const { return m_availableApps; }

  Q_INVOKABLE void clearApps();
  Q_INVOKABLE void removeApp(const QString& app);
  Q_INVOKABLE void openAppPicker();
  Q_INVOKABLE void closeAppPicker();
  // 0 Work Hours, 1 Early Morning, 2 Evening, 3 Late Night. A range with the
  // same hours is refused; a copy gets an id of its own.
  Q_INVOKABLE void addQuickRange(int index);
  // A new 9-to-17 range in the time-range sheet.
  Q_INVOKABLE void beginCustomRange();
  Q_INVOKABLE void editRange(const QString& id);
  Q_INVOKABLE void removeRange(const QString& id);
  void saveEditedRange(const TimeRangeConfig& range);
  void cancelRangeEditing();
  Q_INVOKABLE void toggleDay(int day);
  // "all", "weekdays" or "weekends".
  Q_INVOKABLE void selectDays(const QString& set);
  // Quick duration buttons: "30+", "<5", "5-30", "clear".
  Q_INVOKABLE void applyQuickDuration(const QString& choice);
  // The pickers write only on user input; 0h 0m removes the bound.
  Q_INVOKABLE void setMinimumDuration(int hours, int minutes);
  Q_INVOKABLE void setMaximumDuration(int hours, int minutes);
  Q_INVOKABLE void save();
  Q_INVOKABLE void cancel();

 Q_SIGNALS:
  void presetChanged();
  void appPickerChanged();
  void rangeEditorChanged();
  void saveRequested();
  void cancelRequested();

 private:
  void changed();
  QVariantMap durationMap(std::optional<double> seconds) const;

  ExportFilterPreset m_preset;
  QStringList m_availableApps;
  AppPickerModel::ShortName m_shortName;
  ExportOptionListModel m_appChips;
  ExportOptionListModel m_timeRanges;
  std::unique_ptr<AppPickerModel> m_appPicker;
  std::unique_ptr<TimeRangeEditorModel> m_rangeEditor;
};

}  // namespace kelvra
