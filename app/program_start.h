// The program folder and the command line of the qxd process, from its arguments.
#pragma once

#include "app/start_up.h"

namespace qxd {

// appDir: the folder of argv[0] as started when it names a path (a link to the
// program in an installation gives that installation), else the folder of the
// running executable. commandLine: argv[1..] joined by single blanks.
ProgramStart ProgramStartOf(int argc, char** argv);

// The folder part of a program path, made absolute and without "." and ".."
// steps; links are kept.
std::string ProgramFolderOf(const std::string& programPath);

}  // namespace qxd
