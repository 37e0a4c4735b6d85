#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace kelvra::kit {

// One symbol of the kit's own SVG set, drawn in a themed colour. Names are the
// symbol names the screens use ("chevron.left", "app.fill", ...). An unknown
// non-empty name is a fault: it is reported as a QML warning (which fails the
// self-test and the screenshots) and draws nothing.
class SymbolIcon : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  // Cut-outs of the filled symbols (the mark inside a disc) are drawn in this
  // colour: the surface the symbol stands on.
  Q_PROPERTY(QColor knockoutColor READ knockoutColor WRITE setKnockoutColor NOTIFY colorChanged)
  Q_PROPERTY(bool valid READ valid NOTIFY nameChanged)

 public:
  explicit SymbolIcon(QQuickItem* parent = nullptr);

  QString name() const { return m_name; }
  void setName(const QString& name);
  QColor color() const { return m_color; }
  void setColor(const QColor& color);
  QColor knockoutColor() const { return m_knockoutColor; }
  void setKnockoutColor(const QColor& color);
  bool valid() const { return !m_svg.isEmpty(); }

  void paint(QPainter* painter) override;

  // Every name of the set, sorted.
  static QStringList availableSymbols();
  static bool hasSymbol(const QString& name);
  // The names the set lacks, in their given order without repeats; for tests
  // that check a table of names.
  static QStringList missingSymbols(const QStringList& names);
  // The SVG text of a symbol, or empty when the set has no such symbol.
  static QByteArray symbolSvg(const QString& name);

 Q_SIGNALS:
  void nameChanged();
  void colorChanged();

 private:
  QString m_name;
  QColor m_color;
  QColor m_knockoutColor = QColor(255, 255, 255);
  QByteArray m_svg;
};

}  // namespace kelvra::kit
