#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace kelvra::kit {

// Tab and Shift+Tab inside a list, in the order the page is read. A list
// makes its rows as they scroll in and its footer before them, and a tab
// stop moves the keyboard itself (its parents never see the key), so the
// window's own order skips the rows not made yet and visits the footer
// first. While the keyboard is in `view` (a KitListView), this takes Tab from the window
// and asks the list's routeTab(forward) where it goes; when that returns
// false, the window's own order applies.
class ListTabOrder : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)

 public:
  using QObject::QObject;

  QQuickItem* view() const { return m_list; }
  void setView(QQuickItem* list);

 Q_SIGNALS:
  void viewChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watch(QQuickWindow* window);

  QPointer<QQuickItem> m_list;
  QPointer<QQuickWindow> m_window;
};

}  // namespace kelvra::kit
