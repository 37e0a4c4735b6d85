#include "ui/screen/dashboard_view_model.h"

#include "store/screen_time_data_error.h"

namespace kelvra {

DashboardViewModel::DashboardViewModel(QObject* parent) : QObject(parent) {}

void DashboardViewModel::setContext(ScreenContext* context) {
  if (context == m_context) return;
  if (m_context) disconnect(m_context, nullptr, this, nullptr);
  m_context = context;
  Q_EMIT contextChanged();
  start();
}

void DashboardViewModel::componentComplete() {
  m_complete = true;
  start();
}

void DashboardViewModel::start() {
  // A screen loads once it is complete and has a context with a filter.
  if (!m_complete || !m_context || !m_context->filter() || m_started) return;
  m_started = true;
  if (ScreenFilter* filter = m_context->filter()) {
    connect(filter, &ScreenFilter::rangeChanged, this, &DashboardViewModel::reloadIfKeyChanged);
    connect(filter, &ScreenFilter::granularityChanged, this,
            &DashboardViewModel::reloadIfKeyChanged);
    connect(filter, &ScreenFilter::refreshTokenChanged, this,
            &DashboardViewModel::reloadIfKeyChanged);
  }
  connect(m_context, &ScreenContext::environmentChanged, this, [this] {
    m_lastKey = loadKey();
    load();
  });
  if (kit::AppIconProvider* icons = m_context->iconProvider()) {
    connect(icons, &kit::AppIconProvider::namesChanged, this,
            &DashboardViewModel::displayNamesChanged);
  }
  m_lastKey = loadKey();
  load();
}

QString DashboardViewModel::loadKey() const {
  const ScreenFilter* filter = m_context ? m_context->filter() : nullptr;
  if (!filter) return screenKey();
  return filter->dateRangeDescription() +
         QString::fromStdString(rawValue(filter->timeGranularity())) +
         QString::number(filter->refreshToken()) + screenKey();
}

void DashboardViewModel::reloadIfKeyChanged() {
  if (!m_started) return;
  const QString key = loadKey();
  if (key == m_lastKey) return;
  m_lastKey = key;
  load();
}

void DashboardViewModel::setLoadError(std::exception_ptr error) {
  kit::DataLoadError* previous = m_loadError;
  std::optional<ScreenTimeDataError> storeError;
  try {
    if (error) std::rethrow_exception(error);
  } catch (const ScreenTimeDataError& e) {
    storeError = e;
  } catch (...) {
  }
  if (storeError && storeError->kind() == ScreenTimeDataError::Kind::permissionDenied) {
    m_loadError =
        kit::DataLoadError::permissionDenied(QString::fromStdString(storeError->path()), this);
  } else {
    m_loadError =
        kit::DataLoadError::withMessage(QString::fromStdString(dataLoadErrorMessage(error)), this);
  }
  Q_EMIT loadErrorChanged();
  if (previous) previous->deleteLater();
}

void DashboardViewModel::clearLoadError() {
  if (!m_loadError) return;
  m_loadError->deleteLater();
  m_loadError = nullptr;
  Q_EMIT loadErrorChanged();
}

QString DashboardViewModel::shownName(const QString& rawName) const {
  const kit::AppIconProvider* icons = m_context ? m_context->iconProvider() : nullptr;
  return icons ? icons->shownName(rawName) : rawName;
}

void DashboardViewModel::prefetchIcons(const QStringList& names, int limit, int size) const {
  if (kit::AppIconProvider* icons = m_context ? m_context->iconProvider() : nullptr)
    icons->prefetch(names, limit, size);
}

}  // namespace kelvra
