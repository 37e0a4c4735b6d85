#include "app/layout_faults.h"

#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QVariant>

namespace kelvra {

namespace {

// Layouts place on fractional pixels; an edge a pixel off is no fault.
constexpr double kTolerancePx = 1.0;

bool isControl(const QQuickItem& item) {
  return item.inherits("QQuickControl") || item.inherits("QQuickTextField") || item.inherits("QQuickTextArea");
}

// Row, Column, Flow, Grid and the Qt Quick Layouts never overlap what they
// place, nor let it out, while every size is sound.
bool placesSideBySide(const QQuickItem& item) {
  return item.inherits("QQuickBasePositioner") || item.inherits("QQuickLayout");
}

bool isDrawn(const QQuickItem& item) { return item.isVisible() && item.opacity() > 0; }

// "KitSegmentedPicker" from "KitSegmentedPicker_QMLTYPE_12", "QQuickRow" as is.
QString typeName(const QObject& object) {
  QString name = QString::fromLatin1(object.metaObject()->className());
  for (const auto marker : {QLatin1String("_QMLTYPE_"), QLatin1String("_QML_")}) {
    if (const qsizetype cut = name.indexOf(marker); cut > 0) name.truncate(cut);
  }
  return name;
}

bool isQmlType(const QObject& object) {
  const QLatin1String name(object.metaObject()->className());
  return name.contains(QLatin1String("_QMLTYPE_")) || name.contains(QLatin1String("_QML_"));
}

// What a person would call the item: its object name, else its label.
QString label(const QQuickItem& item) {
  if (!item.objectName().isEmpty()) return item.objectName();
  constexpr qsizetype kLongest = 60;
  for (const char* property : {"accessibleName", "text", "title", "placeholderText"}) {
    const QVariant value = item.property(property);
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty()) continue;
    const QString text = value.toString();
    return text.size() > kLongest ? text.left(kLongest) + QChar(0x2026) : text;
  }
  return {};
}

std::string describe(const QQuickItem& item) {
  QString text = typeName(item);
  if (const QString name = label(item); !name.isEmpty()) text += QLatin1String(" \"") + name + QLatin1Char('"');
  for (const QQuickItem* above = item.parentItem(); above; above = above->parentItem()) {
    if (isQmlType(*above)) {
      text += QLatin1String(" in ") + typeName(*above);
      if (!above->objectName().isEmpty()) text += QLatin1String(" \"") + above->objectName() + QLatin1Char('"');
      break;
    }
  }
  const QRectF scene = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
  text += QStringLiteral(" at %1,%2 (%3 x %4 px)")
              .arg(qRound(scene.x()))
              .arg(qRound(scene.y()))
              .arg(item.width(), 0, 'f', 0)
              .arg(item.height(), 0, 'f', 0);
  return text.toStdString();
}

bool takesRoom(const QQuickItem& item) { return item.width() >= 0.5 && item.height() >= 0.5; }

void checkPlacedControls(const QQuickItem& placer, std::vector<std::string>& faults) {
  std::vector<const QQuickItem*> placed;
  for (const QQuickItem* child : placer.childItems()) {
    if (isDrawn(*child) && isControl(*child) && takesRoom(*child)) placed.push_back(child);
  }
  const QRectF bounds =
      QRectF(0, 0, placer.width(), placer.height()).adjusted(-kTolerancePx, -kTolerancePx, kTolerancePx, kTolerancePx);
  const auto rectOf = [](const QQuickItem* item) { return QRectF(item->position(), item->size()); };
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const QRectF rect = rectOf(placed[i]);
    if (!bounds.contains(rect)) {
      faults.push_back(describe(*placed[i]) + " sticks out of the " + typeName(placer).toStdString() +
                       " that places it (" + std::to_string(qRound(placer.width())) + " x " +
                       std::to_string(qRound(placer.height())) + " px)");
    }
    for (std::size_t j = i + 1; j < placed.size(); ++j) {
      const QRectF common = rect.intersected(rectOf(placed[j]));
      if (common.width() > kTolerancePx && common.height() > kTolerancePx)
        faults.push_back(describe(*placed[i]) + " overlaps " + describe(*placed[j]));
    }
  }
}

// Where an item is drawn in the scene: its rectangle, cut by every
// ancestor that clips.
struct Drawn {
  const QQuickItem* item;
  QRectF scene;
};

struct Seen {
  std::vector<Drawn> controls;
  std::vector<Drawn> texts;
};

bool isText(const QQuickItem& item) { return item.inherits("QQuickText"); }

bool holds(const QQuickItem& ancestor, const QQuickItem& item) {
  for (const QQuickItem* at = &item; at; at = at->parentItem()) {
    if (at == &ancestor) return true;
  }
  return false;
}

void inspect(const QQuickItem& item, const QRectF& clip, std::vector<std::string>& faults, Seen& seen) {
  if (!isDrawn(item)) return;
  if (isControl(item) && !takesRoom(item)) faults.push_back(describe(item) + " takes no room");
  if (placesSideBySide(item)) checkPlacedControls(item, faults);
  const QRectF box = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
  // Scroll bars lie over what scrolls under them on purpose.
  const bool scrollBar = item.inherits("QQuickScrollBar") || item.inherits("QQuickScrollIndicator");
  if (isControl(item) && takesRoom(item) && !scrollBar) seen.controls.push_back({&item, box.intersected(clip)});
  // A text's bounding rectangle is where its glyphs are, after alignment.
  if (isText(item) && !item.property("text").toString().isEmpty()) {
    const QRectF glyphs = item.mapRectToScene(item.boundingRect());
    seen.texts.push_back({&item, glyphs.intersected(item.clip() ? box.intersected(clip) : clip)});
  }
  const QRectF inner = item.clip() ? box.intersected(clip) : clip;
  for (const QQuickItem* child : item.childItems()) inspect(*child, inner, faults, seen);
}

// A text drawn across a control it is no part of: a caption laid under a
// picker, a label over a field.
void checkTextsOverControls(const Seen& seen, std::vector<std::string>& faults) {
  for (const Drawn& text : seen.texts) {
    if (text.scene.isEmpty()) continue;
    for (const Drawn& control : seen.controls) {
      const QRectF common = text.scene.intersected(control.scene);
      if (common.width() <= kTolerancePx || common.height() <= kTolerancePx) continue;
      if (holds(*control.item, *text.item) || holds(*text.item, *control.item)) continue;
      // Once, across the outermost control (controls are in tree order).
      faults.push_back(describe(*text.item) + " is drawn across " + describe(*control.item));
      break;
    }
  }
}

}  // namespace

std::vector<std::string> findLayoutFaults(QQuickItem* root) {
  std::vector<std::string> faults;
  if (!root) return faults;
  Seen seen;
  constexpr double kEverywhere = 1e9;
  inspect(*root, QRectF(-kEverywhere, -kEverywhere, 2 * kEverywhere, 2 * kEverywhere), faults, seen);
  checkTextsOverControls(seen, faults);
  return faults;
}

}  // namespace kelvra
