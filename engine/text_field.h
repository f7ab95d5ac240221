// TextField: one field of a separated text ("種類:ABC" with ":" and 2 gives
// "ABC").
#pragma once

#include <string>

namespace qxd {

// The n-th field (from 1) of text split at separator; the last field runs to
// the end of the text; "" when the text has fewer than n fields (or n < 1).
std::string TextField(const std::string& text, const std::string& separator, int n);

}  // namespace qxd
