/*
 * Rebuilds a program's command text from its arguments, leaving out argv[0].
 */
#include "platform/command_line.h"

namespace qxd {

std::string CommandText(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    if (argv[i]) text += argv[i];
  }
  return text;
}

}  // namespace qxd
