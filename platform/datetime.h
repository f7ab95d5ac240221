// Date-time values as the suite keeps them: days since 30 December 1899 with
// the time of day as the fraction; 0 stands for an empty date.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qxd {

struct DateParts {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0;
};

using VbDate = double;

VbDate MakeDate(const DateParts& parts);
DateParts SplitDate(VbDate value);
// Only the date part (time of day dropped).
VbDate DateOnly(VbDate value);
// 1 Sunday to 7 Saturday.
int Weekday(VbDate value);

// "yyyy/mm/dd hh:mm:ss"
std::string FormatStamp(VbDate value);
// "yyyy/mm/dd"
std::string FormatDay(VbDate value);
// "yyyymmdd"
std::string FormatYmd(VbDate value);
// "yymmdd-hhmmss"
std::string FormatFileStamp(VbDate value);
// The time of day as the system shows it: hours without a leading zero, "9:05:03".
std::string FormatTimeOfDay(VbDate value);
// The general date form: "2009/04/01 3:00:05"; a value without a time shows the
// date only, a value without a date (below 1) shows the time only.
std::string FormatGeneral(VbDate value);

// Reads a date or a date and time written "yyyy/mm/dd", "yyyy/m/d h:mm[:ss]",
// "yyyy-mm-dd ..." or a time "h:mm[:ss]" alone; nothing when the text is no valid date.
std::optional<VbDate> ParseDate(std::string_view text);

}  // namespace qxd
