// The retention: samples older than 30 days become hours (min, max, last), hours older than
// a year become days; newer rows stay as they are.
#include "history/HistoryQuery.h"
#include "history/HistoryRetention.h"
#include "history/HistoryStore.h"
#include "history/UtcTime.h"
#include "tests/history/HistoryFixture.h"

namespace {

using RetentionTest = test::HistoryFolder;

const DriveKey kDrive{"QUORVAN ZR-256T3A", "QV23A0456781", 0};
const int64_t kDay0 = *ParseUtc("2026-01-01");

HistorySample Sample(const char* time, int64_t temperature, int64_t life) {
  HistorySample sample = test::SampleAt(*ParseUtc(time), temperature);
  sample[Measure::Life] = life;
  sample.raw = {{"C2", static_cast<uint64_t>(temperature)}};
  return sample;
}

size_t Index(Measure m) { return static_cast<size_t>(m); }

std::vector<HistoryRow> Rows(HistoryStore& store) {
  std::vector<HistoryRow> rows;
  EXPECT_EQ(QueryHistory(store.Database(), {}, rows), HistoryOutcome::Ok);
  return rows;
}

class Filled : public RetentionTest {
 protected:
  void SetUp() override {
    RetentionTest::SetUp();
    // The writes' own compaction finds nothing old: the last sample is 24 days after the first.
    ASSERT_EQ(store.Open(DbPath()), HistoryOutcome::Ok);
    for (const HistorySample& sample :
         {Sample("2026-01-01T01:00:00Z", 30, 90), Sample("2026-01-01T01:20:00Z", 50, 90),
          Sample("2026-01-01T01:40:00Z", 40, 89), Sample("2026-01-01T05:10:00Z", 45, 88),
          Sample("2026-01-25T12:00:00Z", 33, 87)})
      ASSERT_EQ(store.Write(kDrive, sample), HistoryOutcome::Ok);
  }
  HistoryStore store;
};

TEST_F(Filled, SamplesOlderThan30DaysBecomeHours) {
  ASSERT_EQ(store.Compact(kDay0 + 40 * kDaySeconds), HistoryOutcome::Ok);
  const auto rows = Rows(store);
  ASSERT_EQ(rows.size(), 3u);
  const HistoryRow& first = rows[0];
  EXPECT_EQ(first.utc, *ParseUtc("2026-01-01T01:00:00Z"));
  EXPECT_EQ(first.span, kHourSeconds);
  EXPECT_EQ(first.count, 3);
  EXPECT_EQ(first.min[Index(Measure::Temperature)], 30);
  EXPECT_EQ(first.max[Index(Measure::Temperature)], 50);
  EXPECT_EQ(first.last[Index(Measure::Temperature)], 40);
  EXPECT_EQ(first.last[Index(Measure::Life)], 89);
  EXPECT_FALSE(first.last[Index(Measure::MediaErrors)]);  // never sampled: no value
  EXPECT_EQ(first.raw, (std::vector<RawField>{{"C2", 40}}));
  EXPECT_EQ(rows[1].span, kHourSeconds);
  EXPECT_EQ(rows[1].count, 1);
  // Within 30 days: the sample itself.
  EXPECT_EQ(rows[2].span, 0);
  EXPECT_EQ(rows[2].utc, *ParseUtc("2026-01-25T12:00:00Z"));
  EXPECT_EQ(test::CountOf(store.Database(), "SELECT count(*) FROM samples"), 1);
}

TEST_F(Filled, HoursOlderThanAYearBecomeDays) {
  ASSERT_EQ(store.Compact(kDay0 + 40 * kDaySeconds), HistoryOutcome::Ok);
  ASSERT_EQ(store.Compact(kDay0 + 380 * kDaySeconds), HistoryOutcome::Ok);
  const auto rows = Rows(store);
  ASSERT_EQ(rows.size(), 2u);
  const HistoryRow& day = rows[0];
  EXPECT_EQ(day.utc, kDay0);
  EXPECT_EQ(day.span, kDaySeconds);
  EXPECT_EQ(day.count, 4);
  EXPECT_EQ(day.min[Index(Measure::Temperature)], 30);
  EXPECT_EQ(day.max[Index(Measure::Temperature)], 50);
  EXPECT_EQ(day.last[Index(Measure::Temperature)], 45);  // the day's last sample, 05:10
  EXPECT_EQ(day.min[Index(Measure::Life)], 88);
  EXPECT_EQ(day.max[Index(Measure::Life)], 90);
  EXPECT_EQ(day.raw, (std::vector<RawField>{{"C2", 45}}));
  // The sample of 25 January is older than 30 days but not a year: an hour.
  EXPECT_EQ(rows[1].span, kHourSeconds);
  EXPECT_EQ(test::CountOf(store.Database(), "SELECT count(*) FROM summaries WHERE span = 3600"), 1);
}

TEST_F(Filled, OneStepFromSamplesToDaysAfterALongPause) {
  ASSERT_EQ(store.Compact(kDay0 + 800 * kDaySeconds), HistoryOutcome::Ok);
  const auto rows = Rows(store);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].span, kDaySeconds);
  EXPECT_EQ(rows[0].count, 4);
  EXPECT_EQ(rows[1].span, kDaySeconds);
  EXPECT_EQ(test::CountOf(store.Database(), "SELECT count(*) FROM samples"), 0);
}

TEST_F(Filled, ALateSampleJoinsItsHour) {
  ASSERT_EQ(store.Compact(kDay0 + 40 * kDaySeconds), HistoryOutcome::Ok);
  ASSERT_EQ(store.Write(kDrive, Sample("2026-01-01T01:50:00Z", 70, 89)), HistoryOutcome::Ok);
  ASSERT_EQ(store.Compact(kDay0 + 40 * kDaySeconds), HistoryOutcome::Ok);
  const HistoryRow hour = Rows(store)[0];
  EXPECT_EQ(hour.count, 4);
  EXPECT_EQ(hour.min[Index(Measure::Temperature)], 30);
  EXPECT_EQ(hour.max[Index(Measure::Temperature)], 70);
  EXPECT_EQ(hour.last[Index(Measure::Temperature)], 70);
}

TEST_F(RetentionTest, WritesCompactOnceADayOfTheSamplesClock) {
  HistoryStore store;
  ASSERT_EQ(store.Open(DbPath()), HistoryOutcome::Ok);
  const auto samples = [&] {
    return test::CountOf(store.Database(), "SELECT count(*) FROM samples");
  };
  ASSERT_EQ(store.Write(kDrive, test::SampleAt(kDay0, 30)), HistoryOutcome::Ok);
  ASSERT_EQ(store.Write(kDrive, test::SampleAt(kDay0 + 12 * kHourSeconds, 31)), HistoryOutcome::Ok);
  // 31 days on, the first write of a new day compacts both into their hours.
  ASSERT_EQ(store.Write(kDrive, test::SampleAt(kDay0 + 31 * kDaySeconds, 32)), HistoryOutcome::Ok);
  EXPECT_EQ(samples(), 1);
  EXPECT_EQ(test::CountOf(store.Database(), "SELECT count(*) FROM summaries"), 2);
  // A late sample of day 0 waits for the next day's compaction, then joins its hour.
  ASSERT_EQ(store.Write(kDrive, test::SampleAt(kDay0 + 6 * kHourSeconds, 33)), HistoryOutcome::Ok);
  ASSERT_EQ(store.Write(kDrive, test::SampleAt(kDay0 + 31 * kDaySeconds + 23 * kHourSeconds, 34)),
            HistoryOutcome::Ok);
  EXPECT_EQ(samples(), 3);
  ASSERT_EQ(store.Write(kDrive, test::SampleAt(kDay0 + 32 * kDaySeconds, 35)), HistoryOutcome::Ok);
  EXPECT_EQ(samples(), 3);
  EXPECT_EQ(test::CountOf(store.Database(), "SELECT sum(count) FROM summaries"), 3);
}

}  // namespace
