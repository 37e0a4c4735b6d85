#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

#include "export/ui/export_form.h"
#include "export/ui/export_option_list_model.h"

namespace kelvra {

class ExportsViewModel;

// The Configure pane: the export mode, the formats and the data sections.
// A change of the primary format or of the sections is a user edit that
// saves the automation settings; hydration assigns without saving.
class ExportConfigurePane : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The export workspace owns its panes.")
  Q_PROPERTY(QString exportMode READ exportMode NOTIFY formChanged)
  Q_PROPERTY(kelvra::ExportOptionListModel* modeCards READ modeCards CONSTANT)
  Q_PROPERTY(kelvra::ExportOptionListModel* formatCards READ formatCards CONSTANT)
  Q_PROPERTY(kelvra::ExportOptionListModel* sectionTiles READ sectionTiles CONSTANT)
  Q_PROPERTY(QStringList sectionGroupTitles READ sectionGroupTitles CONSTANT)
  Q_PROPERTY(QString selectedFormat READ selectedFormat NOTIFY formChanged)

 public:
  explicit ExportConfigurePane(ExportsViewModel& workspace);

  QString exportMode() const;
  ExportOptionListModel* modeCards() { return &m_modeCards; }
  ExportOptionListModel* formatCards() { return &m_formatCards; }
  ExportOptionListModel* sectionTiles() { return &m_sectionTiles; }
  static QStringList sectionGroupTitles();
  QString selectedFormat() const;
  Q_INVOKABLE void selectExportMode(const QString& raw);
  Q_INVOKABLE void toggleFormat(const QString& raw);
  Q_INVOKABLE void toggleSection(const QString& raw);

  // The form's formats and sections; `userEdit` saves the automation settings.
  void setFormats(ExportFormatSelection formats, bool userEdit);
  void setSectionSelection(std::vector<ExportSection> sections, bool userEdit);
  void updateCards();

 Q_SIGNALS:
  // The mode, formats or sections changed.
  void formChanged();

 private:
  ExportsViewModel& m_workspace;
  ExportOptionListModel m_modeCards;
  ExportOptionListModel m_formatCards;
  ExportOptionListModel m_sectionTiles;
};

}  // namespace kelvra
