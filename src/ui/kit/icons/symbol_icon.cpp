#include "ui/kit/icons/symbol_icon.h"

#include <QDir>
#include <QFile>
#include <QPainter>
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
  QStringList names;
  const QStringList files = QDir(kSymbolFolder).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
  for (const QString& file : files) names.append(file.chopped(4));
  return names;
}

QByteArray SymbolIcon::symbolSvg(const QString& name) {
  // Names only select from the fixed set; nothing else becomes a path.
  if (!availableSymbols().contains(name)) return {};
  QFile file(kSymbolFolder + QLatin1Char('/') + name + QStringLiteral(".svg"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

void SymbolIcon::setName(const QString& name) {
  if (name == m_name) return;
  m_name = name;
  m_svg = symbolSvg(name);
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
