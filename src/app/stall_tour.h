#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/navigation_destination.h"

class QQuickWindow;

namespace kelvra {

// The longest time the main thread's event loop could not turn while it
// measured: a precise heartbeat every 2 ms, and the longest gap between two
// beats less the interval. A click answered within that gap felt instant.
// On a busy machine a gap also holds the time other processes had the core,
// so the meter also keeps the most CPU time the main thread itself spent in
// one gap: the stall as a quiet machine would see it.
class MainThreadStallMeter : public QObject {
 public:
  explicit MainThreadStallMeter(QObject* parent = nullptr);
  void start();
  // The longest stall since start(), in milliseconds.
  double stop();
  // After stop(): the most main-thread CPU time in one gap, in milliseconds.
  double longestCpuMs() const;

 private:
  void beat();

  QTimer m_timer;
  QElapsedTimer m_clock;
  qint64 m_lastNs = 0;
  qint64 m_longestNs = 0;
  qint64 m_lastCpuNs = 0;
  qint64 m_longestCpuNs = 0;
};

// One destination's longest stalls: its first visit, hovering over its
// charts, switching Day, Week, Month and Year, and a later visit.
struct StallTourRow {
  std::string destination;
  double firstVisitMs = 0;
  double hoverMs = 0;
  double granularityMs = 0;
  double revisitMs = 0;
  // Screens with a grouping picker (reports): switching it to days.
  std::optional<double> byDayMs;
  // The same steps in the main thread's own CPU time.
  double firstVisitCpuMs = 0;
  double hoverCpuMs = 0;
  double granularityCpuMs = 0;
  double revisitCpuMs = 0;
  std::optional<double> byDayCpuMs;
};

// Tab-separated, a header line and one line per destination: the wall-clock
// columns, then the same in CPU time.
std::string formatStallTable(const std::vector<StallTourRow>& rows);

// Drives the application through every destination as a person would and
// records the main thread's longest stall in each step (the stall
// benchmark's harness, scripts/bench/stall/). Each step waits until the
// screens have settled before the next starts.
class StallTour : public QObject {
 public:
  struct Steps {
    std::vector<NavigationDestination> destinations;
    std::function<void(NavigationDestination)> navigate;
    std::function<void(const QString&)> selectGranularity;
    // Calls back once the screens have no pending work and stayed quiet.
    std::function<void(std::function<void()>)> whenSettled;
    QQuickWindow* window = nullptr;
    std::function<void(const std::vector<StallTourRow>&)> finished;
  };

  StallTour(Steps steps, QObject* parent = nullptr);
  void start();

 private:
  // An action returns how long it keeps going (a pointer sweep), in ms.
  using Action = std::function<int()>;
  void runNext();
  int navigate(NavigationDestination destination);
  // The shown screen's object with a day grouping, if any.
  QObject* groupingOwner() const;
  int hover();
  void moveTo(double x, double y);

  Steps m_steps;
  MainThreadStallMeter m_meter;
  // Each step: what it does, and where its figure goes.
  struct Step {
    Action act;
    std::function<void(double wallMs, double cpuMs)> record;
  };
  std::vector<Step> m_plan;
  std::size_t m_next = 0;
  std::vector<StallTourRow> m_rows;
};

}  // namespace kelvra
