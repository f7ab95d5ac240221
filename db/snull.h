// Reading a field of a recordset slot with a default for Null that follows the
// suite's column naming (first letter = kind of column).
#pragma once

#include <string>

#include "jet/value.h"

namespace qxd {

// The field of the current row of Recordsets(slot). Null gives "" for names
// beginning with A, E or M; 0 for B, C, I, L, S, O or Y; today's date as
// "yyyy/mm/dd" for D; any other letter is reported as an unexpected case and
// gives an empty value. A failure shows the error-convention box and gives an
// empty value (reads as "" and as 0).
jet::Value Snull(int slot, const std::string& fieldName);

}  // namespace qxd
