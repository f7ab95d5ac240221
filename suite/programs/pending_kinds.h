// The pending kinds of a continued maintenance: the word "Renzoku" of section
// "Mainte.Shosai", one bit per kind (1 standard revision, 2 unit-price
// revision, 4 differential update, 8 system update, 16 add-in update, 32
// region data update). A program that has applied its kind clears its bit, so
// the tool restarted with -1 goes on with the next one.
#pragma once

#include <string>

namespace qxd::suite {

// The bit of a kind digit of the detail-settings program: "1" 1, "2" 2,
// "0" 4, "6" 32; 0 for any other character.
long KindBit(char kindDigit);

// Clears bit in "Renzoku" of application app. A missing key (a maintenance of
// one kind) stays missing. False with error when the value is not a whole
// number or the settings cannot be read or written.
bool ClearPendingKind(const std::string& app, long bit, std::string& error);

}  // namespace qxd::suite
