#include "categories/ui/kelvra_rules_view_model.h"

#include <QVariantMap>

#include <algorithm>
#include <stdexcept>

#include "ui/kit/text/kit.h"

namespace kelvra {
namespace {

constexpr int kPrefetchLimit = 60;
constexpr int kIconSize = 16;

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

RulesContent makeRulesContent(std::vector<AppUsageSummary> topApps, std::vector<AppCategoryMapping> mappings) {
  RulesContent content;
  content.lookup = categories::makeCategoryLookup(mappings);
  content.categoryRows = categories::categoryCountRows(mappings);
  content.coverage = categories::coverage(topApps, content.lookup);
  content.unmappedCount = content.coverage.total - content.coverage.mapped;
  for (const AppUsageSummary& app : topApps) content.appNames.append(qs(app.appName));
  content.topApps = std::move(topApps);
  content.mappings = std::move(mappings);
  return content;
}

KelvraRulesViewModel::KelvraRulesViewModel(QObject* parent) : DashboardViewModel(parent) {
  m_content = makeRulesContent({}, {});
}

KelvraRulesViewModel::~KelvraRulesViewModel() = default;

bool KelvraRulesViewModel::isLoading() const { return !m_load || m_load->isLoading(); }

void KelvraRulesViewModel::load() {
  if (!m_load) {
    m_load = new ScreenLoadRunner(context(), NavigationDestination::rules, "KelvraRulesView.loadData", this);
    connect(m_load, &ScreenLoadRunner::isLoadingChanged, this, &KelvraRulesViewModel::loadingChanged);
  }
  const FilterSnapshot snapshot = context()->filter()->snapshot();
  m_load->request(
      "",
      [snapshot](const ScreenEnvironment& environment) {
        if (!environment.dataService) throw std::runtime_error("No screen-time data service.");
        auto lists = categories::fetchAppsAndMappings(*environment.dataService, snapshot);
        return makeRulesContent(std::move(lists.topApps), std::move(lists.mappings));
      },
      [this](LoadResult<RulesContent> result) { apply(result); });
  Q_EMIT loadingChanged();
}

void KelvraRulesViewModel::apply(LoadResult<RulesContent>& result) {
  m_hasLoadedOnce = true;
  if (!result.ok()) {
    // The last good lists stay for the next load; the error view covers them.
    setLoadError(result.error());
    return;
  }
  m_content = std::move(result.value());
  clearLoadError();
  prefetchIcons(m_content.appNames, kPrefetchLimit, kIconSize);
  rebuildRows();
  Q_EMIT contentChanged();
  Q_EMIT selectionChanged();
}

void KelvraRulesViewModel::rebuildRows() {
  QList<RuleTableRow> rows;
  for (std::size_t index : categories::matchingRules(m_content.topApps, m_content.lookup, m_showUnmappedOnly,
                                                     m_searchText)) {
    const AppUsageSummary& app = m_content.topApps[index];
    RuleTableRow row;
    row.appName = qs(app.appName);
    if (const auto found = m_content.lookup.find(app.appName); found != m_content.lookup.end())
      row.category = qs(found->second);
    row.durationText = kit::Kit::formatDurationShort(app.totalSeconds);
    row.isSelected = m_selected.contains(row.appName);
    rows.append(row);
  }
  m_rows.setRows(std::move(rows));
}

void KelvraRulesViewModel::setSearchText(const QString& text) {
  if (text == m_searchText) return;
  m_searchText = text;
  rebuildRows();
  Q_EMIT searchTextChanged();
  Q_EMIT selectionChanged();  // the header box compares with the rows shown
}

void KelvraRulesViewModel::setShowUnmappedOnly(bool on) {
  if (on == m_showUnmappedOnly) return;
  m_showUnmappedOnly = on;
  rebuildRows();
  Q_EMIT showUnmappedOnlyChanged();
  Q_EMIT selectionChanged();
}

QString KelvraRulesViewModel::unmappedTitle() const {
  return QStringLiteral("Unmapped only (") + QString::number(m_content.unmappedCount) + QLatin1Char(')');
}

QString KelvraRulesViewModel::selectedText() const {
  return QString::number(m_selected.size()) + QStringLiteral(" selected");
}

bool KelvraRulesViewModel::allSelected() const {
  // By count, as the header box decides: ticked apps need not be the rows shown.
  const int shown = m_rows.rowCount();
  return shown > 0 && m_selected.size() == shown;
}

void KelvraRulesViewModel::setSelection(QSet<QString> selected) {
  if (selected == m_selected) return;
  m_selected = std::move(selected);
  rebuildRows();
  Q_EMIT selectionChanged();
}

void KelvraRulesViewModel::toggleSelection(const QString& appName) {
  setActionError({});
  QSet<QString> selected = m_selected;
  if (!selected.remove(appName)) selected.insert(appName);
  setSelection(std::move(selected));
}

void KelvraRulesViewModel::toggleSelectAll() {
  setActionError({});
  if (m_selected.size() == m_rows.rowCount()) {
    setSelection({});
    return;
  }
  QSet<QString> shown;
  for (const RuleTableRow& row : m_rows.rows()) shown.insert(row.appName);
  setSelection(std::move(shown));
}

void KelvraRulesViewModel::clearSelection() {
  setActionError({});
  setSelection({});
}

void KelvraRulesViewModel::setBulkCategory(const QString& category) {
  if (category == m_bulkCategory) return;
  m_bulkCategory = category;
  Q_EMIT bulkCategoryChanged();
}

void KelvraRulesViewModel::chooseSuggestion(const QString& category) { setBulkCategory(category); }

void KelvraRulesViewModel::setActionError(const QString& text) {
  if (text == m_actionError) return;
  m_actionError = text;
  Q_EMIT actionErrorChanged();
}

CategoryMappingWriter* KelvraRulesViewModel::writer() {
  if (!m_writer && context()) m_writer = new CategoryMappingWriter(context(), NavigationDestination::rules, this);
  return m_writer;
}

void KelvraRulesViewModel::assignSelected() {
  setActionError({});
  // A blank category would reach the service as a removal of every ticked app.
  if (!canAssign() || m_selected.isEmpty() || !writer()) return;
  QStringList apps(m_selected.begin(), m_selected.end());
  apps.sort();
  std::vector<CategoryMappingChange> changes;
  for (const QString& app : apps) changes.push_back({app.toStdString(), m_bulkCategory.toStdString()});
  m_writer->write(std::move(changes), [this, apps](const std::vector<CategoryMappingFailure>& failures) {
    // The apps that were assigned leave the selection; failed ones, and any
    // ticked meanwhile, stay.
    QSet<QString> assigned(apps.begin(), apps.end());
    for (const CategoryMappingFailure& failure : failures) assigned.remove(qs(failure.appName));
    QSet<QString> selected = m_selected;
    selected.subtract(assigned);
    if (failures.empty()) {
      setBulkCategory({});
    } else {
      // The failed apps stay ticked and the text stays, ready to try again.
      setActionError(QStringLiteral("Could not assign %1 of %2 apps: %3")
                         .arg(failures.size())
                         .arg(apps.size())
                         .arg(qs(failures.front().message)));
    }
    setSelection(std::move(selected));
    load();
  });
}

void KelvraRulesViewModel::beginEditing(const QString& appName) {
  setActionError({});
  const auto found = m_content.lookup.find(appName.toStdString());
  m_editingRule = appName;
  m_editError.clear();
  Q_EMIT editingChanged();
  setEditCategory(found != m_content.lookup.end() ? qs(found->second) : QString());
}

void KelvraRulesViewModel::setEditCategory(const QString& category) {
  if (category == m_editCategory) return;
  m_editCategory = category;
  Q_EMIT editCategoryChanged();
}

void KelvraRulesViewModel::commitEditing() {
  setActionError({});
  if (m_editingRule.isEmpty() || !canCommit() || !writer()) return;
  const QString app = m_editingRule;
  m_editError.clear();
  Q_EMIT editingChanged();
  m_writer->write({{app.toStdString(), m_editCategory.toStdString()}},
                  [this, app](const std::vector<CategoryMappingFailure>& failures) {
                    // An editor the user has moved or closed meanwhile is left alone.
                    if (m_editingRule == app) {
                      if (failures.empty()) {
                        m_editingRule.clear();
                      } else {
                        m_editError = QStringLiteral("Could not save: ") + qs(failures.front().message);
                      }
                      Q_EMIT editingChanged();
                    }
                    load();
                  });
}

void KelvraRulesViewModel::cancelEditing() {
  setActionError({});
  if (m_editingRule.isEmpty()) return;
  m_editingRule.clear();
  m_editError.clear();
  Q_EMIT editingChanged();
}

void KelvraRulesViewModel::removeMapping(const QString& appName) {
  setActionError({});
  if (!m_content.lookup.count(appName.toStdString()) || !writer()) return;
  m_writer->write({{appName.toStdString(), std::nullopt}},
                  [this, appName](const std::vector<CategoryMappingFailure>& failures) {
                    if (!failures.empty()) {
                      setActionError(QStringLiteral("Could not remove the category of ") + shownName(appName) +
                                     QStringLiteral(": ") + qs(failures.front().message));
                    }
                    load();
                  });
}

QVariantList KelvraRulesViewModel::categoryRows() const {
  QVariantList rows;
  for (const categories::CategoryCountRow& row : m_content.categoryRows)
    rows.append(QVariantMap{{QStringLiteral("name"), row.name}, {QStringLiteral("countText"), row.countText}});
  return rows;
}

}  // namespace kelvra
