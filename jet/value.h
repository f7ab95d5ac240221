// A value of a field, a parameter or a property, as the engine hands it over:
// empty, Null, or a boolean, whole number, floating number, date, text or bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/datetime.h"

namespace qxd::jet {

class Value {
 public:
  enum class Kind { Empty, Null, Boolean, Integer, Double, Date, Text, Binary };

  Value() = default;  // empty
  Value(const char* text) : kind_(Kind::Text), text_(text) {}
  Value(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}
  Value(int number) : kind_(Kind::Integer), integer_(number) {}
  Value(long number) : kind_(Kind::Integer), integer_(number) {}
  Value(long long number) : kind_(Kind::Integer), integer_(number) {}
  Value(double number) : kind_(Kind::Double), real_(number) {}

  static Value Null();
  static Value Bool(bool value);
  static Value Date(VbDate value);
  static Value Bytes(std::string bytes);

  Kind GetKind() const { return kind_; }
  bool IsEmpty() const { return kind_ == Kind::Empty; }
  bool IsNull() const { return kind_ == Kind::Null; }
  bool IsNumeric() const;

  // Text as the system converts a value: numbers as they print, dates in the
  // general date form, booleans "True"/"False"; empty and Null give "".
  std::string ToText() const;
  // Numbers; numeric text is converted, other text fails with 13. Empty and
  // Null give 0.
  double ToDouble() const;
  // Rounded to the nearest whole number (halves to even).
  long long ToLong() const;
  // A date; a number is taken as a date value, text is read as a date.
  VbDate ToDate() const;
  bool ToBool() const;

  // The same kind and content (Null equals Null).
  bool operator==(const Value& other) const;

  // Becomes this text, keeping the room the value had (for reads of many rows).
  void AssignText(std::string_view text) {
    kind_ = Kind::Text;
    text_.assign(text);
  }

  // Raw access for the engine.
  long long RawInteger() const { return integer_; }
  double RawDouble() const { return real_; }
  const std::string& RawText() const { return text_; }

 private:
  Kind kind_ = Kind::Empty;
  long long integer_ = 0;
  double real_ = 0;
  std::string text_;
};

}  // namespace qxd::jet
