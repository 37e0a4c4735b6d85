#include "ui/kit/toolbar/time_range_toolbar_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "ui/kit/toolbar/preview_time_range_filter.h"

namespace kelvra::kit {
namespace {

// Records what the toolbar asks of the filter store.
class FakeTimeRangeFilter final : public TimeRangeFilter {
 public:
  QString granularity() const override { return m_granularity; }
  void setGranularity(const QString& granularity) override {
    ++setGranularityCalls;
    if (granularity == m_granularity) return;
    m_granularity = granularity;
    Q_EMIT granularityChanged();
  }
  QDateTime startDate() const override { return {}; }
  QDateTime endDate() const override { return {}; }
  bool isFollowingCurrent() const override { return atCurrent; }
  bool isAtCurrentPeriod() const override { return atCurrent; }
  QString rangeLabel() const override { return QStringLiteral("Last 7 Days"); }
  void goToPreviousPeriod() override {
    ++previousCalls;
    atCurrent = false;
    Q_EMIT rangeChanged();
  }
  void goToNextPeriod() override { ++nextCalls; }
  void jumpToCurrentPeriod(const QString& granularity) override {
    jumpedWith.append(granularity);
    atCurrent = true;
    Q_EMIT rangeChanged();
  }

  QString m_granularity = QStringLiteral("week");
  bool atCurrent = true;
  int setGranularityCalls = 0;
  int previousCalls = 0;
  int nextCalls = 0;
  QStringList jumpedWith;
};

TEST(TimeRangeToolbarModelTest, AtTheCurrentPeriodNextIsDisabled) {
  FakeTimeRangeFilter filter;
  TimeRangeToolbarModel model;
  model.setFilters(&filter);
  EXPECT_TRUE(model.atCurrentPeriod());
  EXPECT_FALSE(model.nextEnabled());
  EXPECT_EQ(model.nextToolTip(), QStringLiteral("Already at latest period"));
  EXPECT_EQ(model.rangeToolTip(), QStringLiteral("Viewing latest period"));
  EXPECT_EQ(model.previousToolTip(), QStringLiteral("Previous Week"));
  model.goToNextPeriod();
  EXPECT_EQ(filter.nextCalls, 0);
}

TEST(TimeRangeToolbarModelTest, OneStepBackEnablesNextAndTheJump) {
  FakeTimeRangeFilter filter;
  TimeRangeToolbarModel model;
  model.setFilters(&filter);
  QSignalSpy changed(&model, &TimeRangeToolbarModel::stateChanged);

  model.goToPreviousPeriod();
  EXPECT_EQ(filter.previousCalls, 1);
  EXPECT_GE(changed.count(), 1);
  EXPECT_TRUE(model.nextEnabled());
  EXPECT_EQ(model.nextToolTip(), QStringLiteral("Next Week"));
  EXPECT_EQ(model.rangeToolTip(), QStringLiteral("Jump to latest period"));
  model.goToNextPeriod();
  EXPECT_EQ(filter.nextCalls, 1);

  // The label jumps with the store's granularity, also when already current.
  model.jumpToCurrentPeriod();
  model.jumpToCurrentPeriod();
  EXPECT_EQ(filter.jumpedWith, QStringList({QStringLiteral("week"), QStringLiteral("week")}));
}

TEST(TimeRangeToolbarModelTest, SelectingTheSameOrAnUnknownGranularityChangesNothing) {
  FakeTimeRangeFilter filter;
  TimeRangeToolbarModel model;
  model.setFilters(&filter);
  model.selectGranularity(QStringLiteral("week"));
  model.selectGranularity(QStringLiteral("Week"));
  EXPECT_EQ(filter.setGranularityCalls, 0);
  model.selectGranularity(QStringLiteral("month"));
  EXPECT_EQ(filter.setGranularityCalls, 1);
  EXPECT_EQ(model.granularity(), QStringLiteral("month"));
  EXPECT_EQ(model.previousToolTip(), QStringLiteral("Previous Month"));
  EXPECT_EQ(model.granularities(),
            QStringList({QStringLiteral("day"), QStringLiteral("week"), QStringLiteral("month"), QStringLiteral("year")}));
}

TEST(TimeRangeToolbarModelTest, WithoutAFilterStoreEverythingIsInert) {
  TimeRangeToolbarModel model;
  EXPECT_FALSE(model.nextEnabled());
  model.goToPreviousPeriod();
  model.goToNextPeriod();
  model.jumpToCurrentPeriod();
  model.selectGranularity(QStringLiteral("day"));
  {
    FakeTimeRangeFilter filter;
    model.setFilters(&filter);
  }
  EXPECT_EQ(model.filters(), nullptr);
  EXPECT_FALSE(model.nextEnabled());
}

TEST(PreviewTimeRangeFilterTest, StepsPeriodsAndReturnsToTheCurrentOne) {
  PreviewTimeRangeFilter filter;
  filter.setNow(QDateTime(QDate(2026, 3, 18), QTime(15, 30)));
  EXPECT_EQ(filter.rangeLabel(), QStringLiteral("Today"));
  filter.goToPreviousPeriod();
  EXPECT_EQ(filter.rangeLabel(), QStringLiteral("Yesterday"));
  EXPECT_FALSE(filter.isAtCurrentPeriod());
  filter.goToNextPeriod();
  EXPECT_TRUE(filter.isAtCurrentPeriod());
  EXPECT_TRUE(filter.isFollowingCurrent());

  filter.setGranularity(QStringLiteral("week"));
  EXPECT_EQ(filter.rangeLabel(), QStringLiteral("Last 7 Days"));
  filter.goToPreviousPeriod();
  EXPECT_EQ(filter.startDate(), QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
  EXPECT_EQ(filter.endDate(), QDateTime(QDate(2026, 3, 11), QTime(23, 59, 59)));
}

}  // namespace
}  // namespace kelvra::kit
