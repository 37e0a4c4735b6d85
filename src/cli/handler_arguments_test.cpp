#include "cli/handler_arguments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

#include "cli/cli_test_support.h"
#include "cli/json_writer.h"
#include "tests/support/temp_dir.h"

namespace kelvra::cli {
namespace {

// Tests run with TZ=UTC; the clock is Wednesday 2024-05-15T15:30:00.
const CalendarContext kCalendar{testing::kFixedNow, 1};

TEST(CliRanges, SinceSpecifiers) {
  struct Case {
    std::optional<std::string> since;
    std::string start;
  };
  const std::vector<Case> cases = {
      {std::nullopt, "2024-05-08T15:30:00"},
      {"ALL", "1970-01-01T00:00:00"},
      {" all\t", "1970-01-01T00:00:00"},
      {"all\n", "2024-05-08T15:30:00"},
      {"today", "2024-05-15T00:00:00"},
      {"yesterday", "2024-05-14T00:00:00"},
      {"this_week", "2024-05-13T00:00:00"},
      {"this_month", "2024-05-01T00:00:00"},
      {"this_year", "2024-01-01T00:00:00"},
      {"30D", "2024-04-15T15:30:00"},
      {"2w", "2024-05-01T15:30:00"},
      {"3m", "2024-02-15T15:30:00"},
      {"1y", "2023-05-15T15:30:00"},
      {"+2d", "2024-05-13T15:30:00"},
      {"0d", "2024-05-15T15:30:00"},
      {"-1d", "2024-05-16T15:30:00"},
      {"7", "2024-05-08T15:30:00"},
      {"7days", "2024-05-08T15:30:00"},
      {"yesterday2", "2024-05-08T15:30:00"},
      {"xd", "2024-05-08T15:30:00"},
      {"2024-05-01", "2024-05-01T00:00:00"},
      {"2024-05-01T10:20", "2024-05-01T10:20:00"},
      {"2024-02-30", "2024-05-08T15:30:00"},
      {"-9223372036854775808d", "2024-05-15T15:30:00"},
      {"99999999999y", "2024-05-15T15:30:00"},
  };
  for (const auto& c : cases) {
    const DateRange range = parseRangeStart(c.since, std::nullopt, kCalendar);
    EXPECT_EQ(range.start, c.start) << c.since.value_or("(none)");
    EXPECT_EQ(range.end, "2024-05-16T00:00:00");
  }
  EXPECT_EQ(parseRangeStart(std::string("this_week"), std::nullopt, {testing::kFixedNow, 0}).start,
            "2024-05-12T00:00:00");
  // Month arithmetic stays within the target month.
  const double march31 = 1711899000;  // 2024-03-31T15:30:00
  EXPECT_EQ(parseRangeStart(std::string("1m"), std::nullopt, {march31, 1}).start,
            "2024-02-29T15:30:00");
}

// Day arithmetic keeps the wall-clock time across a daylight-saving change.
TEST(CliRanges, CalendarArithmeticAcrossDaylightSaving) {
  struct ZoneReset {
    ~ZoneReset() { tzset(); }
  } reset;  // destroyed after the variable is restored
  kelvra::testing::ScopedEnv zone("TZ", "America/New_York");
  tzset();
  const double now = 1710099000;  // 2024-03-10T15:30:00-04:00, the day clocks went forward
  EXPECT_EQ(formatLocalTimestamp(now), "2024-03-10T15:30:00");
  EXPECT_EQ(parseRangeStart(std::string("1d"), std::nullopt, {now, 0}).start,
            "2024-03-09T15:30:00");
  const DateRange today = parseRangeStart(std::string("today"), std::nullopt, {now, 0});
  EXPECT_EQ(today.start, "2024-03-10T00:00:00");
  EXPECT_EQ(today.end, "2024-03-11T00:00:00");
  EXPECT_EQ(parseRangeStart(std::string("all"), std::nullopt, {now, 0}).start,
            "1969-12-31T19:00:00");
  EXPECT_EQ(parseISOTimestamp("2024-03-10T03:00:00"), 1710054000);
}

TEST(CliRanges, UntilAndTimestamps) {
  EXPECT_EQ(parseRangeStart(std::nullopt, std::string("2024-05-01"), kCalendar).end,
            "2024-05-01T00:00:00");
  EXPECT_EQ(parseRangeStart(std::nullopt, std::string("2024-05-01T13:45:10"), kCalendar).end,
            "2024-05-01T13:45:10");
  EXPECT_EQ(parseRangeStart(std::nullopt, std::string("nonsense"), kCalendar).end,
            "2024-05-16T00:00:00");
  EXPECT_EQ(parseISOTimestamp("2024-05-16T00:00:00"), 1715817600);
  EXPECT_EQ(parseISOTimestamp("2024-05-16"), 0);
  EXPECT_EQ(formatLocalTimestamp(0), "1970-01-01T00:00:00");
}

TEST(CliArguments, Readers) {
  const Json args = {{"t25", "25"},         {"t255", "25.5"},
                     {"d", 25.9},           {"neg", -3.7},
                     {"b", true},           {"i", 42},
                     {"big", 1e300},        {"nan", std::nan("")},
                     {"s900", "900"},       {"sp900", " 900"},
                     {"empty", ""},         {"u", std::numeric_limits<std::uint64_t>::max()},
                     {"arr", Json::array()}};
  EXPECT_EQ(integerArgument("t25", 7, &args), 25);
  EXPECT_EQ(integerArgument("t255", 7, &args), 7);
  EXPECT_EQ(integerArgument("d", 7, &args), 25);
  EXPECT_EQ(integerArgument("neg", 7, &args), -3);
  EXPECT_EQ(integerArgument("b", 7, &args), 7);
  EXPECT_EQ(integerArgument("empty", 7, &args), 7);
  EXPECT_EQ(integerArgument("big", 7, &args), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(integerArgument("nan", 7, &args), 7);
  EXPECT_EQ(integerArgument("u", 7, &args), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(integerArgument("absent", 7, nullptr), 7);
  EXPECT_EQ(numberArgument("s900", &args, 1), 900.0);
  EXPECT_EQ(numberArgument("sp900", &args, 1), 1.0);
  EXPECT_EQ(numberArgument("i", &args, 1), 42.0);
  EXPECT_EQ(numberArgument("arr", &args, 1), 1.0);
  EXPECT_EQ(stringArgument("i", &args), "42");
  EXPECT_EQ(stringArgument("b", &args), "1");
  EXPECT_EQ(stringArgument("empty", &args), "");
  EXPECT_EQ(stringArgument("d", &args), "25.9");
  EXPECT_EQ(stringArgument("arr", &args), std::nullopt);
}

TEST(CliArguments, RowHelpers) {
  std::vector<Json> rows = {{{"delta_seconds", 100.0}, {"id", 1}},
                            {{"delta_seconds", -300.0}, {"id", 2}},
                            {{"delta_seconds", 200.0}, {"id", 3}},
                            {{"delta_seconds", -100.0}, {"id", 4}}};
  sortRowsByDeltaMagnitude(rows);
  std::vector<int> order;
  for (const auto& row : rows) order.push_back(row["id"]);
  EXPECT_EQ(order, (std::vector<int>{2, 3, 1, 4}));

  std::vector<Json> buckets = {
      {{"bucket", "60m+"}}, {{"bucket", "1-5m"}}, {{"bucket", "odd"}}, {{"bucket", "<1m"}}};
  sortRowsByListedOrder(buckets, "bucket", {"<1m", "1-5m", "60m+"});
  EXPECT_EQ(buckets[0]["bucket"], "odd");
  EXPECT_EQ(buckets[1]["bucket"], "<1m");
  EXPECT_EQ(buckets[3]["bucket"], "60m+");

  EXPECT_EQ(addAverageSecondsPerDay(
                {{"total_seconds", 90.0}, {"days_observed", 3}})["average_seconds_per_day"],
            30.0);
  EXPECT_EQ(addAverageSecondsPerDay(
                {{"total_seconds", 90.0}, {"days_observed", 0}})["average_seconds_per_day"],
            90.0);
}

TEST(CliJsonWriter, Layout) {
  EXPECT_EQ(
      writeJson(
          Json{{"b", 3600.0}, {"a", "x/y\"\n\x01"}, {"c", Json::array()}, {"d", Json::object()}}),
      "{\n  \"a\" : \"x\\/y\\\"\\n\\u0001\",\n  \"b\" : 3600,\n  \"c\" : [],\n  \"d\" : {}\n}");
  EXPECT_EQ(writeJson(Json(0.1)), "0.1");
  EXPECT_EQ(writeJson(Json(-2.5)), "-2.5");
  EXPECT_EQ(writeJson(Json(1e20)), "1e+20");
  EXPECT_EQ(writeJson(Json(std::int64_t{-7})), "-7");
  EXPECT_EQ(writeJson(Json("caf\xc3\xa9 \xff")), "\"caf\xc3\xa9 \xef\xbf\xbd\"");
  EXPECT_EQ(writeJson(Json::array({true, nullptr})), "[\n  true,\n  null\n]");
  EXPECT_THROW(writeJson(Json{{"x", std::numeric_limits<double>::infinity()}}),
               JsonSerializationError);
  EXPECT_THROW(writeJson(Json(std::nan(""))), JsonSerializationError);
}

}  // namespace
}  // namespace kelvra::cli
