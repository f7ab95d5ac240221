// The command line as start-up and the selection form read it: the run mode
// number at its start, the companion product's word "StartMenuHide", and the
// folder and detail-settings arguments that follow the number.
#pragma once

#include <string>

namespace qxd {

// The number of the first word (up to the first blank or tab): "-5 /data" is -5,
// "-3 2 /data" is -3 (the blank ends the number), "Maintenance" and "" are 0.
long CommandNumber(const std::string& commandText);

// The word "StartMenuHide" with which the companion product starts the tool.
inline constexpr const char* kStartMenuHide = "StartMenuHide";

// Whether the text holds the word, and the text with its first occurrence (and
// the blank beside it) removed where it stands, trimmed.
bool HasStartMenuHide(const std::string& commandText);
std::string WithoutStartMenuHide(const std::string& commandText);

// The text after the first blank (the whole text when there is none).
std::string AfterFirstBlank(const std::string& commandText);

// The kind digit of the detail-settings arguments ("r" or nothing, the digit,
// a blank and the folder): the first character after an optional "r"; 0 when
// there is none.
char KindDigitOf(const std::string& arguments);

}  // namespace qxd
