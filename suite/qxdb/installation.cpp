#include "suite/qxdb/installation.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "db/session.h"
#include "jet/jet.h"
#include "log/text_file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "settings/config_files.h"
#include "settings/secrets_file.h"
#include "suite/qxdb/builders.h"

namespace qxd::admin {

namespace fs = std::filesystem;

namespace {

// A uniform choice among count characters: bytes of the system's random
// source, those above the last whole multiple of count thrown away.
char RandomOf(const char* characters, unsigned count) {
  const unsigned limit = 256 - 256 % count;
  for (;;) {
    unsigned char byte = 0;
    const ssize_t n = ::getrandom(&byte, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1) throw std::runtime_error("the system's random source cannot be read");
    if (byte < limit) return characters[byte % count];
  }
}

std::string RandomText(int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += RandomOf("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 36);
  return text;
}

// Creates path with mode (whatever the umask says); never follows a link and
// never writes over a file.
void WriteNewFile(const std::string& path, const std::string& bytes, mode_t mode) {
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
  // Made without rights for group and others first: the mode is widened only once it is ours.
  const int fd = ::open(path.c_str(), flags, 0600);
  if (fd < 0) throw std::runtime_error(path + " を作成できませんでした。");
  const bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes);
  if (::close(fd) != 0 || !ok) {
    ::unlink(path.c_str());
    throw std::runtime_error(path + " を書き込めませんでした。");
  }
}

std::string ConfigText(const ConfigSpec& c) {
  if (c.edition < 0 || c.edition > 19) throw std::invalid_argument("the edition is 0 to 19");
  if (c.customerNo < 0 || c.customerNo > 999999) throw std::invalid_argument("the customer number is 0 to 999999");
  std::string text;
  auto line = [&](const char* key, const std::string& value, bool always) {
    if (!always && !c.everyKey && value.empty()) return;
    if (value.find_first_of("\r\n") != std::string::npos)
      throw std::invalid_argument(std::string("the value of ") + key + " is one line");
    text += ToCp932(std::string(key) + "=" + value) + "\r\n";
  };
  line(config_key::kEdition, std::to_string(c.edition), true);
  line(config_key::kCustomer, std::to_string(c.customerNo), true);
  line(config_key::kRegistry, c.registryPrefix, false);
  line(config_key::kInHouse, c.inHouse ? "1" : (c.everyKey ? "0" : ""), false);
  line(config_key::kSupportServer, c.supportServer, false);
  line(config_key::kFtpInHouse, c.ftpInHouse, false);
  line(config_key::kFtpPublic, c.ftpPublic, false);
  return text;
}

}  // namespace

std::string RandomPassword(int letters, int digits) {
  std::string p;
  for (int i = 0; i < letters; ++i) p += RandomOf("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 26);
  for (int i = 0; i < digits; ++i) p += RandomOf("0123456789", 10);
  return p;
}

Secrets MakeInstallationSecrets() {
  Secrets s;
  s.WorkgroupPassword = RandomText(20);
  for (char c : std::string("ABCDEFHLSW")) s.DbPassword[c] = RandomText(20);
  s.VqMaintenancePassword = RandomText(20);
  return s;
}

Secrets ReadSecrets(const std::string& appDir) {
  // The reader fills the process's secrets: keep what was there.
  const Secrets saved = TheSecrets();
  std::string error;
  const bool ok = LoadSecrets(appDir, error);
  Secrets read = TheSecrets();
  TheSecrets() = saved;
  if (!ok) throw std::runtime_error(error);
  return read;
}

std::vector<std::string> ExistingInstallationFiles(const std::string& appDir) {
  std::vector<std::string> found;
  for (const char* name : {kSecretsFileName, kWorkgroupFileName, kSystemDatabaseFileName, "QX.ini"}) {
    const std::string path = ResolvePath(PathIn(appDir, name));
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec))) found.push_back(path);
  }
  return found;
}

void WriteSecretsFile(const std::string& appDir, const Secrets& s, mode_t mode) {
  if ((mode & ~static_cast<mode_t>(0640)) != 0 || (mode & 0600) != 0600)
    throw std::invalid_argument("QXsecret.ini is read and written by its owner and at most read by its group");
  std::string text =
      "# The installation's passwords. The download also needs the account on the maker's FTP servers:\r\n"
      "# FtpUser=<account>, FtpPassword=<password>\r\n";
  auto line = [&](const std::string& key, const std::string& value) {
    if (!value.empty()) text += ToCp932(key + "=" + value) + "\r\n";
  };
  line("WorkgroupPassword", s.WorkgroupPassword);
  for (const auto& [letter, password] : s.DbPassword) line(std::string("DbPassword") + letter, password);
  line("VqMaintenancePassword", s.VqMaintenancePassword);
  line("FtpUser", s.FtpUser);
  line("FtpPassword", s.FtpPassword);
  fs::create_directories(appDir);
  WriteNewFile(PathIn(appDir, kSecretsFileName), text, mode);
}

void WriteInstallation(const InstallationSpec& spec) {
  if (spec.appDir.empty()) throw std::invalid_argument("no folder for the installation");
  const auto existing = ExistingInstallationFiles(spec.appDir);
  if (!existing.empty()) throw std::runtime_error(existing.front() + " exists already: the folder holds an installation");
  const Secrets& s = spec.secrets;
  if (s.WorkgroupPassword.empty()) throw std::invalid_argument("the secrets give no WorkgroupPassword");
  if (!s.DbPassword.count('S') || s.DbPassword.at('S').empty())
    throw std::invalid_argument("the secrets give no DbPasswordS");
  const std::string config = ConfigText(spec.config);

  if (!fs::is_directory(spec.appDir)) {
    // As the package gives the suite folder (its parent) and the tool's folder: the group makes
    // its files there (sticky: each member may remove only its own), others have no rights.
    const fs::path suite = fs::path(spec.appDir).parent_path();
    const bool madeSuite = !suite.empty() && !fs::exists(suite);
    fs::create_directories(spec.appDir);
    fs::permissions(spec.appDir, static_cast<fs::perms>(03770));
    if (madeSuite) fs::permissions(suite, static_cast<fs::perms>(03770));
  }
  const std::string workgroup = PathIn(spec.appDir, kWorkgroupFileName);
  const std::string system = PathIn(spec.appDir, kSystemDatabaseFileName);
  std::vector<std::string> made;  // what this call created, taken away again when a later step fails
  try {
    WriteSecretsFile(spec.appDir, s, spec.secretsMode);
    made.push_back(PathIn(spec.appDir, kSecretsFileName));
    WriteNewFile(PathIn(spec.appDir, "QX.ini"), config, spec.configMode);
    made.push_back(PathIn(spec.appDir, "QX.ini"));
    // "Admin" is in "Admins": a random password nobody knows keeps it shut.
    CreateWorkgroupFile(workgroup, RandomText(20), {{kWorkgroupUser, s.WorkgroupPassword, {jet::kAdminsGroup}, false}});
    made.push_back(workgroup);
    EngineWorkgroup engine(workgroup);
    jet::Workspace ws = jet::DBEngine().CreateWorkspace("qxdb", kWorkgroupUser, s.WorkgroupPassword);
    made.push_back(system);
    CreateSystemDatabase(ws, system, s.DbPassword.at('S'), spec.locks).Close();
  } catch (...) {
    // Half an installation would be refused as an installation the next time.
    std::error_code ec;
    for (const std::string& path : made) fs::remove(path, ec);
    throw;
  }
}

EngineWorkgroup::EngineWorkgroup(const std::string& path) : previous_(jet::DBEngine().SystemDB()) {
  jet::DBEngine().SetSystemDB(path);
}

EngineWorkgroup::~EngineWorkgroup() {
  jet::DBEngine().SetSystemDB(previous_);
}

}  // namespace qxd::admin
