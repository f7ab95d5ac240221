// The program's own version (major, minor, revision), as the start form shows it.
#pragma once

namespace qxd {

struct ProgramVersion {
  int major = 1;
  int minor = 0;
  int revision = 0;
};

// The application's version when start-up set one as "major.minor.revision"
// (QCoreApplication::applicationVersion), else the version of this build.
ProgramVersion TheProgramVersion();

}  // namespace qxd
