/*
 * Loads the installation's secrets from their file into the shared Secrets object. LoadSecrets
 * gets the bytes from ReadProtected, which applies SecretsFileRule before reading, then converts
 * each line from CP932 and passes it to Entry. The entries gather in a local object that replaces
 * the shared one only after the last line, so a failed load leaves the earlier secrets as they
 * were.
 */
#include "settings/secrets_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "log/text_file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "settings/secrets.h"

namespace qxd {
namespace {

// Puts one entry into secrets; false when the key is not one of the file's.
bool Entry(const std::string& key, const std::string& value, Secrets& secrets) {
  // Keys must match exactly, case and blanks included: "DbPasswordA" fills letter A, while
  // "DbPasswordG" is refused. A repeated key overwrites the earlier value.
  if (key == "WorkgroupPassword") {
    secrets.WorkgroupPassword = value;
  } else if (key == "VqMaintenancePassword") {
    secrets.VqMaintenancePassword = value;
  } else if (key == "FtpUser") {
    secrets.FtpUser = value;
  } else if (key == "FtpPassword") {
    secrets.FtpPassword = value;
  } else if (key.size() == 11 && key.compare(0, 10, "DbPassword") == 0 &&
             std::string("ABCDEFHLSW").find(key[10]) != std::string::npos) {
    secrets.DbPassword[key[10]] = value;
  } else {
    return false;
  }
  return true;
}

// A few dozen short lines; a longer file is refused before it fills the memory.
constexpr off_t kSecretsMaxBytes = 64 * 1024;

// The whole file, read from one descriptor after its owner and mode are checked.
bool ReadProtected(const std::string& path, std::string& bytes, std::string& error) {
  // O_NONBLOCK keeps the open from hanging on a FIFO before the file type is known. The checks use
  // fstat on this descriptor, so they hold for the very file that is read even if the path is
  // replaced meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = errno == ENOENT || errno == ENOTDIR ? path + " がありません。" : path + " を開けませんでした。";
    return false;
  }
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    error = path + " を開けませんでした。";
  } else if (!S_ISREG(st.st_mode)) {
    error = path + " は通常のファイルではありません。";
    ok = false;
  } else if (st.st_size > kSecretsMaxBytes) {
    error = path + " が大きすぎます。";
    ok = false;
  } else if (const std::string broken = SecretsFileRule(st.st_uid, st.st_mode, ::geteuid()); !broken.empty()) {
    error = path + broken;
    ok = false;
  }
  char buffer[4096];
  // The size is watched again because the file can grow after fstat; reading stops at most one
  // buffer past the limit.
  while (ok && bytes.size() <= static_cast<std::size_t>(kSecretsMaxBytes)) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before any data came, so it is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = path + " を読み込めませんでした。";
      ok = false;
    }
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (ok && bytes.size() > static_cast<std::size_t>(kSecretsMaxBytes)) {
    error = path + " が大きすぎます。";  // it grew while it was read
    ok = false;
  }
  return ok;
}

}  // namespace

std::string SecretsFileRule(uid_t owner, mode_t mode, uid_t runningUser) {
  if (owner != 0 && owner != runningUser)
    return " の所有者が root でも実行しているユーザーでもありません。所有者は root か実行しているユーザーにしてください。";
  // 0600 and 0640 pass; 0660 fails for group write, 0750 for group execute and 0644 for reading by
  // others.
  if ((mode & (S_IWGRP | S_IXGRP | S_IRWXO)) != 0)
    return " はグループに書き込みか他のユーザーに読み書きが許されています。グループには読み込みだけを許し、他のユーザーには何も許さないでください (chmod 640)。";
  return {};
}

bool LoadSecrets(const std::string& appDir, std::string& error) {
  error.clear();
  const std::string path = ResolvePath(PathIn(appDir, kSecretsFileName));
  std::string bytes;
  if (!ReadProtected(path, bytes, error)) return false;

  Secrets secrets;
  int lineNo = 0;
  for (const std::string& raw : SplitLines(bytes)) {
    ++lineNo;
    const std::string line = FromCp932(raw);
    // The marks count only in the first column; an indented "#" line is taken as an entry.
    if (Trim(line).empty() || line[0] == '#' || line[0] == ';') continue;
    // Messages name the line, never its text: a line may hold a password.
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) {
      error = path + " の " + std::to_string(lineNo) + " 行目に \"=\" がありません。";
      return false;
    }
    // The split is at the first "=", so a value may contain more of them. Blanks on either side
    // stay part of the key or value.
    if (!Entry(line.substr(0, eq), line.substr(eq + 1), secrets)) {
      error = path + " の " + std::to_string(lineNo) + " 行目のキーは使われていません。";
      return false;
    }
  }
  TheSecrets() = std::move(secrets);
  return true;
}

}  // namespace qxd
