#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QSet>
#include <QString>

#include "blocking/ui/block_list_model.h"

namespace kelvra {

class BlockingScreenModel;

// The block list: its lines (website blocks gathered by site, what each
// row says about its block on this system), the switches, deletes and the
// groups the user collapsed.
class BlockingRulesPane : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The blocking screen owns its panes.")
  Q_PROPERTY(kelvra::BlockListModel* blockList READ blockList CONSTANT)
  Q_PROPERTY(bool isListEmpty READ isListEmpty NOTIFY listChanged)

 public:
  explicit BlockingRulesPane(BlockingScreenModel& screen);

  BlockListModel* blockList() { return &m_blockList; }
  bool isListEmpty() const { return m_blockList.rowCount() == 0; }

  Q_INVOKABLE void setRuleEnabled(const QString& ruleId, bool enabled);
  Q_INVOKABLE void deleteRule(const QString& ruleId);
  Q_INVOKABLE void toggleGroupCollapsed(const QString& groupId);

 Q_SIGNALS:
  void listChanged();

 private:
  void rebuild();

  BlockingScreenModel& m_screen;
  BlockListModel m_blockList;
  QSet<QString> m_collapsedGroups;
};

}  // namespace kelvra
