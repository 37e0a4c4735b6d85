#include "dashboards/ui/kelvra_review_view_model.h"

#include <QVariantMap>
#include <stdexcept>

#include "dashboards/ui/dashboard_figures.h"
#include "ui/kit/text/kit.h"

namespace kelvra {
namespace {

constexpr int kTopAppsLimit = 30;
constexpr int kTopCategoriesLimit = 20;
constexpr int kDailyTopN = 5;
constexpr std::size_t kTopItems = 6;

}  // namespace

KelvraReviewViewModel::KelvraReviewViewModel(QObject* parent) : DashboardViewModel(parent) {
  connect(this, &DashboardViewModel::displayNamesChanged, this,
          &KelvraReviewViewModel::itemsChanged);
}

KelvraReviewViewModel::~KelvraReviewViewModel() = default;

bool KelvraReviewViewModel::isLoading() const {
  return !m_load || m_load->isLoading();
}

void KelvraReviewViewModel::load() {
  if (!m_load) {
    m_load = new ScreenLoadRunner(context(), NavigationDestination::review,
                                  "KelvraReviewView.loadData", this);
    connect(m_load, &ScreenLoadRunner::isLoadingChanged, this,
            &KelvraReviewViewModel::loadingChanged);
    // "review:breakdown" (a screenshot) opens the table.
    if (context()->initialPage() == QLatin1String("breakdown") && !m_isDetailTableExpanded)
      toggleDetailTable();
  }
  const FilterSnapshot snapshot = context()->filter()->snapshot();
  m_load->request(
      "",
      [snapshot](const ScreenEnvironment& environment) {
        if (!environment.dataService) throw std::runtime_error("No screen-time data service.");
        return makeReviewContent(environment.dataService->fetchReviewData(
            snapshot, kTopAppsLimit, kTopCategoriesLimit, kDailyTopN));
      },
      [this](LoadResult<ReviewContent> result) { apply(result); });
  Q_EMIT loadingChanged();
}

void KelvraReviewViewModel::apply(LoadResult<ReviewContent>& result) {
  m_hasLoadedOnce = true;
  if (!result.ok()) {
    // The header keeps the last total; the panels hide behind the error.
    setLoadError(result.error());
    return;
  }
  m_content = std::move(result.value());
  m_hasSummary = true;
  clearLoadError();
  prefetchIcons(m_content.appNames, kTopAppsLimit, 16);
  showGrouping();
  Q_EMIT contentChanged();
}

QString KelvraReviewViewModel::periodTotalText() const {
  const double total = m_content.periodSummary.totalSeconds;
  return m_hasSummary && total > 0 ? durationText(total) : QString();
}

QString KelvraReviewViewModel::groupByTitle(const QString& groupBy) {
  return groupBy == QLatin1String("category") ? QStringLiteral("Categories")
                                              : QStringLiteral("Apps");
}

void KelvraReviewViewModel::setGroupBy(const QString& groupBy) {
  if (groupBy == m_groupBy || !groupByOptions().contains(groupBy)) return;
  m_groupBy = groupBy;
  showGrouping();
  Q_EMIT groupByChanged();
}

void KelvraReviewViewModel::showGrouping() {
  m_breakdownRows.setRows(m_groupBy == QLatin1String("category") ? m_content.categoryRows
                                                                 : m_content.appRows);
  Q_EMIT itemsChanged();
}

const std::vector<NamedSeconds>& KelvraReviewViewModel::items() const {
  return m_groupBy == QLatin1String("category") ? m_content.categories : m_content.apps;
}

QString KelvraReviewViewModel::distributionSubtitle() const {
  return QStringLiteral("Share by ") + groupByTitle(m_groupBy).toLower();
}

QVariantList KelvraReviewViewModel::distributionSlices() const {
  const Distribution distribution = splitDistribution(items(), kTopItems);
  double ringTotal = 0;
  for (const DonutSlice& slice : donutSlices(distribution)) ringTotal += slice.value;
  QVariantList slices;
  const auto entry = [&](const QString& id, const QString& colorName, const QString& label,
                         double seconds) {
    const QString time = durationText(seconds);
    QString share;
    if (ringTotal > 0 && seconds > 0) {
      share = QStringLiteral(" \u00B7 ") + QString::number(seconds / ringTotal * 100, 'f', 0) +
              QStringLiteral("%");
    }
    slices.append(QVariantMap{{QStringLiteral("id"), id},
                              {QStringLiteral("value"), seconds},
                              {QStringLiteral("colorName"), colorName},
                              {QStringLiteral("label"), label},
                              {QStringLiteral("valueLabel"), time},
                              {QStringLiteral("tooltipTitle"), label},
                              {QStringLiteral("tooltipValue"), QString(time + share)}});
  };
  // Category names go through the name rule too; names without "." stay.
  for (const NamedSeconds& item : distribution.items) {
    const QString name = QString::fromStdString(item.name);
    entry(name, name, shownName(name), item.seconds);
  }
  if (distribution.otherSeconds > 0) {
    entry(QStringLiteral("__other"), QStringLiteral("Other"), QStringLiteral("Other"),
          distribution.otherSeconds);
  }
  return slices;
}

QString KelvraReviewViewModel::topItemsTitle() const {
  return kit::Kit::numberedSectionTitle(3, QStringLiteral("Top ") + groupByTitle(m_groupBy));
}

QList<double> KelvraReviewViewModel::topItemHours() const {
  QList<double> hours;
  for (std::size_t i = 0; i < items().size() && i < kTopItems; ++i)
    hours.append(items()[i].seconds / 3600);
  return hours;
}

QStringList KelvraReviewViewModel::topItemNames() const {
  const bool apps = m_groupBy != QLatin1String("category");
  QStringList names;
  for (std::size_t i = 0; i < items().size() && i < kTopItems; ++i) {
    const QString name = QString::fromStdString(items()[i].name);
    names.append(apps ? shownName(name) : name);
  }
  return names;
}

QStringList KelvraReviewViewModel::topItemColorNames() const {
  QStringList names;
  for (std::size_t i = 0; i < items().size() && i < kTopItems; ++i)
    names.append(QString::fromStdString(items()[i].name));
  return names;
}

QStringList KelvraReviewViewModel::topItemValueTexts() const {
  QStringList texts;
  for (std::size_t i = 0; i < items().size() && i < kTopItems; ++i)
    texts.append(durationText(items()[i].seconds));
  return texts;
}

QString KelvraReviewViewModel::breakdownCountText() const {
  return m_groupBy == QLatin1String("category")
             ? QString::fromStdString(countLabel(m_content.categories.size(), "categories"))
             : QString::fromStdString(countLabel(m_content.apps.size(), "apps"));
}

void KelvraReviewViewModel::toggleDetailTable() {
  m_isDetailTableExpanded = !m_isDetailTableExpanded;
  Q_EMIT detailTableExpandedChanged();
}

}  // namespace kelvra
