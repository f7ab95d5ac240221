// Values converted to the type of the field that stores them, and default values.
#include <cmath>

#include "jet/constants.h"
#include "jet/detail.h"
#include "jet/errors.h"
#include "platform/text.h"

namespace qxd::jet::detail {

namespace {

double Number(const Value& v) {
  try {
    return v.ToDouble();
  } catch (const RuntimeError&) {
    Raise(jerr::kConversion);
  }
}

Value Whole(const Value& v, double low, double high) {
  if (v.GetKind() == Value::Kind::Integer || v.GetKind() == Value::Kind::Boolean) {
    const long long n = v.RawInteger();
    if (static_cast<double>(n) < low || static_cast<double>(n) > high) Raise(jerr::kNumericOverflow);
    return Value(n);
  }
  const double d = std::nearbyint(Number(v));
  // NaN would pass both range comparisons, so it needs the test for a finite number.
  if (!std::isfinite(d) || d < low || d > high) Raise(jerr::kNumericOverflow);
  return Value(static_cast<long long>(d));
}

// The text of a quoted default ("abc" or 'abc'), with doubled quotes undone.
bool Unquote(const std::string& text, std::string& out) {
  if (text.size() < 2) return false;
  const char q = text.front();
  if ((q != '"' && q != '\'') || text.back() != q) return false;
  out.clear();
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    out += text[i];
    // Skips the second quote of a pair, so "a""b" gives a"b. The bound i + 2 keeps the closing
    // quote from being taken for half of a pair.
    if (text[i] == q && i + 2 < text.size() && text[i + 1] == q) ++i;
  }
  return true;
}

}  // namespace

Value ToStored(const Value& v, int type) {
  // Comes before the switch, so a missing value is stored as Null whatever the type.
  if (v.IsNull() || v.IsEmpty()) return Value::Null();
  switch (type) {
    case dbText:
    case dbMemo:
    case dbGUID:
      return Value(v.ToText());
    case dbBoolean:
      // The words are tried first; other text must be a number, so "5" gives -1 and "maybe" raises
      // the conversion error.
      if (v.GetKind() == Value::Kind::Text) {
        const std::string t = LCase(Trim(v.RawText()));
        if (t == "true" || t == "yes" || t == "on") return Value(-1);
        if (t == "false" || t == "no" || t == "off") return Value(0);
      }
      return Value(Number(v) != 0 ? -1 : 0);
    case dbByte:
      return Whole(v, 0, 255);
    case dbInteger:
      return Whole(v, -32768, 32767);
    case dbLong:
      return Whole(v, -2147483648.0, 2147483647.0);
    case dbBigInt:
      // These limits lie just inside the 64-bit range of about 9.22e18, so the cast in Whole
      // cannot overflow.
      return Whole(v, -9.2e18, 9.2e18);
    case dbCurrency:
      // Keeps four decimals: 1.23456 becomes 12345.6, then 12346, then 1.2346.
      return Value(std::nearbyint(Number(v) * 10000.0) / 10000.0);
    case dbSingle: {
      const double d = Number(v);
      // Tested before the narrowing, as a float ends near 3.4028e38. The cast then drops the
      // digits a single cannot hold.
      if (std::fabs(d) > 3.4e38) Raise(jerr::kNumericOverflow);
      return Value(static_cast<double>(static_cast<float>(d)));
    }
    case dbDouble:
      return Value(Number(v));
    case dbDate:
      try {
        return Value::Date(v.ToDate());
      } catch (const RuntimeError&) {
        Raise(jerr::kConversion);
      }
    case dbBinary:
    case dbLongBinary:
      return Value::Bytes(v.GetKind() == Value::Kind::Binary ? v.RawText() : v.ToText());
    default:
      Raise(jerr::kBadFieldType);
  }
}

// Quoted text is tried first, so "Yes" in quotes stays a text while a bare Yes becomes -1. Bare
// text that fits no other form is taken as it stands. A default that cannot be converted to the
// field's type gives an empty Value instead of an error.
Value DefaultOf(const ColumnInfo& c) {
  std::string text = Trim(c.defaultValue);
  if (!text.empty() && text[0] == '=') text = Trim(text.substr(1));
  if (text.empty()) return {};
  const std::string lower = LCase(text);
  Value v;
  std::string quoted;
  if (Unquote(text, quoted)) {
    v = Value(quoted);
  } else if (lower == "null") {
    return Value::Null();
  } else if (lower == "true" || lower == "yes" || lower == "on") {
    v = Value(-1);
  } else if (lower == "false" || lower == "no" || lower == "off") {
    v = Value(0);
  } else if (lower == "date()") {
    // The fraction of a date value is the time of day; floor leaves midnight.
    v = Value::Date(std::floor(NowDate()));
  } else if (lower == "now()") {
    v = Value::Date(NowDate());
  } else if (Value(text).IsNumeric()) {
    v = Value(Val(text));
  } else {
    v = Value(text);
  }
  try {
    return ToStored(v, c.type);
  } catch (const RuntimeError&) {
    return {};
  }
}

std::string DefaultSql(const ColumnInfo& c) {
  const std::string lower = LCase(Trim(c.defaultValue));
  if (lower.find('(') != std::string::npos) return {};  // a value of the moment, given when a row is added
  const Value v = DefaultOf(c);
  switch (v.GetKind()) {
    case Value::Kind::Integer:
    case Value::Kind::Boolean:
      return std::to_string(v.RawInteger());
    case Value::Kind::Double:
    case Value::Kind::Date: {
      char buf[64];
      // Seventeen significant digits are enough to read back exactly the same double.
      std::snprintf(buf, sizeof buf, "%.17g", v.RawDouble());
      return buf;
    }
    case Value::Kind::Text: {
      std::string out = "'";
      for (char ch : v.RawText()) {
        // A quote inside the literal is doubled, so O'Brien becomes 'O''Brien'.
        if (ch == '\'') out += '\'';
        out += ch;
      }
      return out + "'";
    }
    // Null, empty and binary values have no literal here; the empty text tells the caller that
    // there is no default to write.
    default:
      return {};
  }
}

}  // namespace qxd::jet::detail
