#include "ui/kit/ticker/ticker_controller.h"

#include <algorithm>
#include <cmath>

#include "base/preferences.h"
#include "ui/kit/ticker/ticker_offset.h"

namespace kelvra::kit {

namespace {
// A whole pixel per step keeps text crisp and the motion even; at the
// overview's 35 pixels a second that is 35 steps, and faster speeds take
// longer steps rather than more of them.
constexpr double kMostStepsPerSecond = 40;
}  // namespace

TickerController::TickerController(QObject* parent) : TickerController(Clock::system(), parent) {}

TickerController::TickerController(const Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock), m_lastUpdate(clock.secondsSince1970()) {
  m_pauseOnHover = pauseOnHoverPreference(*standardPreferences());
  m_stepTimer.setTimerType(Qt::PreciseTimer);
  m_stepTimer.setInterval(stepInterval());
  connect(&m_stepTimer, &QTimer::timeout, this, &TickerController::advance);
}

bool TickerController::autoScrollPreference(const PreferencesStore& preferences) {
  return preferences.boolValue("insightTickerAutoScroll").value_or(true);
}

bool TickerController::pauseOnHoverPreference(const PreferencesStore& preferences) {
  return preferences.boolValue("insightTickerPauseOnHover").value_or(true);
}

void TickerController::setSpeed(double speed) {
  if (speed == m_speed) return;
  rebase();
  m_speed = speed;
  m_stepTimer.setInterval(stepInterval());
  Q_EMIT speedChanged();
}

int TickerController::stepInterval() const {
  const double stepsPerSecond = std::clamp(std::abs(m_speed), 1.0, kMostStepsPerSecond);
  return static_cast<int>(std::lround(1000.0 / stepsPerSecond));
}

void TickerController::setContentWidth(double width) {
  if (width == m_contentWidth) return;
  const bool wasRunning = running();
  m_contentWidth = width;
  Q_EMIT geometryChanged();
  updateRunning(wasRunning);
  advance();
}

void TickerController::setAvailableWidth(double width) {
  if (width == m_availableWidth) return;
  const bool wasRunning = running();
  m_availableWidth = width;
  Q_EMIT geometryChanged();
  updateRunning(wasRunning);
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
  // A paused or hidden ticker keeps the offset it had when it stopped.
  if (!advancing()) return;
  setOffset(tickerOffset(elapsed(), m_speed, m_accumulatedOffset, m_contentWidth, m_availableWidth));
}

void TickerController::rebase() {
  if (advancing()) {
    m_accumulatedOffset = tickerFoldedOffset(elapsed(), m_speed, m_accumulatedOffset, m_contentWidth);
  }
  m_lastUpdate = m_clock.secondsSince1970();
}

void TickerController::setHovering(bool hovering) {
  rebase();
  const bool wasRunning = running();
  const bool paused = hovering && m_pauseOnHover;
  if (paused != m_isHovering) {
    m_isHovering = paused;
    Q_EMIT isHoveringChanged();
  }
  updateRunning(wasRunning);
  advance();
}

void TickerController::setActive(bool active) {
  if (active == m_active) return;
  rebase();
  const bool wasRunning = running();
  m_active = active;
  Q_EMIT activeChanged();
  updateRunning(wasRunning);
  advance();
}

void TickerController::updateRunning(bool wasRunning) {
  const bool now = running();
  if (now && !m_stepTimer.isActive()) m_stepTimer.start();
  if (!now) m_stepTimer.stop();
  if (wasRunning != now) Q_EMIT runningChanged();
}

void TickerController::setOffset(double offset) {
  if (offset == m_offset) return;
  m_offset = offset;
  Q_EMIT offsetChanged();
}

}  // namespace kelvra::kit
