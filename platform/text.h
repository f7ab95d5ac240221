// Text helpers with the semantics the suite's programs rely on.
// Every text inside the program is UTF-8; counts and positions are in characters
// (code points), not bytes, unless a function says otherwise.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qxd {

// Number of characters of a UTF-8 text.
std::size_t CharCount(std::string_view text);

// The first n characters (the whole text when it is shorter).
std::string Left(std::string_view text, std::size_t n);
// The last n characters (the whole text when it is shorter).
std::string Right(std::string_view text, std::size_t n);
// From character position start (counted from 1) to the end.
std::string Mid(std::string_view text, std::size_t start);
// From character position start (counted from 1), at most length characters.
std::string Mid(std::string_view text, std::size_t start, std::size_t length);
// Position (from 1) of the first occurrence of what at or after character start; 0 when absent.
std::size_t InStr(std::string_view text, std::string_view what, std::size_t start = 1);

// Lower case: Latin letters, full-width Latin letters and the other cased letters.
std::string LCase(std::string_view text);
// LCase(text) appended to out.
void AppendLCase(std::string& out, std::string_view text);
// Upper case, likewise.
std::string UCase(std::string_view text);

// Leading and trailing blanks (U+0020) removed.
std::string Trim(std::string_view text);
std::string LTrim(std::string_view text);
std::string RTrim(std::string_view text);
// Every blank removed.
std::string RemoveBlanks(std::string_view text);

// The number at the start of a text, as the suite reads numbers: blanks, tabs and
// line feeds are skipped while the number is read, an optional sign, digits, one
// decimal point and an exponent; the number ends at the first other character.
// "&H1F" and "&O17" are hexadecimal and octal. A text without a number gives 0.
double Val(std::string_view text);
// Whole-number part of Val ("-5 x" is -5, "Maintenance" is 0), limited to 32 bits.
long ValInt(std::string_view text);

// A number converted to text as a single-precision or double number prints:
// whole numbers without a decimal point ("7200"), others with their digits ("1.5").
std::string NumberText(double value);

// Replace every occurrence of from by to.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// CP932 (Windows Japanese) conversion. Characters that CP932 lacks become "?"
// (as the system's conversion does); invalid CP932 bytes become U+FFFD.
std::string ToCp932(std::string_view utf8);
std::string FromCp932(std::string_view cp932);
// Byte length of a text in CP932 (half-width katakana count 1, other Japanese 2).
std::size_t Cp932Length(std::string_view utf8);
// Whether a UTF-8 text converts to CP932 without loss.
bool IsCp932Representable(std::string_view utf8);

// Whether a text is valid UTF-8.
bool IsValidUtf8(std::string_view text);

}  // namespace qxd
