#include "ui/kit/ticker/ticker_controller.h"

#include "base/preferences.h"
#include "ui/kit/ticker/ticker_offset.h"

namespace kelvra::kit {

TickerController::TickerController(QObject* parent) : TickerController(Clock::system(), parent) {}

TickerController::TickerController(const Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock), m_lastUpdate(clock.secondsSince1970()) {
  m_pauseOnHover = pauseOnHoverPreference(*standardPreferences());
}

bool TickerController::autoScrollPreference(const PreferencesStore& preferences) {
  return preferences.boolValue("insightTickerAutoScroll").value_or(true);
}

bool TickerController::pauseOnHoverPreference(const PreferencesStore& preferences) {
  return preferences.boolValue("insightTickerPauseOnHover").value_or(true);
}

void TickerController::setSpeed(double speed) {
  if (speed == m_speed) return;
  m_speed = speed;
  Q_EMIT speedChanged();
}

void TickerController::setContentWidth(double width) {
  if (width == m_contentWidth) return;
  const bool wasRunning = running();
  m_contentWidth = width;
  Q_EMIT geometryChanged();
  if (wasRunning != running()) Q_EMIT runningChanged();
  advance();
}

void TickerController::setAvailableWidth(double width) {
  if (width == m_availableWidth) return;
  const bool wasRunning = running();
  m_availableWidth = width;
  Q_EMIT geometryChanged();
  if (wasRunning != running()) Q_EMIT runningChanged();
  advance();
}

void TickerController::setPauseOnHover(bool pause) {
  if (pause == m_pauseOnHover) return;
  m_pauseOnHover = pause;
  Q_EMIT pauseOnHoverChanged();
}

bool TickerController::needsScroll() const { return tickerNeedsScroll(m_contentWidth, m_availableWidth); }

double TickerController::elapsed() const { return m_clock.secondsSince1970() - m_lastUpdate; }

void TickerController::appear() {
  m_lastUpdate = m_clock.secondsSince1970();
  advance();
}

void TickerController::advance() {
  // A paused ticker keeps the offset it had when the pointer came in.
  if (m_isHovering) return;
  setOffset(tickerOffset(elapsed(), m_speed, m_accumulatedOffset, m_contentWidth, m_availableWidth));
}

void TickerController::setHovering(bool hovering) {
  if (!m_isHovering) {
    m_accumulatedOffset = tickerFoldedOffset(elapsed(), m_speed, m_accumulatedOffset, m_contentWidth);
  }
  m_lastUpdate = m_clock.secondsSince1970();
  const bool wasRunning = running();
  const bool paused = hovering && m_pauseOnHover;
  if (paused != m_isHovering) {
    m_isHovering = paused;
    Q_EMIT isHoveringChanged();
  }
  if (wasRunning != running()) Q_EMIT runningChanged();
  advance();
}

void TickerController::setOffset(double offset) {
  if (offset == m_offset) return;
  m_offset = offset;
  Q_EMIT offsetChanged();
}

}  // namespace kelvra::kit
