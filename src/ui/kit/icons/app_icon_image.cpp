#include "ui/kit/icons/app_icon_image.h"

#include <QPainter>

namespace kelvra::kit {

AppIconImage::AppIconImage(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void AppIconImage::setProvider(AppIconProvider* provider) {
  if (provider == m_provider) return;
  if (m_provider) disconnect(m_provider, nullptr, this, nullptr);
  m_provider = provider;
  // Icons prefetched after this item was built appear without a rebuild.
  if (m_provider) connect(m_provider, &AppIconProvider::namesChanged, this, [this] { update(); });
  Q_EMIT changed();
  update();
}

void AppIconImage::setApp(const QString& app) {
  if (app == m_app) return;
  m_app = app;
  Q_EMIT changed();
  update();
}

void AppIconImage::paint(QPainter* painter) {
  if (!m_provider) return;
  const QImage image = m_provider->icon(m_app);
  if (image.isNull()) return;
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->drawImage(QRectF(0, 0, width(), height()), image);
}

}  // namespace kelvra::kit
