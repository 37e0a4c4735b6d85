#include "ui/kit/icons/symbol_icon.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QQmlInfo>
#include <QSet>
#include <QSvgRenderer>

namespace kelvra::kit {
namespace {

const QString kSymbolFolder = QStringLiteral(":/Kelvra/Kit/symbols");

}  // namespace

SymbolIcon::SymbolIcon(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setImplicitSize(16, 16);
}

QStringList SymbolIcon::availableSymbols() {
  // The set is compiled into the binary, so one listing holds for the process.
  static const QStringList names = [] {
    QStringList list;
    const QStringList files =
        QDir(kSymbolFolder).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    for (const QString& file : files) list.append(file.chopped(4));
    return list;
  }();
  return names;
}

bool SymbolIcon::hasSymbol(const QString& name) {
  static const QSet<QString> names = [] {
    const QStringList list = availableSymbols();
    return QSet<QString>(list.cbegin(), list.cend());
  }();
  return names.contains(name);
}

QStringList SymbolIcon::missingSymbols(const QStringList& names) {
  QStringList missing;
  for (const QString& name : names) {
    if (!hasSymbol(name) && !missing.contains(name)) missing.append(name);
  }
  return missing;
}

QByteArray SymbolIcon::symbolSvg(const QString& name) {
  // Names only select from the fixed set; nothing else becomes a path.
  if (!hasSymbol(name)) return {};
  QFile file(kSymbolFolder + QLatin1Char('/') + name + QStringLiteral(".svg"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

void SymbolIcon::setName(const QString& name) {
  if (name == m_name) return;
  m_name = name;
  m_svg = symbolSvg(name);
  // Empty is "no symbol yet" (a binding before its model arrives); anything
  // else must be in the set.
  if (m_svg.isEmpty() && !name.isEmpty())
    qmlWarning(this) << "unknown symbol name \"" << name << "\"";
  Q_EMIT nameChanged();
  update();
}

void SymbolIcon::setColor(const QColor& color) {
  if (color == m_color) return;
  m_color = color;
  Q_EMIT colorChanged();
  update();
}

void SymbolIcon::setKnockoutColor(const QColor& color) {
  if (color == m_knockoutColor) return;
  m_knockoutColor = color;
  Q_EMIT colorChanged();
  update();
}

void SymbolIcon::paint(QPainter* painter) {
  if (m_svg.isEmpty() || width() <= 0 || height() <= 0) return;
  QByteArray svg = m_svg;
  svg.replace("currentColor", m_color.name(QColor::HexRgb).toLatin1());
  svg.replace("knockoutColor", m_knockoutColor.name(QColor::HexRgb).toLatin1());
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) return;
  painter->setOpacity(m_color.alphaF());
  // Keep the symbol's aspect, centred in the item.
  QSizeF size = renderer.defaultSize();
  size.scale(width(), height(), Qt::KeepAspectRatio);
  const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
  renderer.render(painter, target);
}

}  // namespace kelvra::kit
