#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <optional>

#include "export/settings/export_schedule.h"
#include "export/ui/export_form.h"

namespace kelvra {

class ExportsViewModel;
struct ExportDeliveryDestination;

// The Automation pane: the live auto-export switch and the one daily
// schedule (save, run now, switch, remove, its last run). Holds the
// automation settings as hydrated, so only a user edit saves them.
class ExportAutomationPane : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The export workspace owns its panes.")
  Q_PROPERTY(bool hasSchedule READ hasSchedule NOTIFY automationChanged)
  Q_PROPERTY(bool scheduleEnabled READ scheduleEnabled NOTIFY automationChanged)
  Q_PROPERTY(QString scheduleButtonTitle READ scheduleButtonTitle NOTIFY automationChanged)
  Q_PROPERTY(QString automationNote READ automationNote NOTIFY automationChanged)
  Q_PROPERTY(bool liveAutoExportEnabled READ isFormattedAutoExportEnabled NOTIFY automationChanged)
  Q_PROPERTY(QString liveAutoExportStateText READ liveAutoExportStateText NOTIFY automationChanged)
  Q_PROPERTY(
      QString liveAutoExportStatusLine READ liveAutoExportStatusLine NOTIFY automationChanged)
  Q_PROPERTY(bool showRawInputWarning READ showRawInputWarning NOTIFY automationChanged)
  Q_PROPERTY(int scheduleHourValue READ scheduleHour NOTIFY automationChanged)
  Q_PROPERTY(int scheduleMinuteValue READ scheduleMinute NOTIFY automationChanged)
  Q_PROPERTY(QString scheduleRangeValue READ scheduleRangeValue NOTIFY automationChanged)
  Q_PROPERTY(QVariantList scheduleRangeOptions READ scheduleRangeOptions CONSTANT)
  Q_PROPERTY(QString scheduleDescriptionLine READ scheduleDescriptionLine NOTIFY automationChanged)
  Q_PROPERTY(bool hasLastRun READ hasLastRun NOTIFY automationChanged)
  Q_PROPERTY(bool lastRunSucceeded READ lastRunSucceeded NOTIFY automationChanged)
  Q_PROPERTY(QString lastRunText READ lastRunText NOTIFY automationChanged)
  Q_PROPERTY(bool isRunningScheduleNow READ isRunningScheduleNow NOTIFY automationChanged)

 public:
  explicit ExportAutomationPane(ExportsViewModel& workspace);
  ~ExportAutomationPane() override;

  // Once, from the workspace's context: follows the schedule and its runner.
  void start();
  // Once per visit: the schedule first, then the auto-export settings, into
  // the form without saving.
  void hydrate();

  bool hasSchedule() const;
  bool scheduleEnabled() const;
  QString scheduleButtonTitle() const;
  QString automationNote() const;
  QString liveAutoExportStateText() const;
  QString liveAutoExportStatusLine() const;
  bool showRawInputWarning() const;
  QString scheduleRangeValue() const;
  static QVariantList scheduleRangeOptions();
  QString scheduleDescriptionLine() const;
  bool hasLastRun() const;
  bool lastRunSucceeded() const;
  QString lastRunText() const;
  bool isRunningScheduleNow() const;
  // The switch saves at once and snaps back when its save fails.
  Q_INVOKABLE void setLiveAutoExportEnabled(bool enabled);
  Q_INVOKABLE void setScheduleEnabled(bool enabled);
  // Only shapes the next saved schedule; saves nothing.
  Q_INVOKABLE void setScheduleTime(int hour, int minute);
  Q_INVOKABLE void setScheduleRangeRaw(const QString& raw);
  Q_INVOKABLE void saveSchedule();
  Q_INVOKABLE void runScheduleNow();
  Q_INVOKABLE void removeSchedule();

  ExportAutomationFormState automationFormState() const;
  const std::optional<ExportAutomationFormState>& hydratedAutomationState() const {
    return m_hydratedAutomationState;
  }
  bool isFormattedAutoExportEnabled() const;
  int scheduleHour() const;
  int scheduleMinute() const;
  RelativeDateRange scheduleRange() const;
  void setScheduleRange(RelativeDateRange range);

  // Saves the automation settings when the form or the switch calls for it
  // (decideAutomationSave); asks for a snapshot write after 1 s when on.
  // Answers whether the settings were written (or did not need to be).
  bool persistAutomationSettings(bool force, bool enableLiveAutoExport,
                                 std::optional<bool> liveAutoExportEnabled);

 Q_SIGNALS:
  void automationChanged();

 private:
  void applyAutomationFormState(const ExportAutomationFormState& state);
  void continueSchedule(const ExportDeliveryDestination& destination);

  ExportsViewModel& m_workspace;
  std::optional<ExportAutomationFormState> m_hydratedAutomationState;
};

}  // namespace kelvra
