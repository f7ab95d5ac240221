/*
 * Holds one engine value as a kind tag beside three storage slots and converts it on request. Each
 * conversion switches on the kind and reads the slot that kind uses: whole numbers and booleans
 * share one, floating numbers and dates another, text and bytes the third. Text goes through the
 * strict number check here and through the platform's date reader, and what neither accepts raises
 * a type mismatch.
 */
#include "jet/value.h"

#include <cmath>

#include "platform/error.h"
#include "platform/text.h"

namespace qxd::jet {

namespace {

// Whether the text is a number as a whole (blanks around it allowed).
bool NumericText(const std::string& text, double& out) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  std::size_t i = 0;
  // One sign at most: "-5" passes, "--5" and "- 5" do not.
  if (t[i] == '+' || t[i] == '-') ++i;
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      // A second point falls through to the refusal below, so "1.2.3" is not a number.
      point = true;
    } else if ((c == 'e' || c == 'E') && digits) {
      std::size_t j = i + 1;
      if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
      // An exponent needs digits of its own: "1e" and "1e+" fail, "1e+5" passes.
      if (j >= t.size()) return false;
      for (; j < t.size(); ++j)
        if (t[j] < '0' || t[j] > '9') return false;
      break;
    } else {
      return false;
    }
  }
  // Refuses texts such as "." or "-", which get through the loop without a digit.
  if (!digits) return false;
  out = Val(t);
  return true;
}

}  // namespace

Value Value::Null() {
  Value v;
  v.kind_ = Kind::Null;
  return v;
}

Value Value::Bool(bool value) {
  Value v;
  v.kind_ = Kind::Boolean;
  v.integer_ = value ? -1 : 0;
  return v;
}

Value Value::Date(VbDate value) {
  Value v;
  v.kind_ = Kind::Date;
  v.real_ = value;
  return v;
}

Value Value::Bytes(std::string bytes) {
  Value v;
  v.kind_ = Kind::Binary;
  v.text_ = std::move(bytes);
  return v;
}

bool Value::IsNumeric() const {
  double d;
  switch (kind_) {
    case Kind::Boolean:
    case Kind::Integer:
    case Kind::Double:
    case Kind::Date:
    case Kind::Empty:
      return true;
    case Kind::Text:
      return NumericText(text_, d);
    default:
      return false;
  }
}

std::string Value::ToText() const {
  switch (kind_) {
    case Kind::Empty:
    case Kind::Null:
      return {};
    case Kind::Boolean:
      return integer_ ? "True" : "False";
    case Kind::Integer:
      return std::to_string(integer_);
    case Kind::Double:
      return NumberText(real_);
    case Kind::Date:
      return FormatGeneral(real_);
    case Kind::Text:
    case Kind::Binary:
      return text_;
  }
  return {};
}

double Value::ToDouble() const {
  switch (kind_) {
    case Kind::Empty:
    case Kind::Null:
      return 0;
    case Kind::Boolean:
    case Kind::Integer:
      return static_cast<double>(integer_);
    case Kind::Double:
    case Kind::Date:
      return real_;
    case Kind::Text: {
      double d = 0;
      // Number first, date second; ToDate tries them the other way round, so text readable as both
      // can convert differently.
      if (NumericText(text_, d)) return d;
      if (auto date = ParseDate(text_)) return *date;
      throw RuntimeError(err::kTypeMismatch);
    }
    case Kind::Binary:
      throw RuntimeError(err::kTypeMismatch);
  }
  return 0;
}

long long Value::ToLong() const {
  // Returned directly because a double cannot hold every whole number beyond 2^53.
  if (kind_ == Kind::Integer || kind_ == Kind::Boolean) return integer_;
  const double d = ToDouble();
  // The bound lies just under 2^63, about 9.223e18, which keeps the cast below defined; infinities
  // and NaN are refused too.
  if (!std::isfinite(d) || d > 9.2e18 || d < -9.2e18) throw RuntimeError(err::kOverflow);
  return static_cast<long long>(std::nearbyint(d));
}

VbDate Value::ToDate() const {
  if (kind_ == Kind::Text) {
    if (auto date = ParseDate(text_)) return *date;
    double d = 0;
    if (NumericText(text_, d)) return d;
    throw RuntimeError(err::kTypeMismatch);
  }
  return ToDouble();
}

bool Value::ToBool() const {
  if (kind_ == Kind::Text) {
    const std::string t = LCase(Trim(text_));
    if (t == "true") return true;
    if (t == "false") return false;
  }
  // Other text must be a number or a date: "2" is true, "0" is false, "abc" raises a type
  // mismatch.
  return ToDouble() != 0;
}

bool Value::operator==(const Value& other) const {
  // No conversion between kinds: the integer 1 differs from the double 1.0, and True from the
  // integer -1.
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::Empty:
    case Kind::Null:
      return true;
    case Kind::Boolean:
    case Kind::Integer:
      return integer_ == other.integer_;
    case Kind::Double:
    case Kind::Date:
      return real_ == other.real_;
    case Kind::Text:
    case Kind::Binary:
      return text_ == other.text_;
  }
  return false;
}

}  // namespace qxd::jet
