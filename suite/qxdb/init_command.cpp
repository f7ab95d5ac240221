/*
 * Turns the arguments after "init" into an InstallationSpec and has WriteInstallation build the
 * installation from it. Options and the folder are gathered first, then checked and converted; the
 * secrets are read or made next, and writing comes last, so a usage error leaves the disk
 * untouched. Usage errors travel as InitError and end with status 2, while errors from the engine,
 * the file system or the called functions' own checks end with status 1.
 */
#include "suite/qxdb/init_command.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <stdexcept>

#include "jet/jet.h"
#include "platform/error.h"
#include "suite/qxdb/installation.h"

namespace qxd::admin {

const char* const kInitHelp = R"(  init APPDIR --edition N --customer N [--registry PREFIX] [--in-house]
       [--support-server ADDRESS] [--ftp-in-house ADDRESS] [--ftp-public ADDRESS]
       [--secrets-from APPDIR] [--private]
                          sets up an installation in the tool's folder APPDIR (made when missing):
                          QX.ini (CP932, mode 0640) with every key, QXsecret.ini with fresh random
                          passwords (--secrets-from: those of another installation; mode 0640 for
                          the installation's group, 0600 with --private), the workgroup file
                          QXSYS.MDW and the system database QXSYS.MDB with the locks "Maintenance"
                          and "Download"; an installation there already is never written over
)";

namespace {

// Not derived from std::exception, so the general handler in RunInit, which returns 1, cannot take
// a usage error.
struct InitError {
  std::string text;
};

long WholeNumberOf(const std::string& option, const std::string& text, long least, long most) {
  std::size_t used = 0;
  long n = 0;
  try {
    n = std::stol(text, &used);
  } catch (const std::exception&) {
    // Text without a number and a number too large for long both end here; 0 then fails the length
    // test below.
    used = 0;
  }
  // The number must use up the whole text: "19x" stops after 2 of 3 characters and is refused.
  // Empty text needs its own test, because used and size are then both 0.
  if (text.empty() || used != text.size() || n < least || n > most)
    throw InitError{option + " takes a number " + std::to_string(least) + "-" + std::to_string(most)};
  return n;
}

}  // namespace

int RunInit(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    static const char* const withValue[] = {"--edition",      "--customer",     "--registry",   "--support-server",
                                            "--ftp-in-house", "--ftp-public",   "--secrets-from"};
    std::map<std::string, std::string> values;
    std::vector<std::string> positional;
    bool inHouse = false, privateSecrets = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& a = args[i];
      if (a == "--in-house") {
        inHouse = true;
      } else if (a == "--private") {
        privateSecrets = true;
      } else if (a.rfind("--", 0) == 0) {
        bool known = false;
        for (const char* k : withValue) known = known || a == k;
        if (!known) throw InitError{"unknown option " + a};
        if (i + 1 >= args.size()) throw InitError{a + " needs a value"};
        // emplace leaves an earlier entry alone and reports it, so a repeated option is refused
        // instead of one value silently winning.
        if (!values.emplace(a, args[++i]).second) throw InitError{a + " is given twice"};
      } else {
        positional.push_back(a);
      }
    }
    if (positional.size() != 1) throw InitError{"init takes APPDIR, the tool's folder"};
    if (!values.count("--edition") || !values.count("--customer")) throw InitError{"init needs --edition and --customer"};

    InstallationSpec spec;
    // A trailing slash is stripped because WriteInstallation takes parent_path() as the suite
    // folder: for "/a/b/" that would be "/a/b" itself, not "/a".
    spec.appDir = std::filesystem::absolute(positional[0]).lexically_normal().string();
    while (spec.appDir.size() > 1 && spec.appDir.back() == '/') spec.appDir.pop_back();
    // ConfigText checks the same two ranges again, but a number refused there would end with
    // status 1 instead of 2.
    spec.config.edition = static_cast<int>(WholeNumberOf("--edition", values["--edition"], 0, 19));
    spec.config.customerNo = WholeNumberOf("--customer", values["--customer"], 0, 999999);
    spec.config.registryPrefix = values["--registry"];
    // The bytes are taken as unsigned: with a signed char, UTF-8 bytes from 0x80 up would be
    // negative and count as control characters.
    for (const unsigned char c : spec.config.registryPrefix)
      if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) throw InitError{"--registry takes no /, \\ or control character"};
    spec.config.inHouse = inHouse;
    spec.config.supportServer = values["--support-server"];
    spec.config.ftpInHouse = values["--ftp-in-house"];
    spec.config.ftpPublic = values["--ftp-public"];
    spec.config.everyKey = true;
    spec.secretsMode = privateSecrets ? 0600 : 0640;
    // A source file that is refused throws here, before anything is written.
    spec.secrets = values.count("--secrets-from") ? ReadSecrets(values["--secrets-from"]) : MakeInstallationSecrets();
    WriteInstallation(spec);

    out << "qxdb: an installation in " << spec.appDir << ":\n"
        << "  QX.ini        edition " << spec.config.edition << ", customer " << spec.config.customerNo << "\n"
        << "  QXsecret.ini  " << (values.count("--secrets-from") ? "the passwords of " + values["--secrets-from"] : "fresh passwords")
        << (privateSecrets ? " (0600: for the user who runs qxd only)" : " (0640: readable by the folder's group)") << ";\n"
        << "                add FtpUser and FtpPassword for the download\n"
        << "  QXSYS.MDW     the workgroup, with the user QXﾕｰｻﾞｰ\n"
        << "  QXSYS.MDB     the system database, with the locks Maintenance and Download\n";
    return 0;
  } catch (const InitError& e) {
    err << "qxdb: " << e.text << "\n(qxdb --help shows the commands)\n";
    return 2;
  } catch (const RuntimeError& e) {
    err << "qxdb: エラー " << e.Number() << ": " << e.Description() << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "qxdb: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace qxd::admin
