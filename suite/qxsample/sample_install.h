// An installation of the suite as the tool finds it: the suite folder with
// the tool's folder "sys" (workgroup, system database, QX.ini, QXsecret.ini,
// programs), the installed standard database and the installed list.
#pragma once

#include <string>
#include <vector>

#include "platform/datetime.h"
#include "settings/secrets.h"
#include "suite/qxsample/sample_cd.h"

namespace qxd::sample {

// How the installed list dates the rows it records, against the data's own.
enum class InstalledDates {
  Same,    // the dates of the list: nothing newer to take
  Older,   // a year earlier: the data is newer
  Future,  // far in the future: the tool takes the data whatever its date
};

struct InstalledListSpec {
  std::string dir;     // the suite folder of an installation written before
  std::string cdDir;   // a data folder whose list opens with the installation's list password
  unsigned kinds = 0;  // the kinds whose rows are recorded as installed
  InstalledDates dates = InstalledDates::Same;
};

struct InstallSpec {
  std::string dir;  // the suite folder; the tool's folder is dir/sys
  int edition = 0;
  long customerNo = 0;
  std::string registryPrefix;  // "レジストリ" of QX.ini, written when not empty
  // A folder with a QXsecret.ini whose values the installation takes; fresh
  // random passwords when empty.
  std::string secretsFrom;

  // The installed standard database, relative to dir, at this level with one
  // table per year (descriptions beginning with the year).
  std::string standardDatabase = "DATA/標準.mdb";
  // Protected with the DbPassword of this letter: "A", the suite's standard
  // data, whose password the tool opens it with ("" for none).
  std::string standardLetter = "A";
  long level = 22;
  std::vector<long> years = {2008};

  // Programs copied into dir/sys from binDir: the files named that exist there.
  std::string binDir;
  std::vector<std::string> binFiles;

  // The installed list, when cdDir is given (see InstalledListSpec).
  std::string cdDir;
  unsigned installedKinds = 0;
  InstalledDates installedDates = InstalledDates::Same;
};

struct InstallResult {
  std::string sysDir;
  std::string standardDatabase;               // full path, as S000 "T114" gives it
  std::string installedList;                  // "" unless made
  std::vector<std::string> copied, notFound;  // of binFiles
  Secrets secrets;
};

// Writes the installation. A folder that holds one already (its secrets,
// workgroup, system or standard database) is refused before anything is written.
InstallResult WriteSampleInstallation(const InstallSpec& spec);

// The options of a data folder meant for the installation: its edition,
// customer number and list password; the rest as CdSpec's defaults.
CdSpec CdFor(const InstallSpec& spec, const InstallResult& install);

// Makes the installed list of an installation from a data folder's list
// database (structure, the "data" row, rights for "Admins" only) and records
// the rows of the chosen kinds. Edition and customer come from dir/sys/QX.ini,
// passwords from dir/sys/QXsecret.ini. The full path of the list.
std::string WriteInstalledList(const InstalledListSpec& spec);

}  // namespace qxd::sample
