#include "app/stall_tour.h"

#include <QMouseEvent>
#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace kelvra {

namespace {
constexpr int kBeatMs = 2;
// Pointer sweeps over the screen: rows at these fractions of the height,
// one move per frame.
constexpr double kHoverRows[] = {0.3, 0.5, 0.7};
constexpr int kMovesPerRow = 24;
constexpr int kMoveIntervalMs = 16;

qint64 threadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}
}  // namespace

MainThreadStallMeter::MainThreadStallMeter(QObject* parent) : QObject(parent) {
  m_timer.setTimerType(Qt::PreciseTimer);
  m_timer.setInterval(kBeatMs);
  connect(&m_timer, &QTimer::timeout, this, [this] { beat(); });
}

void MainThreadStallMeter::start() {
  m_clock.start();
  m_lastNs = 0;
  m_longestNs = 0;
  m_lastCpuNs = threadCpuNs();
  m_longestCpuNs = 0;
  m_timer.start();
}

void MainThreadStallMeter::beat() {
  const qint64 now = m_clock.nsecsElapsed();
  m_longestNs = std::max(m_longestNs, now - m_lastNs - qint64(kBeatMs) * 1'000'000);
  m_lastNs = now;
  const qint64 cpu = threadCpuNs();
  m_longestCpuNs = std::max(m_longestCpuNs, cpu - m_lastCpuNs);
  m_lastCpuNs = cpu;
}

double MainThreadStallMeter::stop() {
  beat();
  m_timer.stop();
  return double(std::max<qint64>(m_longestNs, 0)) / 1e6;
}

double MainThreadStallMeter::longestCpuMs() const {
  return double(m_longestCpuNs) / 1e6;
}

std::string formatStallTable(const std::vector<StallTourRow>& rows) {
  std::string text =
      "destination\tfirst_visit_ms\thover_ms\tday_week_month_year_ms\tby_day_ms\trevisit_ms"
      "\tfirst_visit_cpu_ms\thover_cpu_ms\tday_week_month_year_cpu_ms\tby_day_cpu_ms\trevisit_cpu_ms\n";
  const auto optional = [](const std::optional<double>& ms) {
    char cell[32] = "";
    if (ms) std::snprintf(cell, sizeof cell, "%.1f", *ms);
    return std::string(cell);
  };
  char line[512];
  for (const auto& row : rows) {
    std::snprintf(line, sizeof line, "%s\t%.1f\t%.1f\t%.1f\t%s\t%.1f\t%.1f\t%.1f\t%.1f\t%s\t%.1f\n",
                  row.destination.c_str(), row.firstVisitMs, row.hoverMs, row.granularityMs,
                  optional(row.byDayMs).c_str(), row.revisitMs, row.firstVisitCpuMs, row.hoverCpuMs,
                  row.granularityCpuMs, optional(row.byDayCpuMs).c_str(), row.revisitCpuMs);
    text += line;
  }
  return text;
}

StallTour::StallTour(Steps steps, QObject* parent)
    : QObject(parent), m_steps(std::move(steps)), m_meter(this) {
  m_rows.reserve(m_steps.destinations.size());
  for (const auto destination : m_steps.destinations)
    m_rows.push_back({std::string(rawValue(destination))});
  // First visits in the year, each followed by a sweep over its charts and
  // the four periods (ending on the year again); then every screen again.
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const auto destination = m_steps.destinations[i];
    m_plan.push_back({[this, destination] { return navigate(destination); },
                      [this, i](double ms, double cpu) {
                        m_rows[i].firstVisitMs = ms;
                        m_rows[i].firstVisitCpuMs = cpu;
                      }});
    m_plan.push_back({[this] { return hover(); }, [this, i](double ms, double cpu) {
                        m_rows[i].hoverMs = ms;
                        m_rows[i].hoverCpuMs = cpu;
                      }});
    for (const char* granularity : {"day", "week", "month", "year"}) {
      m_plan.push_back({[this, granularity] {
                          m_steps.selectGranularity(QString::fromLatin1(granularity));
                          return 0;
                        },
                        [this, i](double ms, double cpu) {
                          m_rows[i].granularityMs = std::max(m_rows[i].granularityMs, ms);
                          m_rows[i].granularityCpuMs = std::max(m_rows[i].granularityCpuMs, cpu);
                        }});
    }
    // The reports' grouping by day on the year (365 bars and rows), and back.
    m_plan.push_back({[this] {
                        if (QObject* owner = groupingOwner())
                          owner->setProperty("grouping", QStringLiteral("day"));
                        return 0;
                      },
                      [this, i](double ms, double cpu) {
                        if (!groupingOwner()) return;
                        m_rows[i].byDayMs = ms;
                        m_rows[i].byDayCpuMs = cpu;
                      }});
    m_plan.push_back({[this] {
                        if (QObject* owner = groupingOwner())
                          owner->setProperty("grouping", QStringLiteral("app"));
                        return 0;
                      },
                      [](double, double) {}});
  }
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const auto destination = m_steps.destinations[i];
    m_plan.push_back({[this, destination] { return navigate(destination); },
                      [this, i](double ms, double cpu) {
                        m_rows[i].revisitMs = ms;
                        m_rows[i].revisitCpuMs = cpu;
                      }});
  }
}

void StallTour::start() {
  m_steps.selectGranularity(QStringLiteral("year"));
  m_steps.whenSettled([this] { runNext(); });
}

void StallTour::runNext() {
  if (m_next == m_plan.size()) {
    m_steps.finished(m_rows);
    return;
  }
  const Step& step = m_plan[m_next++];
  m_meter.start();
  // The action runs from the event loop, inside the measured time.
  QTimer::singleShot(0, this, [this, &step] {
    const int busyMs = step.act();
    QTimer::singleShot(busyMs, this, [this, &step] {
      m_steps.whenSettled([this, &step] {
        const double wallMs = m_meter.stop();
        step.record(wallMs, m_meter.longestCpuMs());
        runNext();
      });
    });
  });
}

QObject* StallTour::groupingOwner() const {
  if (!m_steps.window) return nullptr;
  // From the window: an application window's content is its QObject child,
  // not its content item's.
  const auto objects = m_steps.window->findChildren<QObject*>();
  for (QObject* object : objects) {
    const QVariant options = object->property("groupingOptions");
    if (options.isValid() && options.toStringList().contains(QStringLiteral("day"))) return object;
  }
  return nullptr;
}

int StallTour::navigate(NavigationDestination destination) {
  m_steps.navigate(destination);
  return 0;
}

int StallTour::hover() {
  if (!m_steps.window) return 0;
  const double width = m_steps.window->width();
  const double height = m_steps.window->height();
  int tick = 0;
  for (const double row : kHoverRows) {
    for (int i = 0; i < kMovesPerRow; ++i) {
      const double x = width * (0.25 + 0.7 * i / (kMovesPerRow - 1));
      QTimer::singleShot(kMoveIntervalMs * tick++, this, [this, x, y = height * row] { moveTo(x, y); });
    }
  }
  return kMoveIntervalMs * tick;
}

void StallTour::moveTo(double x, double y) {
  QQuickWindow* window = m_steps.window;
  if (!window) return;
  const QPointF local(x, y);
  QMouseEvent move(QEvent::MouseMove, local, local, window->mapToGlobal(local), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier, QPointingDevice::primaryPointingDevice());
  QCoreApplication::sendEvent(window, &move);
}

}  // namespace kelvra
