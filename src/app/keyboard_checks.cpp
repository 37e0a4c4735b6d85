#include "app/keyboard_checks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <memory>
#include <utility>

namespace kelvra {

namespace {

// Filters every list away on any screen, so the rows change under the field.
constexpr QLatin1String kWord("qz");

// Whether `object` is of the QML type `name` or one made from it.
bool isOfType(const QObject& object, QLatin1String name) {
  for (const QMetaObject* meta = object.metaObject(); meta; meta = meta->superClass()) {
    const QLatin1String className(meta->className());
    if (className == name || (className.startsWith(name) && className.mid(name.size()).startsWith(QLatin1String("_QML"))))
      return true;
  }
  return false;
}

bool isInPopup(const QQuickItem& item) {
  for (const QQuickItem* at = &item; at; at = at->parentItem()) {
    if (at->inherits("QQuickOverlay") || at->inherits("QQuickPopupItem")) return true;
  }
  return false;
}

bool isShown(const QQuickItem& item, const QQuickWindow& window) {
  for (const QQuickItem* at = &item; at; at = at->parentItem()) {
    if (!at->isVisible() || !at->isEnabled() || at->opacity() <= 0) return false;
  }
  const QRectF box = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
  return box.intersects(QRectF(0, 0, window.width(), window.height()));
}

void findSearchFields(QQuickItem& item, const QQuickWindow& window, std::vector<QPointer<QQuickItem>>& fields) {
  if (!item.isVisible()) return;
  if (isOfType(item, QLatin1String("KitSearchField")) && isShown(item, window) && !isInPopup(item) &&
      item.property("text").toString().isEmpty()) {
    fields.emplace_back(&item);
    return;
  }
  for (QQuickItem* child : item.childItems()) findSearchFields(*child, window, fields);
}

bool holds(const QQuickItem* ancestor, const QQuickItem* item) {
  for (const QQuickItem* at = item; at; at = at->parentItem()) {
    if (at == ancestor) return true;
  }
  return false;
}

// The kit's list whose header holds `field`, with rows to move into.
QQuickItem* listUnder(QQuickItem& field) {
  for (QQuickItem* at = field.parentItem(); at; at = at->parentItem()) {
    if (!isOfType(*at, QLatin1String("KitListView"))) continue;
    const auto* header = at->property("headerItem").value<QQuickItem*>();
    if (!holds(header, &field) || !at->property("keyNavigationEnabled").toBool() ||
        at->property("count").toInt() == 0)
      return nullptr;
    return at;
  }
  return nullptr;
}

std::string name(const QQuickItem& field) {
  const QString placeholder = field.property("placeholderText").toString();
  return "the search field \"" + (placeholder.isEmpty() ? field.objectName() : placeholder).toStdString() + "\"";
}

void press(QQuickWindow& window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           const QString& text = {}) {
  QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(&window, &down);
  QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(&window, &up);
  // What the views leave for later (Qt.callLater) runs now.
  QCoreApplication::processEvents();
}

void type(QQuickWindow& window, const QString& word) {
  for (const QChar letter : word) press(window, Qt::Key_A + (letter.unicode() - 'a'), Qt::NoModifier, letter);
}

QRect sceneBox(const QQuickItem& item) {
  return item.mapRectToScene(QRectF(0, 0, item.width(), item.height())).toAlignedRect();
}

// A focus ring shown inside `row` (a row that draws its own).
const QQuickItem* ringIn(const QQuickItem& row, const QQuickWindow& window) {
  for (QQuickItem* child : row.childItems()) {
    if (isOfType(*child, QLatin1String("KitFocusRing")) && isShown(*child, window) && child->width() >= 1 &&
        child->height() >= 1 && sceneBox(row).contains(sceneBox(*child)))
      return child;
    if (const QQuickItem* ring = ringIn(*child, window)) return ring;
  }
  return nullptr;
}

// Down into the rows of `list` and back to `field` by Up and by Escape;
// then Down again, so that the word is typed starting on a row.
void arrowIntoRows(QQuickWindow& window, QQuickItem& field, QQuickItem& list, std::vector<std::string>& faults) {
  const auto ring = list.findChild<QQuickItem*>(QStringLiteral("rowFocusRing"));
  press(window, Qt::Key_Down);
  const auto* row = list.property("currentItem").value<QQuickItem*>();
  if (list.property("currentIndex").toInt() != 0 || !row || window.activeFocusItem() != row) {
    faults.push_back("Down in " + name(field) + " does not give the first row of its list the keyboard");
    return;
  }
  // The list rings the row, or the row rings what it marks inside itself.
  const bool marked = list.property("drawsRowFocus").toBool()
                          ? ring && ring->isVisible() && ring->width() >= 1 && ring->height() >= 1 &&
                                sceneBox(*ring) == sceneBox(*row)
                          : ringIn(*row, window) != nullptr;
  if (!marked) faults.push_back("Down in " + name(field) + " marks no row with the focus ring");
  press(window, Qt::Key_Up);
  if (window.activeFocusItem() != &field)
    faults.push_back("Up from the first row under " + name(field) + " does not go back to the field");
  press(window, Qt::Key_Down);
  press(window, Qt::Key_Escape);
  if (window.activeFocusItem() != &field)
    faults.push_back("Escape on a row under " + name(field) + " does not go back to the field");
  press(window, Qt::Key_Down);
}

struct Run {
  QQuickWindow* window = nullptr;
  std::function<int()> pendingWork;
  std::function<void(std::vector<std::string>)> done;
  std::vector<QPointer<QQuickItem>> fields;
  std::size_t next = 0;
  std::vector<std::string> faults;
};

void keeps(const QQuickWindow& window, const QQuickItem& field, const char* when, std::vector<std::string>& faults) {
  if (field.property("text").toString() != kWord)
    faults.push_back(name(field) + " does not keep \"" + std::string(kWord.data()) + "\" " + when + " (it reads \"" +
                     field.property("text").toString().toStdString() + "\")");
  else if (window.activeFocusItem() != &field)
    faults.push_back(name(field) + " loses the keyboard " + when);
}

// Calls `then` once no load is pending (two looks 50 ms apart), or after
// 10 s.
void whenLoaded(const std::shared_ptr<Run>& run, std::function<void()> then) {
  auto* poll = new QTimer(run->window);
  auto quiet = std::make_shared<int>(0);
  auto waited = std::make_shared<QElapsedTimer>();
  waited->start();
  poll->setInterval(50);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, quiet, waited, run, then = std::move(then)] {
    *quiet = run->pendingWork() > 0 ? 0 : *quiet + 1;
    if (*quiet < 2 && waited->elapsed() < 10'000) return;
    poll->stop();
    poll->deleteLater();
    then();
  });
  poll->start();
}

void checkNext(std::shared_ptr<Run> run) {
  while (run->next < run->fields.size() && !run->fields[run->next]) ++run->next;
  if (run->next == run->fields.size()) {
    run->done(std::move(run->faults));
    return;
  }
  QQuickWindow& window = *run->window;
  QQuickItem& field = *run->fields[run->next];
  field.forceActiveFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  if (window.activeFocusItem() != &field) {
    run->faults.push_back(name(field) + " does not take the keyboard");
    ++run->next;
    checkNext(std::move(run));
    return;
  }
  if (QQuickItem* list = listUnder(field)) arrowIntoRows(window, field, *list, run->faults);
  type(window, QString(kWord));
  keeps(window, field, "as it is typed", run->faults);
  whenLoaded(run, [run] {
    QPointer<QQuickItem> field = run->fields[run->next++];
    if (field) {
      keeps(*run->window, *field, "once the screen has loaded what it asks for", run->faults);
      // Emptied again as a user would: select all, delete.
      field->forceActiveFocus(Qt::TabFocusReason);
      press(*run->window, Qt::Key_A, Qt::ControlModifier);
      press(*run->window, Qt::Key_Backspace);
      if (!field->property("text").toString().isEmpty())
        run->faults.push_back(name(*field) + " could not be emptied again");
    }
    checkNext(run);
  });
}

}  // namespace

void checkKeyboard(QQuickWindow& window, std::function<int()> pendingWork,
                   std::function<void(std::vector<std::string>)> done) {
  // Only the active window gives an item the keyboard, as a user's click
  // makes it active.
  if (!window.isActive()) {
    window.requestActivate();
    QCoreApplication::processEvents();
  }
  auto run = std::make_shared<Run>();
  run->window = &window;
  run->pendingWork = std::move(pendingWork);
  run->done = std::move(done);
  if (window.contentItem()) findSearchFields(*window.contentItem(), window, run->fields);
  checkNext(std::move(run));
}

}  // namespace kelvra
