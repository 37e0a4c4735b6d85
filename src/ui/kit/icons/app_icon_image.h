#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "ui/kit/icons/app_icon_provider.h"

namespace kelvra::kit {

// Draws the cached icon of one app, stretched to the item; nothing when the
// provider has none.
class AppIconImage : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(kelvra::kit::AppIconProvider* provider READ provider WRITE setProvider NOTIFY changed)
  Q_PROPERTY(QString app READ app WRITE setApp NOTIFY changed)

 public:
  explicit AppIconImage(QQuickItem* parent = nullptr);

  AppIconProvider* provider() const { return m_provider; }
  void setProvider(AppIconProvider* provider);
  QString app() const { return m_app; }
  void setApp(const QString& app);

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void changed();

 private:
  QPointer<AppIconProvider> m_provider;
  QString m_app;
};

}  // namespace kelvra::kit
