/*
 * Turns the command line into a filled-in spec, hands it to the writer for sample data, and
 * reports what was written. Parse sorts the arguments by the chosen command's option tables
 * without interpreting values; the Run functions then convert them, keeping a spec's own default
 * where an option is absent. Wrong usage is thrown as an exception from any depth, and RunQxsample
 * alone turns exceptions into messages and exit statuses.
 */
#include "suite/qxsample/cli.h"

#include <map>
#include <set>
#include <stdexcept>

#include "platform/error.h"
#include "qxd_version.h"
#include "platform/text.h"
#include "suite/qxsample/sample_cd.h"
#include "suite/qxsample/sample_common.h"
#include "suite/qxsample/sample_install.h"

namespace qxd::sample {

namespace {

// Printed as it stands and not used for parsing: a new option also needs an entry in ValueOptions
// or FlagOptions and a reader in its Run function. The raw string ends at the first closing
// parenthesis followed directly by a double quote, so the text must not contain that pair.
constexpr const char* kHelp = R"(qxsample - writes sample maintenance data and a matching installation

usage: qxsample cd DIR [options]
       qxsample install DIR [options]
       qxsample installed-list DIR --cd CDDIR [options]

cd DIR: a maintenance data folder as a CD holds it
  --secrets APPDIR        the list database's password: the list password of the installation
                          whose tool folder APPDIR holds QXsecret.ini (needed unless --no-list)
  --edition N             edition the data is meant for (3, 9, 15, 18: VQ-maintenance password,
                          "zeph000000.mdb" as the generic list)
  --customer N            customer number; the list is named with its six digits
  --generic-list          name the list "000000.mdb" ("zeph000000.mdb") instead
  --no-list               write no list database
  --kinds LIST            standard,unitprice,differential,system,region, all or none (default all)
  --level N, --year N     level and year of the standard revision's marker (default 23, 2009)
  --no-marker             the standard archive carries no marker entry
  --add-folders N         追加/00/ .. with a file 基礎単価NN.mdb each (0 to 100, default 0)
  --unit-year N           year of 基礎単価/00/<year>年度基礎単価.mdb (default 2009)
  --diff NAME             a differential archive 差分/NAME.lzh (repeatable; default 0412)
  --system-program FILE   copied as qx/update/QXU.exe (default a small placeholder)
  --update-folder         UpDate/QXU.exe as well
  --region NAME           region data 地区/NAME.mdb (repeatable; default 関東)
  --unlha DIR             its unlha32.exe and unlha32.so are copied into qx/update/ (not listed)
  --date DATE             date of every list row (yyyy/mm/dd, default 2009/04/01)
  --size N                bytes of each data file (default 2048)
  --rows N                N further list rows and files over the chosen kinds' folders
  --row-size N            bytes of each further file (default 64)
  --file-date PATH=DATE   the listed date of one file (PATH with "/": qx/標準/qx標準.lzh)
  --truncate PATH         the file on disk is shorter than the list says
  --missing PATH          the file is listed but not on disk
  --upper-case PATH       the file's name on disk is in upper case (the list keeps it)

install DIR: the suite folder; the tool's folder is DIR/sys
  --edition N, --customer N   written into QX.ini (default 0)
  --registry PREFIX       "レジストリ" of QX.ini
  --secrets-from APPDIR   take the passwords of APPDIR/QXsecret.ini (default: fresh random ones)
  --standard PATH         installed standard database, relative to DIR (default DATA/標準.mdb)
  --standard-letter X     protect it with the DbPassword of letter X (default A, the letter the
                          tool opens it with; "none" for no password)
  --level N               its data level (default 22)
  --year N                one table whose description begins with the year (repeatable; default 2008)
  --bin DIR --bin-file NAME...
                          copy the named files that exist in DIR into DIR/sys
  --cd CDDIR              also the installed list (as installed-list; the CD's list must open
                          with this installation's list password, so use it with --secrets-from)

installed-list DIR: the installed list of the installation in DIR, from CDDIR's list
  --cd CDDIR              the data folder
  --installed LIST        kinds whose rows are recorded as installed (default none)
  --installed-dates WHEN  same (default), older (a year earlier) or future (2099/12/31)

  --help                  this text
  --version               the version

A typical pair: qxsample install /tmp/inst; qxsample cd /tmp/cd --secrets /tmp/inst/sys;
qxsample installed-list /tmp/inst --cd /tmp/cd --installed standard
)";

// Not derived from std::exception, so the handler for that type would not catch it; RunQxsample
// has a separate clause for it.
struct UsageError {
  std::string text;
};

// The arguments after sorting. Keys keep their leading dashes. After Parse, positional holds
// exactly two entries, the command and its folder, which is why the Run functions read
// positional[1] unchecked.
struct Options {
  std::vector<std::string> positional;
  // Values in the order given, so that repeatable options keep them all. An entry is created
  // together with its first value and is therefore never an empty list.
  std::map<std::string, std::vector<std::string>> values;
  std::set<std::string> flags;

  bool Has(const std::string& key) const { return values.count(key) > 0 || flags.count(key) > 0; }
  // The last occurrence wins: "--level 22 --level 23" gives "23".
  std::string One(const std::string& key, const std::string& fallback = {}) const {
    const auto it = values.find(key);
    return it == values.end() ? fallback : it->second.back();
  }
  // Returns a reference into this object, or to a static empty list when the option is absent, so
  // callers can loop without testing Has first. Copy the result if it must outlive the Options.
  const std::vector<std::string>& All(const std::string& key) const {
    static const std::vector<std::string> none;
    const auto it = values.find(key);
    return it == values.end() ? none : it->second;
  }
};

// Options that take the following argument as their value, by command. An option listed for one
// command is unknown to the others: "--secrets" belongs to cd, and install refuses it.
const std::set<std::string>& ValueOptions(const std::string& command) {
  static const std::map<std::string, std::set<std::string>> options = {
      {"cd",
       {"--secrets",   "--edition",  "--customer",       "--kinds",    "--level",   "--year",      "--add-folders",
        "--unit-year", "--diff",     "--system-program", "--region",   "--unlha",   "--date",      "--size",
        "--rows",      "--row-size", "--file-date",      "--truncate", "--missing", "--upper-case"}},
      {"install",
       {"--edition", "--customer", "--registry", "--secrets-from", "--standard", "--standard-letter", "--level",
        "--year", "--bin", "--bin-file", "--cd", "--installed", "--installed-dates"}},
      {"installed-list", {"--cd", "--installed", "--installed-dates"}},
  };
  static const std::set<std::string> none;
  const auto it = options.find(command);
  return it == options.end() ? none : it->second;
}

// Options that stand alone; only cd has them. A name must not be in both tables, because Parse
// looks here first and would leave its value to be taken as a folder.
const std::set<std::string>& FlagOptions(const std::string& command) {
  static const std::set<std::string> cd = {"--generic-list", "--no-list", "--no-marker", "--update-folder"};
  static const std::set<std::string> none;
  return command == "cd" ? cd : none;
}

// Checks the command first, since it decides which options exist; it must therefore be the first
// argument. Options and the folder may then come in any order.
Options Parse(const std::vector<std::string>& args) {
  Options o;
  if (args.empty()) throw UsageError{"no command"};
  const std::string& command = args[0];
  if (command != "cd" && command != "install" && command != "installed-list")
    throw UsageError{"unknown command " + command};
  o.positional.push_back(command);
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (FlagOptions(command).count(a)) {
      o.flags.insert(a);
    } else if (ValueOptions(command).count(a)) {
      if (i + 1 >= args.size()) throw UsageError{a + " needs a value"};
      // The next argument is taken whatever it looks like, even with a leading dash: "--level -5"
      // stores "-5", which ParseNumber refuses later. The increment keeps the loop from reading
      // the value again.
      o.values[a].push_back(args[++i]);
    } else if (a.size() > 1 && a[0] == '-') {
      throw UsageError{"unknown option " + a + " for " + command};
    } else {
      // A lone "-" also lands here, as the test above wants at least two characters.
      o.positional.push_back(a);
    }
  }
  // Two means the command plus one folder, so both a missing and a second folder are refused.
  if (o.positional.size() != 2) throw UsageError{command + " takes one folder"};
  return o;
}

// Accepts the text only if stol consumed all of it: "12x" stops at 2 of 3 characters and is
// refused. Text without digits and numbers too large for long make stol throw and end in the same
// usage error.
long ParseNumber(const std::string& key, const std::string& text) {
  std::size_t used = 0;
  long value = 0;
  try {
    value = std::stol(text, &used);
  } catch (const std::exception&) {
    // With used at 0, non-empty text fails the length comparison below. Empty text would pass it
    // as 0 == 0, hence its separate test.
    used = 0;
  }
  if (text.empty() || used != text.size() || value < 0) throw UsageError{key + " takes a whole number"};
  return value;
}

// The fallback is returned unchecked; callers often pass the spec's current value, so that an
// absent option changes nothing.
long Number(const Options& o, const std::string& key, long fallback) {
  return o.Has(key) ? ParseNumber(key, o.One(key)) : fallback;
}

VbDate DateOf(const std::string& key, const std::string& text) {
  const auto date = ParseDate(text);
  if (!date) throw UsageError{key + " takes a date (yyyy/mm/dd)"};
  return *date;
}

// Returns a set of kinds as bits. ParseKinds' complaint is rethrown with the option's name in
// front, so the user sees which option was wrong.
unsigned Kinds(const Options& o, const std::string& key, unsigned fallback) {
  if (!o.Has(key)) return fallback;
  try {
    return ParseKinds(o.One(key));
  } catch (const std::invalid_argument& e) {
    throw UsageError{key + ": " + e.what()};
  }
}

// An absent option counts as "same". The comparison is exact, so "Same" is refused.
InstalledDates Dates(const Options& o) {
  const std::string when = o.One("--installed-dates", "same");
  if (when == "same") return InstalledDates::Same;
  if (when == "older") return InstalledDates::Older;
  if (when == "future") return InstalledDates::Future;
  throw UsageError{"--installed-dates is same, older or future"};
}

// Converts the options first and writes in one call at the end, so a usage error found here leaves
// the data folder untouched.
int RunCd(const Options& o, std::ostream& out) {
  CdSpec spec;
  spec.dir = o.positional[1];
  spec.noList = o.Has("--no-list");
  spec.genericList = o.Has("--generic-list");
  spec.edition = static_cast<int>(Number(o, "--edition", 0));
  spec.customerNo = Number(o, "--customer", 0);
  // Comes after the edition is read, because the password depends on it. With --no-list the
  // secrets are not read at all, even if --secrets was given.
  if (!spec.noList) {
    if (!o.Has("--secrets")) throw UsageError{"the list database needs --secrets APPDIR (or --no-list)"};
    spec.listPassword = ListPassword(ReadSecrets(o.One("--secrets")), spec.edition);
  }
  spec.kinds = Kinds(o, "--kinds", kAllKinds);
  spec.level = Number(o, "--level", spec.level);
  spec.year = Number(o, "--year", spec.year);
  spec.marker = !o.Has("--no-marker");
  spec.addFolders = static_cast<int>(Number(o, "--add-folders", 0));
  spec.unitPriceYear = Number(o, "--unit-year", spec.unitPriceYear);
  // Given names replace the spec's default list and are not added to it; --region works the same
  // way.
  if (o.Has("--diff")) spec.diffNumbers = o.All("--diff");
  spec.systemProgram = o.One("--system-program");
  spec.upDateFolder = o.Has("--update-folder");
  if (o.Has("--region")) spec.regions = o.All("--region");
  spec.unlhaDir = o.One("--unlha");
  if (o.Has("--date")) spec.date = DateOf("--date", o.One("--date"));
  spec.fileSize = Number(o, "--size", spec.fileSize);
  spec.extraRows = Number(o, "--rows", 0);
  spec.extraSize = Number(o, "--row-size", spec.extraSize);
  for (const auto& item : o.All("--file-date")) {
    // Splits at the last "=", so the path itself may contain one: "a=b.mdb=2009/05/01" gives the
    // path "a=b.mdb" and the date 2009/05/01. If a path is repeated, the later date stands.
    const auto eq = item.rfind('=');
    if (eq == std::string::npos) throw UsageError{"--file-date takes PATH=DATE"};
    spec.fileDates[item.substr(0, eq)] = DateOf("--file-date", item.substr(eq + 1));
  }
  spec.truncated = o.All("--truncate");
  spec.missing = o.All("--missing");
  spec.upperCase = o.All("--upper-case");

  const CdResult result = WriteSampleCd(spec);
  out << "data folder " << spec.dir << ": " << result.files.size() << " listed files";
  if (!result.listPath.empty()) out << ", list " << result.listPath;
  out << "\n";
  return 0;
}

// Fills the spec and writes the installation, with the installed list as an optional extra. The
// installed-list options are checked even when --cd is absent, so a wrong value is refused in
// either case.
int RunInstall(const Options& o, std::ostream& out) {
  InstallSpec spec;
  spec.dir = o.positional[1];
  spec.edition = static_cast<int>(Number(o, "--edition", 0));
  spec.customerNo = Number(o, "--customer", 0);
  spec.registryPrefix = o.One("--registry");
  spec.secretsFrom = o.One("--secrets-from");
  spec.standardDatabase = o.One("--standard", spec.standardDatabase);
  if (o.Has("--standard-letter")) spec.standardLetter = o.One("--standard-letter");
  // An empty letter is how the spec says "no password"; without the option the spec's own letter
  // stays.
  if (spec.standardLetter == "none") spec.standardLetter.clear();
  spec.level = Number(o, "--level", spec.level);
  if (o.Has("--year")) {
    // Drops the default years first: "--year 2007 --year 2009" gives exactly those two.
    spec.years.clear();
    for (const auto& y : o.All("--year")) spec.years.push_back(ParseNumber("--year", y));
  }
  spec.binDir = o.One("--bin");
  spec.binFiles = o.All("--bin-file");
  // True when just one of the two is empty: a folder without names, or names without a folder.
  if (spec.binDir.empty() != spec.binFiles.empty()) throw UsageError{"--bin and --bin-file go together"};
  spec.cdDir = o.One("--cd");
  spec.installedKinds = Kinds(o, "--installed", 0);
  spec.installedDates = Dates(o);

  const InstallResult result = WriteSampleInstallation(spec);
  out << "installation " << spec.dir << ": tool folder " << result.sysDir << ", standard database "
      << result.standardDatabase << "\n";
  // Files that were not found are listed, but the run still ends with 0.
  for (const auto& name : result.notFound) out << "not found, not copied: " << name << "\n";
  if (!result.installedList.empty()) out << "installed list " << result.installedList << "\n";
  return 0;
}

int RunInstalledList(const Options& o, std::ostream& out) {
  // Required here, while install treats --cd as optional.
  if (!o.Has("--cd")) throw UsageError{"installed-list needs --cd CDDIR"};
  // The braces fill the argument's fields by position: installation folder, data folder, kinds,
  // dates. Reordering those fields would silently swap the two folders.
  const std::string path = WriteInstalledList({o.positional[1], o.One("--cd"), Kinds(o, "--installed", 0), Dates(o)});
  out << "installed list " << path << "\n";
  return 0;
}

}  // namespace

// Returns 0 on success, 2 for wrong usage and 1 when the work itself failed. --version counts only
// as the first argument.
int RunQxsample(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty() && args[0] == "--version") {
    out << "qxsample (qxd) " << kQxdVersion << "\n";
    return 0;
  }
  // Searched before parsing, so help is shown from any position and even when the rest of the line
  // is wrong.
  for (const auto& a : args) {
    if (a == "--help" || a == "-h") {
      out << kHelp;
      return 0;
    }
  }
  try {
    const Options o = Parse(args);
    if (o.positional[0] == "cd") return RunCd(o, out);
    if (o.positional[0] == "install") return RunInstall(o, out);
    // Parse has let through three commands, so this can only be installed-list.
    return RunInstalledList(o, out);
  } catch (const UsageError& e) {
    err << "qxsample: " << e.text << "\n(qxsample --help shows the commands)\n";
    // The handlers run from specific to general: std::invalid_argument derives from std::exception
    // and, placed after it, would end with 1 instead of 2.
    return 2;
  } catch (const std::invalid_argument& e) {
    err << "qxsample: " << e.what() << "\n(qxsample --help shows the commands)\n";
    return 2;
  } catch (const RuntimeError& e) {
    err << "qxsample: エラー " << e.Number() << ": " << e.Description() << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "qxsample: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace qxd::sample
