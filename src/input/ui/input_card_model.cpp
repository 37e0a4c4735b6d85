#include "input_card_model.h"

namespace kelvra {

InputCardModel::InputCardModel(std::string traceLabel, QObject* parent)
    : QObject(parent), m_traceLabel(std::move(traceLabel)) {}

void InputCardModel::setContext(ScreenContext* context) {
  if (context == m_context) return;
  if (m_context) disconnect(m_context, nullptr, this, nullptr);
  if (m_context && m_context->filter()) disconnect(m_context->filter(), nullptr, this, nullptr);
  delete m_runner;
  m_runner = nullptr;
  m_context = context;
  if (m_context) {
    m_runner = new ScreenLoadRunner(m_context, NavigationDestination::input, m_traceLabel, this);
    connect(m_runner, &ScreenLoadRunner::isLoadingChanged, this, [this] {
      if (!m_runner->isLoading()) m_refreshing = false;
      Q_EMIT isLoadingChanged();
    });
    connect(m_context, &ScreenContext::environmentChanged, this, [this] { requestLoad(); });
    if (auto* filter = m_context->filter()) {
      connect(filter, &ScreenFilter::rangeChanged, this, &InputCardModel::filterMayHaveChanged);
      connect(filter, &ScreenFilter::refreshTokenChanged, this, &InputCardModel::filterMayHaveChanged);
    }
  }
  Q_EMIT contextChanged();
  Q_EMIT isLoadingChanged();
  requestLoad();
}

void InputCardModel::start() {
  if (m_started) return;
  m_started = true;
  requestLoad();
}

void InputCardModel::requestLoad(bool dataRefresh) {
  if (!m_started || !m_runner) return;
  m_refreshing = dataRefresh;
  m_loadedFilter = currentFilterKey();
  load();
  Q_EMIT isLoadingChanged();
}

InputCardModel::FilterKey InputCardModel::currentFilterKey() const {
  const ScreenFilter* filter = m_context ? m_context->filter() : nullptr;
  if (!filter) return {};
  return {filter->start(), filter->end(), filter->refreshToken()};
}

// A refresh can move the range and the token together, and a step of the
// range can signal twice; one load serves each new range and token. A new
// token with the same start is the application's refresh (a range that
// follows the clock ends later), unless a load shown as such still runs.
void InputCardModel::filterMayHaveChanged() {
  const FilterKey key = currentFilterKey();
  if (key == m_loadedFilter) return;
  const bool refresh = key.start == m_loadedFilter.start &&
                       key.refreshToken != m_loadedFilter.refreshToken &&
                       !(isLoading() && !m_refreshing);
  requestLoad(refresh);
}

Date InputCardModel::rangeStart() const {
  return m_context && m_context->filter() ? m_context->filter()->start() : Date{};
}

Date InputCardModel::rangeEnd() const {
  return m_context && m_context->filter() ? m_context->filter()->end() : Date{};
}

void InputCardModel::setErrorMessage(const QString& message) {
  if (message == m_errorMessage) return;
  m_errorMessage = message;
  Q_EMIT errorMessageChanged();
}

}  // namespace kelvra
