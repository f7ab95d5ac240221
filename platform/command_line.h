// A program's command text: its arguments joined by single blanks, so a
// parameter text that the shell port passed as one argument comes back as it
// was given.
#pragma once

#include <string>

namespace qxd {

// argv[1] .. argv[argc - 1] joined by single blanks ("" without arguments).
std::string CommandText(int argc, char** argv);

}  // namespace qxd
