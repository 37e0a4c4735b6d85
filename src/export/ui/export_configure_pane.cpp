#include "export/ui/export_configure_pane.h"

#include <algorithm>
#include <utility>

#include "export/ui/export_pane_support.h"
#include "export/ui/exports_view_model.h"

namespace kelvra {

using export_panes::q;

ExportConfigurePane::ExportConfigurePane(ExportsViewModel& workspace)
    : QObject(&workspace), m_workspace(workspace) {
  connect(&workspace, &ExportsViewModel::formChanged, this, &ExportConfigurePane::formChanged);
}

QString ExportConfigurePane::exportMode() const {
  return q(rawValue(m_workspace.form().mode));
}

QString ExportConfigurePane::selectedFormat() const {
  return q(rawValue(m_workspace.form().formats.primary));
}

QStringList ExportConfigurePane::sectionGroupTitles() {
  QStringList titles;
  for (const auto& group : exportSectionGroups()) titles.append(q(group.title));
  return titles;
}

void ExportConfigurePane::setFormats(ExportFormatSelection formats, bool userEdit) {
  ExportFormState& form = m_workspace.form();
  if (formats == form.formats) return;
  const bool primaryChanged = formats.primary != form.formats.primary;
  form.formats = std::move(formats);
  m_workspace.formDidChange();
  if (userEdit && primaryChanged)
    m_workspace.automation()->persistAutomationSettings(false, false, std::nullopt);
}

void ExportConfigurePane::setSectionSelection(std::vector<ExportSection> sections, bool userEdit) {
  ExportFormState& form = m_workspace.form();
  if (sections == form.sectionSelection.sections) {
    m_workspace.formDidChange();
    return;
  }
  form.sectionSelection.sections = std::move(sections);
  m_workspace.formDidChange();
  if (userEdit) m_workspace.automation()->persistAutomationSettings(false, false, std::nullopt);
}

void ExportConfigurePane::selectExportMode(const QString& raw) {
  const auto mode = exportModeFromRaw(raw.toStdString());
  if (!mode) return;
  m_workspace.form().mode = *mode;
  switch (*mode) {
    case ExportMode::general:
      setSectionSelection(generalSections(), true);
      break;
    case ExportMode::extensive:
      setSectionSelection(extensiveSections(), true);
      break;
    case ExportMode::custom:
      m_workspace.formDidChange();
      break;
  }
}

void ExportConfigurePane::toggleFormat(const QString& raw) {
  const auto format = exportFormatFromRaw(raw.toStdString());
  if (!format) return;
  setFormats(toggledFormat(m_workspace.form().formats, *format), true);
}

void ExportConfigurePane::toggleSection(const QString& raw) {
  const auto section = exportSectionFromRaw(raw.toStdString());
  if (!section) return;
  auto sections = toggledSection(m_workspace.form().sectionSelection.sections, *section);
  m_workspace.form().mode = modeForSections(sections);
  setSectionSelection(std::move(sections), true);
}

void ExportConfigurePane::updateCards() {
  const ExportFormState& form = m_workspace.form();
  std::vector<ExportOptionListModel::Row> modes;
  for (const auto mode : allExportModes()) {
    modes.push_back({q(rawValue(mode)),
                     q(title(mode)),
                     q(description(mode)),
                     q(symbolName(mode)),
                     {},
                     mode == form.mode,
                     false});
  }
  m_modeCards.setRows(std::move(modes));

  const auto chosen = selectedFormats(form.formats);
  std::vector<ExportOptionListModel::Row> formats;
  for (const auto format : allExportFormats()) {
    formats.push_back({q(rawValue(format)),
                       q(displayName(format)),
                       q(formatDescription(format)),
                       q(formatSymbol(format)),
                       {},
                       std::find(chosen.begin(), chosen.end(), format) != chosen.end(),
                       false});
  }
  m_formatCards.setRows(std::move(formats));

  std::vector<ExportOptionListModel::Row> tiles;
  const auto& selected = form.sectionSelection.sections;
  for (const auto& group : exportSectionGroups()) {
    for (const auto section : group.sections) {
      tiles.push_back({q(rawValue(section)), q(title(section)), q(description(section)),
                       q(symbolName(section)), q(group.title),
                       std::find(selected.begin(), selected.end(), section) != selected.end(),
                       false});
    }
  }
  m_sectionTiles.setRows(std::move(tiles));
}

}  // namespace kelvra
