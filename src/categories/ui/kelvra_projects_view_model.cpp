#include "categories/ui/kelvra_projects_view_model.h"

#include <stdexcept>

#include "ui/kit/text/kit.h"

namespace kelvra {
namespace {

constexpr int kPrefetchLimit = 60;
constexpr int kIconSize = 16;

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

ProjectsContent makeProjectsContent(std::vector<AppUsageSummary> topApps,
                                    std::vector<AppCategoryMapping> mappings) {
  ProjectsContent content;
  content.groups = categories::groupProjects(topApps, mappings);
  for (const AppUsageSummary& app : topApps) {
    content.totalSeconds += app.totalSeconds;
    content.appNames.append(qs(app.appName));
  }
  content.suggestions = categories::distinctCategories(mappings);
  content.stats = categories::projectStats(content.groups, topApps.size(), content.totalSeconds);
  content.distribution = categories::projectDistribution(content.groups);
  content.topApps = std::move(topApps);
  content.mappings = std::move(mappings);
  return content;
}

KelvraProjectsViewModel::KelvraProjectsViewModel(QObject* parent) : DashboardViewModel(parent) {
  m_content = makeProjectsContent({}, {});
}

KelvraProjectsViewModel::~KelvraProjectsViewModel() = default;

bool KelvraProjectsViewModel::isLoading() const { return !m_load || m_load->isLoading(); }

void KelvraProjectsViewModel::load() {
  if (!m_load) {
    m_load = new ScreenLoadRunner(context(), NavigationDestination::projects, "KelvraProjectsView.loadData", this);
    connect(m_load, &ScreenLoadRunner::isLoadingChanged, this, &KelvraProjectsViewModel::loadingChanged);
  }
  const FilterSnapshot snapshot = context()->filter()->snapshot();
  m_load->request(
      "",
      [snapshot](const ScreenEnvironment& environment) {
        if (!environment.dataService) throw std::runtime_error("No screen-time data service.");
        auto lists = categories::fetchAppsAndMappings(*environment.dataService, snapshot);
        return makeProjectsContent(std::move(lists.topApps), std::move(lists.mappings));
      },
      [this](LoadResult<ProjectsContent> result) { apply(result); });
  Q_EMIT loadingChanged();
}

void KelvraProjectsViewModel::apply(LoadResult<ProjectsContent>& result) {
  m_hasLoadedOnce = true;
  if (result.ok()) {
    m_content = std::move(result.value());
    clearLoadError();
    prefetchIcons(m_content.appNames, kPrefetchLimit, kIconSize);
  } else {
    // The tree and the panel are empty behind the error view.
    m_content = makeProjectsContent({}, {});
    setLoadError(result.error());
  }
  rebuildTree();
  Q_EMIT contentChanged();
  Q_EMIT expansionChanged();
}

void KelvraProjectsViewModel::setSearchText(const QString& text) {
  if (text == m_searchText) return;
  m_searchText = text;
  rebuildTree();
  Q_EMIT searchTextChanged();
}

// The shown rows: each matching group's header and, while it is open, its
// apps; the rule closes the section under its last row.
void KelvraProjectsViewModel::rebuildTree() {
  QList<ProjectTreeRow> rows;
  for (std::size_t index : categories::matchingGroups(m_content.groups, m_searchText)) {
    const CategoryGroup& group = m_content.groups[index];
    ProjectTreeRow header;
    header.isCategory = true;
    header.category = qs(group.category);
    header.countText = QStringLiteral("(") + QString::number(group.apps.size()) + QStringLiteral(")");
    header.durationText = kit::Kit::formatDurationShort(group.totalSeconds);
    header.share = categories::shareOf(group.totalSeconds, m_content.totalSeconds);
    header.shareText = categories::percentText(header.share);
    header.isExpanded = m_expanded.contains(header.category);
    rows.append(header);
    if (header.isExpanded) {
      for (const AppUsageSummary& app : group.apps) {
        ProjectTreeRow row;
        row.isCategory = false;
        row.category = header.category;
        row.appName = qs(app.appName);
        row.durationText = kit::Kit::formatDurationShort(app.totalSeconds);
        row.share = categories::shareOf(app.totalSeconds, group.totalSeconds);
        row.shareText = categories::percentText(row.share);
        rows.append(row);
      }
    }
    rows.back().endsSection = true;
  }
  m_tree.setRows(std::move(rows));
}

QString KelvraProjectsViewModel::expandAllTitle() const {
  // By count only, as the button decides: names of groups that are gone count too.
  return static_cast<std::size_t>(m_expanded.size()) == m_content.groups.size() ? QStringLiteral("Collapse All")
                                                                                  : QStringLiteral("Expand All");
}

void KelvraProjectsViewModel::toggleExpandAll() {
  if (static_cast<std::size_t>(m_expanded.size()) == m_content.groups.size()) {
    m_expanded.clear();
  } else {
    // Every group, also those the search hides.
    m_expanded.clear();
    for (const CategoryGroup& group : m_content.groups) m_expanded.insert(qs(group.category));
  }
  rebuildTree();
  Q_EMIT expansionChanged();
}

void KelvraProjectsViewModel::toggleCategory(const QString& category) {
  if (!m_expanded.remove(category)) m_expanded.insert(category);
  rebuildTree();
  Q_EMIT expansionChanged();
}

void KelvraProjectsViewModel::setEditCategory(const QString& category) {
  if (category == m_editCategory) return;
  m_editCategory = category;
  Q_EMIT editCategoryChanged();
}

void KelvraProjectsViewModel::beginEditing(const QString& appName) {
  const std::string name = appName.toStdString();
  QString category;
  for (const AppCategoryMapping& mapping : m_content.mappings) {
    if (mapping.appName == name) {
      category = qs(mapping.category);
      break;
    }
  }
  m_editingApp = appName;
  m_editError.clear();
  Q_EMIT editingChanged();
  setEditCategory(category);
}

void KelvraProjectsViewModel::endEditing() {
  if (m_editingApp.isEmpty() && m_editError.isEmpty()) return;
  m_editingApp.clear();
  m_editError.clear();
  Q_EMIT editingChanged();
}

CategoryMappingWriter* KelvraProjectsViewModel::writer() {
  if (!m_writer && context()) m_writer = new CategoryMappingWriter(context(), NavigationDestination::projects, this);
  return m_writer;
}

void KelvraProjectsViewModel::saveMapping() {
  // A blank category would reach the service as a removal: Save stays off.
  if (m_editingApp.isEmpty() || !canSave() || !writer()) return;
  const QString app = m_editingApp;
  m_editError.clear();
  Q_EMIT editingChanged();
  m_writer->write({{app.toStdString(), m_editCategory.toStdString()}},
                  [this, app](const std::vector<CategoryMappingFailure>& failures) {
                    writeFinished(app, QStringLiteral("save"), failures);
                  });
}

void KelvraProjectsViewModel::removeMapping() {
  if (m_editingApp.isEmpty() || !writer()) return;
  const QString app = m_editingApp;
  m_editError.clear();
  Q_EMIT editingChanged();
  m_writer->write({{app.toStdString(), std::nullopt}},
                  [this, app](const std::vector<CategoryMappingFailure>& failures) {
                    writeFinished(app, QStringLiteral("remove"), failures);
                  });
}

// Success closes the popover; a failure keeps it open with the error. Either
// way the screen reloads to show what the store holds. A popover the user
// has since closed or moved to another app is left alone.
void KelvraProjectsViewModel::writeFinished(const QString& appName, const QString& verb,
                                            const std::vector<CategoryMappingFailure>& failures) {
  if (m_editingApp == appName) {
    if (failures.empty()) {
      m_editingApp.clear();
      m_editError.clear();
    } else {
      m_editError = QStringLiteral("Could not ") + verb + QStringLiteral(": ") + qs(failures.front().message);
    }
    Q_EMIT editingChanged();
  }
  load();
}

}  // namespace kelvra
