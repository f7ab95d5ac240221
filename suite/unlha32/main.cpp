// unlha32.exe: the installer of the archive plug-in. Puts the "unlha32.so"
// that lies beside it into the tool's folder (QXD_APPDIR), atomically, so a
// tool that loads the plug-in meanwhile finds either no file or a whole one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace {

// The exit statuses the help text lists; --help itself also ends with 0.
constexpr int kInstalled = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr const char* kPlugin = "unlha32.so";

constexpr const char* kHelp =
    "使い方: unlha32.exe [引数...]\n"
    "\n"
    "書庫プラグイン unlha32.so をこのプログラムと同じフォルダーから、環境変数 QXD_APPDIR の\n"
    "フォルダー (ツールのフォルダー) へコピーします (一時ファイルから名前を変えて置くので、\n"
    "途中のファイルが読まれることはありません。モード 0755)。引数は記録されるだけです。\n"
    "\n"
    "テスト用の環境変数:\n"
    "  UNLHA32_LOG=ファイル    起動ごとにコマンドテキストを 1 行追記\n"
    "  UNLHA32_FAIL=1          インストールせずに終了コード 1 で終了\n"
    "  UNLHA32_DELAY_MS=n      インストールの前に n ミリ秒待つ\n"
    "\n"
    "終了コード: 0 インストールした、1 失敗 (QXD_APPDIR がない、プラグインがない、コピーできない、\n"
    "UNLHA32_FAIL)、2 引数の誤り\n";

// An unset variable and an empty one look the same to the callers.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

int Fail(const std::string& problem) {
  std::cerr << "unlha32.exe: " << problem << "\n";
  return kFailed;
}

std::string OwnFolder() {
  char buf[4096];
  // readlink does not end the text with a null, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  const std::string exe(buf, static_cast<std::size_t>(n));
  const auto slash = exe.rfind('/');
  return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

// A write may take only part of the data: if 40000 of 65536 bytes go out, the loop carries on with
// the other 25536. An interrupted call is repeated; any other error, or no progress, is a failure.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Copies source to target through a temporary file in target's folder.
std::string Install(const std::string& source, const std::string& target) {
  // The result is the problem in words, or an empty string once the plug-in is in place.
  const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return "プラグインを読めません: " + source + " (" + std::strerror(errno) + ")";
  // The temporary file lies beside the target because a rename is atomic only within one file
  // system. The process id keeps installers running at the same time out of each other's file.
  const std::string temp = target + ".tmp." + std::to_string(getpid());
  const int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
  if (out < 0) {
    // Kept before close, which may change errno.
    const int e = errno;
    close(in);
    return "一時ファイルを作れません: " + temp + " (" + std::strerror(e) + ")";
  }
  char buf[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    // Zero is the end of the file and leaves ok as it is; a negative count has just cleared it.
    if (n <= 0) break;
    if (!WriteAll(out, buf, static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  close(in);
  // The mode is set explicitly: the umask must not take the execute bits away.
  ok = ok && fchmod(out, 0755) == 0 && fsync(out) == 0;
  // close stands first so that it runs even when ok is already false. Its own result counts too,
  // since a write error may be reported only here.
  ok = close(out) == 0 && ok;
  // After a failed copy the rename is not tried, so a plug-in already installed stays as it was.
  // The data has been synced by then, so the final name is not given to contents still waiting to
  // be written.
  if (!ok || rename(temp.c_str(), target.c_str()) != 0) {
    const int e = errno;
    // A failed attempt does not leave its temporary file in the tool's folder.
    unlink(temp.c_str());
    return "プラグインを置けません: " + target + " (" + std::strerror(e) + ")";
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  std::string command;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kHelp;
      return kInstalled;
    }
    // Only a leading "--" makes an argument an unknown option; one with a single dash, other than
    // -h, is taken as part of the command text.
    if (arg.rfind("--", 0) == 0) {
      std::cerr << "unlha32.exe: 不明なオプション " << arg << "\n詳しくは unlha32.exe --help を参照してください。\n";
      return kUsage;
    }
    // The arguments are joined by single spaces for the log: "-x", "a.lzh" gives "-x a.lzh".
    // Nothing else uses them.
    command += (i > 1 ? " " : "") + arg;
  }

  // Written before the forced failure, the delay and the checks, so a start that fails later is
  // logged as well. A start without arguments adds an empty line, and a log that cannot be opened
  // does not stop the installation.
  if (const std::string log = Env("UNLHA32_LOG"); !log.empty()) std::ofstream(log, std::ios::app) << command << "\n";
  if (Env("UNLHA32_FAIL") == "1") return Fail("UNLHA32_FAIL が設定されています");
  // Text that is not a number counts as 0, which means no wait.
  if (const std::string delay = Env("UNLHA32_DELAY_MS"); !delay.empty())
    std::this_thread::sleep_for(std::chrono::milliseconds(std::strtol(delay.c_str(), nullptr, 10)));

  const std::string appDir = Env("QXD_APPDIR");
  if (appDir.empty()) return Fail("環境変数 QXD_APPDIR がありません (インストール先のフォルダー)");
  struct stat st;
  if (stat(appDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Fail("フォルダーがありません: " + appDir);
  const std::string source = OwnFolder() + "/" + kPlugin;
  // Checked ahead so that a missing plug-in gets its own message; Install still reports a file
  // that cannot be opened afterwards.
  if (access(source.c_str(), R_OK) != 0) return Fail("プラグインがありません: " + source);

  const std::string problem = Install(source, appDir + "/" + kPlugin);
  if (!problem.empty()) return Fail(problem);
  return kInstalled;
}
