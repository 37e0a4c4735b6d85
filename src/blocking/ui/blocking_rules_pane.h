#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

#include "blocking/ui/block_list_model.h"
#include "blocking/ui/blocking_view_model.h"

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
  // Shows the switch (`enabled`) or the deletion (none) at once, stores it,
  // then takes the store as it left it, or springs back with its error.
  void submitRuleChange(const QString& ruleId, const BlockRule& rule, std::optional<bool> enabled,
                        const char* detail,
                        std::function<std::optional<BlockRule>(BlockingViewModel&)> change);

  BlockingScreenModel& m_screen;
  BlockListModel m_blockList;
  QSet<QString> m_collapsedGroups;
};

}  // namespace kelvra
