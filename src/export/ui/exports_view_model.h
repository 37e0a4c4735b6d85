#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "base/clock.h"
#include "export/settings/export_settings.h"
#include "export/ui/export_automation_pane.h"
#include "export/ui/export_configure_pane.h"
#include "export/ui/export_destination_pane.h"
#include "export/ui/export_filter_choice.h"
#include "export/ui/export_filters_pane.h"
#include "export/ui/export_form.h"
#include "export/ui/export_form_state.h"
#include "export/ui/export_option_list_model.h"
#include "export/ui/export_preview_model.h"
#include "export/ui/export_run_controller.h"
#include "export/ui/export_run_pane.h"
#include "export/ui/export_screen_services.h"
#include "store/local_calendar.h"
#include "ui/kit/controls/date_time_locale.h"
#include "ui/screen/screen_context.h"

namespace kelvra {

// The export workspace: the state of one visit of the export screen, filled
// from the saved export settings, the schedule and the keyring each time the
// screen appears, plus the shared run. QML lays it out; every decision is
// here or in one of its panes.
//
// The workspace holds the context, the services, the one form state the
// panes share (ExportFormState), the screen-level state (the sidebar, the
// range, the notice row, Preview and Export) and hands each pane what it
// needs: Configure, Filters, Destination, Automation and Run are objects of
// their own, as is the preview sheet. A pane that changes shared state says
// so through formDidChange, filtersDidChange or destinationDidChange, and the
// panes that show that state follow.
//
// Saves happen on user edits only (format, sections, range, committed file
// names, folder, presets), never on the assignments of creation or
// hydration; every save that fails shows in the notice row. Loads, previews,
// runs and keyring calls go to workers; results that come back after a newer
// request, or after the screen is gone, are dropped. Main thread.
class ExportsViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(kelvra::ScreenContext* context READ context WRITE setContext NOTIFY contextChanged)
  Q_PROPERTY(kelvra::ExportRunController* run READ run NOTIFY contextChanged)
  Q_PROPERTY(bool isReady READ isReady NOTIFY contextChanged)
  // A failed save: "Export settings could not be saved: <reason>"; empty: none.
  Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeChanged)

  // The panes and the preview sheet.
  Q_PROPERTY(kelvra::ExportConfigurePane* configure READ configure CONSTANT)
  Q_PROPERTY(kelvra::ExportFiltersPane* filters READ filters CONSTANT)
  Q_PROPERTY(kelvra::ExportDestinationPane* destination READ destination CONSTANT)
  Q_PROPERTY(kelvra::ExportAutomationPane* automation READ automation CONSTANT)
  // `run` is the shared run controller; this is the pane that shows it.
  Q_PROPERTY(kelvra::ExportRunPane* runPane READ runPane CONSTANT)
  Q_PROPERTY(kelvra::ExportPreviewModel* preview READ preview CONSTANT)

  // Sidebar.
  Q_PROPERTY(
      QString exportSearchText READ exportSearchText WRITE setExportSearchText NOTIFY paneChanged)
  Q_PROPERTY(kelvra::ExportOptionListModel* paneRows READ paneRows CONSTANT)
  Q_PROPERTY(QString selectedExportPane READ selectedExportPane WRITE setSelectedExportPane NOTIFY
                 paneChanged)
  Q_PROPERTY(QString selectedPaneTitle READ selectedPaneTitle NOTIFY paneChanged)
  Q_PROPERTY(QString selectedPaneSubtitle READ selectedPaneSubtitle NOTIFY paneChanged)
  Q_PROPERTY(QString selectedPaneSymbol READ selectedPaneSymbol NOTIFY paneChanged)
  Q_PROPERTY(QString modeTitle READ modeTitle NOTIFY formChanged)
  Q_PROPERTY(QString modeSymbol READ modeSymbol NOTIFY formChanged)
  Q_PROPERTY(QString formatsSummary READ formatsSummary NOTIFY formChanged)
  Q_PROPERTY(QString formatsSymbol READ formatsSymbol NOTIFY formChanged)
  Q_PROPERTY(QString formatsList READ formatsList NOTIFY formChanged)
  Q_PROPERTY(int sectionCount READ sectionCount NOTIFY formChanged)
  Q_PROPERTY(QString sectionCountText READ sectionCountText NOTIFY formChanged)
  Q_PROPERTY(QString exportButtonTitle READ exportButtonTitle NOTIFY formChanged)
  Q_PROPERTY(bool canPreview READ canPreview NOTIFY actionsChanged)
  Q_PROPERTY(bool canExport READ canExport NOTIFY actionsChanged)

  // Date range.
  Q_PROPERTY(QString dateRangeSummary READ dateRangeSummary NOTIFY rangeChanged)
  Q_PROPERTY(bool hasCustomDateRange READ hasCustomDateRange NOTIFY rangeChanged)
  Q_PROPERTY(bool showDatePicker READ showDatePicker WRITE setShowDatePicker NOTIFY rangeChanged)
  Q_PROPERTY(QString rangeStartDay READ rangeStartDay NOTIFY rangeChanged)
  Q_PROPERTY(QString rangeEndDay READ rangeEndDay NOTIFY rangeChanged)

 public:
  explicit ExportsViewModel(QObject* parent = nullptr);
  ~ExportsViewModel() override;

  ScreenContext* context() const { return m_context; }
  // Once: the screen's context. Builds the state from the saved settings and
  // runs the screen task (hydration, then the data load).
  void setContext(ScreenContext* context);
  ExportRunController* run() const { return m_run; }
  bool isReady() const { return m_context != nullptr; }
  QString noticeText() const { return m_noticeText; }
  Q_INVOKABLE void dismissNotice();

  ExportConfigurePane* configure() { return &m_configure; }
  ExportFiltersPane* filters() { return &m_filters; }
  ExportDestinationPane* destination() { return &m_destination; }
  ExportAutomationPane* automation() { return &m_automation; }
  ExportRunPane* runPane() { return &m_runPane; }
  ExportPreviewModel* preview() { return &m_preview; }

  // Every symbol name this view model and its panes hand to their views.
  static QStringList symbolNames();

  // Sidebar and actions.
  QString exportSearchText() const { return m_exportSearchText; }
  void setExportSearchText(const QString& text);
  ExportOptionListModel* paneRows() { return &m_paneRows; }
  QString selectedExportPane() const;
  void setSelectedExportPane(const QString& raw);
  QString selectedPaneTitle() const;
  QString selectedPaneSubtitle() const;
  QString selectedPaneSymbol() const;
  QString modeTitle() const;
  QString modeSymbol() const;
  QString formatsSummary() const;
  QString formatsSymbol() const;
  QString formatsList() const;
  int sectionCount() const { return static_cast<int>(m_form.sectionSelection.sections.size()); }
  QString sectionCountText() const;
  QString exportButtonTitle() const;
  bool canPreview() const;
  bool canExport() const;
  // Preview: selects the Run pane, opens the sheet and builds the preview.
  Q_INVOKABLE void startPreview();
  // Export: selects the Run pane and starts the run.
  Q_INVOKABLE void startExport();
  Q_INVOKABLE void cancelExport();

  // Date range.
  QString dateRangeSummary() const;
  bool hasCustomDateRange() const { return m_form.customStartDate || m_form.customEndDate; }
  bool showDatePicker() const { return m_showDatePicker; }
  void setShowDatePicker(bool shown);
  QString rangeStartDay() const;
  QString rangeEndDay() const;
  // Copies the global range into the custom one and opens the picker.
  Q_INVOKABLE void beginDateRangeEditing();
  Q_INVOKABLE void setRangeStartDay(const QString& dayKey);
  Q_INVOKABLE void setRangeEndDay(const QString& dayKey);
  Q_INVOKABLE void applyQuickSelect(const QString& raw);
  Q_INVOKABLE void resetDateRange();

  // The shared form, as the tests and the panes read it.
  const ExportFormState& form() const { return m_form; }
  const ExportFormatSelection& formats() const { return m_form.formats; }
  const ExportSectionSelection& sectionSelection() const { return m_form.sectionSelection; }
  ExportMode mode() const { return m_form.mode; }
  std::optional<Date> customStartDate() const { return m_form.customStartDate; }
  std::optional<Date> customEndDate() const { return m_form.customEndDate; }

  // The global filter with the export's dates; the Filters pane's choices are
  // added on the worker (finishExportSnapshot).
  FilterSnapshot exportSnapshotBase() const;
  ExportFilterChoice filterChoice() const;
  CombinedExportRequest combinedExportRequest() const;

  // What the panes share through the workspace.
  ExportFormState& form() { return m_form; }
  const ExportScreenServices& services() const { return m_services; }
  ExportSettings loadSettings() const;
  // Saves; a failure goes to the notice row. Answers whether it was written.
  bool saveSettings(const ExportSettings& settings);
  void showNotice(const QString& text);
  void requestSnapshotWrite(double delaySeconds);
  const Clock& clock() const;
  Date now() const { return clock().now(); }
  const kit::DateTimeLocale& locale() const { return m_locale; }
  // The mode, formats or sections changed.
  void formDidChange();
  // The preset, apps or categories changed.
  void filtersDidChange();
  // The delivery kind or the folder changed.
  void destinationDidChange();

 Q_SIGNALS:
  void contextChanged();
  void noticeChanged();
  void paneChanged();
  void formChanged();
  void actionsChanged();
  void rangeChanged();
  // The filter choice changed (filtersDidChange).
  void filterChoiceChanged();
  // The delivery kind or the folder changed (destinationDidChange).
  void destinationChanged();

 private:
  void initializeFromSettings();
  void prepareScreen();
  Date rangeStart() const;
  Date rangeEnd() const;
  void updatePaneRows();

  QPointer<ScreenContext> m_context;
  ExportScreenServices m_services;
  QPointer<ExportRunController> m_run;
  LocalCalendar m_calendar;
  kit::DateTimeLocale m_locale;
  QString m_noticeText;

  ExportFormState m_form;
  ExportPane m_selectedExportPane = ExportPane::configure;
  QString m_exportSearchText;
  bool m_showDatePicker = false;
  ExportOptionListModel m_paneRows;

  // Last: they refer to the state above.
  ExportConfigurePane m_configure{*this};
  ExportFiltersPane m_filters{*this};
  ExportDestinationPane m_destination{*this};
  ExportAutomationPane m_automation{*this};
  ExportRunPane m_runPane{*this};
  ExportPreviewModel m_preview{*this};
};

}  // namespace kelvra
