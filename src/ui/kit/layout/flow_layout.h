#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace kelvra::kit {

// A container that places its visible children at their implicit sizes left to
// right and wraps when the next one would pass its width. Without a width of
// its own it keeps everything on one line; its implicit size is the
// arrangement's (widest line, total height).
class FlowLayout : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

 public:
  explicit FlowLayout(QQuickItem* parent = nullptr);

  double spacing() const { return m_spacing; }
  void setSpacing(double spacing);

 Q_SIGNALS:
  void spacingChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void updatePolish() override;
  void componentComplete() override;

 private:
  double m_spacing = 8;
};

}  // namespace kelvra::kit
