#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "export/ui/export_option_list_model.h"
#include "ui/screen/screen_filter.h"

namespace kelvra {

// The advanced time filters of the window's filter: time-of-day ranges,
// weekdays and session-length bounds, written straight into the filter by
// each control; the panel keeps nothing of its own. Main thread.
class AdvancedTimeFiltersModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(kelvra::ScreenFilter* filter READ filter WRITE setFilter NOTIFY filterChanged)
  Q_PROPERTY(bool hasAdvancedTimeFilters READ hasAdvancedTimeFilters NOTIFY changed)
  // One row per range, in order: key = index, title = start hour, subtitle = end hour.
  Q_PROPERTY(kelvra::ExportOptionListModel* ranges READ ranges CONSTANT)
  Q_PROPERTY(bool hasRanges READ hasRanges NOTIFY changed)
  // Seven entries, Sunday first: {label, state} with state "selected", "all" or "off".
  Q_PROPERTY(QVariantList days READ days NOTIFY changed)
  Q_PROPERTY(bool hasWeekdayFilter READ hasWeekdayFilter NOTIFY changed)
  Q_PROPERTY(bool isWeekdaysOnly READ isWeekdaysOnly NOTIFY changed)
  Q_PROPERTY(bool isWeekendOnly READ isWeekendOnly NOTIFY changed)
  // [{label, seconds (or -1 for none), active}] of each row.
  Q_PROPERTY(QVariantList minimumChoices READ minimumChoices NOTIFY changed)
  Q_PROPERTY(QVariantList maximumChoices READ maximumChoices NOTIFY changed)
  Q_PROPERTY(QString durationSummary READ durationSummary NOTIFY changed)
  // [{value, title}] of the 24 hours.
  Q_PROPERTY(QVariantList hourOptions READ hourOptions CONSTANT)

 public:
  explicit AdvancedTimeFiltersModel(QObject* parent = nullptr);

  ScreenFilter* filter() const { return m_filter; }
  void setFilter(ScreenFilter* filter);
  bool hasAdvancedTimeFilters() const { return m_filter && m_filter->hasAdvancedTimeFilters(); }
  ExportOptionListModel* ranges() { return &m_ranges; }
  bool hasRanges() const { return m_filter && !m_filter->timeOfDayRanges().empty(); }
  QVariantList days() const;
  bool hasWeekdayFilter() const { return m_filter && !m_filter->weekdayFilter().empty(); }
  bool isWeekdaysOnly() const;
  bool isWeekendOnly() const;
  QVariantList minimumChoices() const;
  QVariantList maximumChoices() const;
  QString durationSummary() const;
  static QVariantList hourOptions();

  // A 9-to-17 range at the end; duplicates are allowed.
  Q_INVOKABLE void addRange();
  // A new range (new id) in place of the row, keeping its other hour.
  Q_INVOKABLE void setRangeStart(int index, int hour);
  Q_INVOKABLE void setRangeEnd(int index, int hour);
  Q_INVOKABLE void removeRange(int index);
  // "morning", "work", "evening" or "night": replaces every range.
  Q_INVOKABLE void applyQuickRange(const QString& name);
  // Pressing a day while every day counts narrows to that day alone.
  Q_INVOKABLE void toggleDay(int day);
  Q_INVOKABLE void allDays();
  // "weekdays" or "weekend".
  Q_INVOKABLE void applyWeekdaySet(const QString& name);
  // A row's entry by its seconds; -1 removes the bound.
  Q_INVOKABLE void setMinimum(double seconds);
  Q_INVOKABLE void setMaximum(double seconds);
  Q_INVOKABLE void clearAll();

 Q_SIGNALS:
  void filterChanged();
  void changed();

 private:
  void update();
  QVariantList choices(const std::vector<std::pair<QString, double>>& table,
                       std::optional<double> bound) const;

  QPointer<ScreenFilter> m_filter;
  ExportOptionListModel m_ranges;
};

}  // namespace kelvra
