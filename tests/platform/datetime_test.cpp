/*
 * Pins the conversions between calendar fields, the VbDate day number and its text forms. A VbDate
 * counts days, with the time of day as a fraction, so the cases build values with MakeDate and
 * then format, split or parse them.
 */
#include "platform/datetime.h"

#include <gtest/gtest.h>

namespace qxd {
namespace {

TEST(DateTime, DaysSinceTheEpoch) {
  EXPECT_DOUBLE_EQ(MakeDate({1899, 12, 30}), 0);
  // Day 0 is 30 December 1899, which puts 1 January 1900 at 2.
  EXPECT_DOUBLE_EQ(MakeDate({1900, 1, 1}), 2);
  EXPECT_DOUBLE_EQ(MakeDate({2009, 4, 1}), 39904);
  EXPECT_DOUBLE_EQ(MakeDate({1899, 12, 30, 12, 0, 0}), 0.5);
}

TEST(DateTime, Formats) {
  const VbDate d = MakeDate({2009, 4, 1, 3, 0, 5});
  EXPECT_EQ(FormatStamp(d), "2009/04/01 03:00:05");
  EXPECT_EQ(FormatYmd(d), "20090401");
  EXPECT_EQ(FormatDay(d), "2009/04/01");
  EXPECT_EQ(FormatFileStamp(d), "090401-030005");
  // The hour carries no leading zero here, unlike in FormatStamp.
  EXPECT_EQ(FormatTimeOfDay(MakeDate({2026, 1, 2, 9, 5, 3})), "9:05:03");
  EXPECT_EQ(FormatGeneral(d), "2009/04/01 3:00:05");
  // Exactly midnight, the time is left out altogether.
  EXPECT_EQ(FormatGeneral(MakeDate({2009, 4, 1})), "2009/04/01");
}

TEST(DateTime, WeekdaySundayIsOne) {
  EXPECT_EQ(Weekday(MakeDate({2026, 12, 20})), 1);  // Sunday
  EXPECT_EQ(Weekday(MakeDate({2026, 12, 19})), 7);  // Saturday
  // A late time must not round up into the next weekday.
  EXPECT_EQ(Weekday(MakeDate({2026, 12, 21, 23, 59, 59})), 2);
}

TEST(DateTime, SplitRoundTrips) {
  // One second before midnight on the last of February: a fraction rounded upwards would carry
  // into March.
  const DateParts p = SplitDate(MakeDate({2026, 2, 28, 23, 59, 59}));
  EXPECT_EQ(p.year, 2026);
  EXPECT_EQ(p.month, 2);
  EXPECT_EQ(p.day, 28);
  EXPECT_EQ(p.hour, 23);
  EXPECT_EQ(p.minute, 59);
  EXPECT_EQ(p.second, 59);
}

TEST(DateTime, Parse) {
  EXPECT_EQ(ParseDate("2009/04/01 03:00:05"), MakeDate({2009, 4, 1, 3, 0, 5}));
  EXPECT_EQ(ParseDate("2009/4/1"), MakeDate({2009, 4, 1}));
  EXPECT_EQ(ParseDate("2009-04-01 3:00"), MakeDate({2009, 4, 1, 3, 0, 0}));
  EXPECT_EQ(ParseDate("2009/04/01 03:00:05\r"), MakeDate({2009, 4, 1, 3, 0, 5}));
  EXPECT_FALSE(ParseDate("not a date"));
  // An impossible day is refused, not rolled over into March.
  EXPECT_FALSE(ParseDate("2009/02/30"));
  EXPECT_FALSE(ParseDate(""));
  EXPECT_FALSE(ParseDate("2009/04/01 25:00:00"));
}

}  // namespace
}  // namespace qxd
