/*
 * Converts between calendar fields, text and the day-number form of a date. MakeDate and SplitDate
 * are the core: they go through a day count from 1970, shifted by kEpochOffset. The Format
 * functions take their fields from SplitDate, and ParseDate checks its input before it calls
 * MakeDate, which checks nothing itself. Times are handled in whole seconds.
 */
#include "platform/datetime.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace qxd {
namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
long DaysFromCivil(int y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last. 1 March is then day 0 of the year and 29 February day 365.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down: year -1
  // falls in era -1 as its year 399.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(long z, int& y, int& m, int& d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  // The corrections take out leap days before the division. Day 1460 is the last of the fourth
  // year: 1459 / 365 gives 3, where 1460 / 365 would give 4.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// This comes to -25569.
const long kEpochOffset = DaysFromCivil(1899, 12, 30);

bool ValidDay(int y, int m, int d) {
  // A year below 100 is refused, not expanded to a century.
  if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int max = days[m - 1];
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) max = 29;
  return d <= max;
}

std::string Fmt(const char* format, int a, int b, int c) {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, a, b, c);
  return buf;
}

}  // namespace

VbDate MakeDate(const DateParts& p) {
  const double days = static_cast<double>(DaysFromCivil(p.year, p.month, p.day) - kEpochOffset);
  const double time = (p.hour * 3600.0 + p.minute * 60.0 + p.second) / 86400.0;
  // Before the epoch the fraction counts away from zero, as the suite stores it.
  return days >= 0 ? days + time : days - time;
}

DateParts SplitDate(VbDate value) {
  DateParts p;
  // Truncation matches the way MakeDate stores days before the epoch: -1.25 is day -1 at 06:00.
  // Rounding down would give day -2 at 18:00.
  double whole = std::trunc(value);
  double frac = std::fabs(value - whole);
  long seconds = std::lround(frac * 86400.0);
  // Rounding can reach a full day: 1.999999 gives 86400 seconds, which becomes day 2 at 00:00:00,
  // so the hour never shows as 24.
  if (seconds >= 86400) {
    seconds -= 86400;
    whole += value >= 0 ? 1 : -1;
  }
  CivilFromDays(static_cast<long>(whole) + kEpochOffset, p.year, p.month, p.day);
  p.hour = static_cast<int>(seconds / 3600);
  p.minute = static_cast<int>(seconds / 60 % 60);
  p.second = static_cast<int>(seconds % 60);
  return p;
}

VbDate DateOnly(VbDate value) { return std::trunc(value); }

int Weekday(VbDate value) {
  const long days = static_cast<long>(std::floor(DateOnly(value)));
  // 1899-12-30 was a Saturday (7).
  long w = (days + 6) % 7;
  // The remainder of a negative number is negative in C++: day -7 gives -1, which becomes 6 and so
  // Saturday.
  if (w < 0) w += 7;
  return static_cast<int>(w) + 1;
}

std::string FormatStamp(VbDate value) {
  const DateParts p = SplitDate(value);
  return Fmt("%04d/%02d/%02d", p.year, p.month, p.day) + " " + Fmt("%02d:%02d:%02d", p.hour, p.minute, p.second);
}

std::string FormatDay(VbDate value) {
  const DateParts p = SplitDate(value);
  return Fmt("%04d/%02d/%02d", p.year, p.month, p.day);
}

std::string FormatYmd(VbDate value) {
  const DateParts p = SplitDate(value);
  return Fmt("%04d%02d%02d", p.year, p.month, p.day);
}

std::string FormatFileStamp(VbDate value) {
  const DateParts p = SplitDate(value);
  return Fmt("%02d%02d%02d", p.year % 100, p.month, p.day) + "-" + Fmt("%02d%02d%02d", p.hour, p.minute, p.second);
}

std::string FormatTimeOfDay(VbDate value) {
  const DateParts p = SplitDate(value);
  return Fmt("%d:%02d:%02d", p.hour, p.minute, p.second);
}

std::string FormatGeneral(VbDate value) {
  const double whole = std::trunc(value);
  const bool hasTime = value != whole;
  // An empty date, 0, takes this path as well and shows as "0:00:00".
  if (whole == 0) return FormatTimeOfDay(value);
  if (!hasTime) return FormatDay(value);
  return FormatDay(value) + " " + FormatTimeOfDay(value);
}

std::optional<VbDate> ParseDate(std::string_view text) {
  std::string s(text);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n' || s.back() == '\t')) s.pop_back();
  std::size_t start = s.find_first_not_of(" \t");
  if (start == std::string::npos) return std::nullopt;
  s = s.substr(start);

  DateParts p;
  int consumed = 0;
  char sep1 = 0, sep2 = 0;
  bool haveDate = false;
  if (std::sscanf(s.c_str(), "%d%c%d%c%d%n", &p.year, &sep1, &p.month, &sep2, &p.day, &consumed) == 5 &&
      sep1 == sep2 && (sep1 == '/' || sep1 == '-')) {
    // Once the text has the form of a date, a wrong day such as 2009/2/29 ends the parse.
    if (!ValidDay(p.year, p.month, p.day)) return std::nullopt;
    haveDate = true;
    s = s.substr(consumed);
    start = s.find_first_not_of(' ');
    s = start == std::string::npos ? std::string() : s.substr(start);
  }
  if (!s.empty()) {
    int h = 0, mi = 0, se = 0, n = 0;
    int got = std::sscanf(s.c_str(), "%d:%d:%d%n", &h, &mi, &se, &n);
    if (got < 3) {
      se = 0;
      n = 0;
      got = std::sscanf(s.c_str(), "%d:%d%n", &h, &mi, &n);
      if (got < 2) return std::nullopt;
    }
    // The scan has to use up the whole text, so "9:05x" is refused.
    if (static_cast<std::size_t>(n) != s.size()) return std::nullopt;
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59) return std::nullopt;
    p.hour = h;
    p.minute = mi;
    p.second = se;
  } else if (!haveDate) {
    return std::nullopt;
  }
  // The failed date scan may have written into p: "12:30" leaves 12 in year and 30 in month. The
  // base date is put back, so a lone "6:00" gives 0.25.
  if (!haveDate) {
    p.year = 1899;
    p.month = 12;
    p.day = 30;
  }
  return MakeDate(p);
}

}  // namespace qxd
