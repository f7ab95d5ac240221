// bench_detection: the detection by list on shipments of 1,000, 10,000 and
// 100,000 list rows against an installed list of the same rows at the same
// dates (every candidate is compared, nothing is new), with 100 "追加" folders.
// Each figure is measured in this run against its floor:
// - detection (both lists opened, compared, closed) against the work the
//   comparison cannot do without: one plain read of both lists with SQLite and
//   a stat of each listed file (goal: at most 1.5 times);
// - the first detection of a run (both list passwords still to be checked)
//   against a repeat plus one password check (goal: at most 1.0 times);
// - the history of one kind (the standard revision's files) recorded as the
//   detail-settings program records it, one MainteHistoryPut per file
//   (goal: at most 1 ms a call at every size).
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "db/mainte_history.h"
#include "db/session.h"
#include "engine/detection.h"
#include "jet/password_hash.h"
#include "log/run_state.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "settings/secrets.h"
#include "settings/secrets_file.h"
#include "suite/qxsample/sample_cd.h"
#include "suite/qxsample/sample_install.h"

namespace {

using namespace qxd;
using Steady = std::chrono::steady_clock;

struct Shipment {
  std::filesystem::path dir;
  sample::InstallResult install;
  std::string cd;
};

Shipment MakeShipment(const std::string& root, long rows) {
  Shipment s;
  s.dir = root + "/" + std::to_string(rows);
  sample::InstallSpec install;
  install.dir = (s.dir / "suite").string();
  install.customerNo = 123;
  s.install = sample::WriteSampleInstallation(install);

  sample::CdSpec cd;
  s.cd = (s.dir / "cd").string();
  cd.dir = s.cd;
  cd.customerNo = 123;
  cd.listPassword = s.install.secrets.DbPassword.at('W');
  cd.addFolders = 100;
  cd.fileSize = 256;
  cd.extraSize = 16;
  // The files of the chosen kinds plus one addition per folder make up the rows.
  cd.extraRows = rows - 104;
  sample::WriteSampleCd(cd);

  sample::InstalledListSpec list;
  list.dir = install.dir;
  list.cdDir = s.cd;
  list.kinds = sample::kAllKinds;
  sample::WriteInstalledList(list);
  return s;
}

double Ms(Steady::time_point since) { return std::chrono::duration<double, std::milli>(Steady::now() - since).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// One plain read of a list's rows; with stat, each listed file is looked at on disk.
long long ReadList(const std::string& path, const std::string& dataFolder, bool withStat) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT M014, M013, D000, L001 FROM T000", -1, &s, nullptr);
  long long sum = 0;
  std::string file;
  while (sqlite3_step(s) == SQLITE_ROW) {
    const auto* folder = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    sum += static_cast<long long>(sqlite3_column_double(s, 2)) + sqlite3_column_int64(s, 3);
    if (!withStat || !folder || !name) continue;
    file = dataFolder;
    for (const char* c = folder; *c; ++c) file += *c == '\\' ? '/' : *c;
    file += name;
    struct stat st;
    if (stat(file.c_str(), &st) == 0) sum += st.st_size;
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return sum;
}

void UseInstallation(const Shipment& s) {
  ResetRunState();
  Run().AppDir = s.install.sysDir;
  Run().LogDir = (s.dir / "log").string();
  Run().CustomerNo = 123;
  std::filesystem::create_directories(Run().LogDir);
  TheSecrets() = s.install.secrets;
}

bool StartSession() {
  std::string msg;
  if (StartDatabaseSession(msg) == 0) return true;
  std::fprintf(stderr, "bench_detection: session: %s\n", msg.c_str());
  return false;
}

// One detection; false when it did not find the shipment current.
bool Detect(const Shipment& s) {
  HanCall call;
  call.dataFolder = s.cd + "/";
  call.listName = "000123.mdb";
  call.installedListName = "000123.mdb";
  call.stdDbPath = s.install.standardDatabase;
  DetectByList(call);
  return call.modi == 0;
}

// The first detection of a run, in a process started for it (run as
// "--first-detection FD DIR SYSDIR STANDARD CD", the milliseconds written to
// FD): a child forked from this benchmark would share its memory and pay a
// copy-on-write fault, and the check threads a flush of their address
// translations, for each page it writes, which a run of the tool never pays.
double FirstDetection(const Shipment& s) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    const std::string fd = std::to_string(pipeFds[1]);
    const std::string dir = s.dir.string();
    execl("/proc/self/exe", "bench_detection", "--first-detection", fd.c_str(), dir.c_str(), s.install.sysDir.c_str(),
          s.install.standardDatabase.c_str(), s.cd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  double ms = -1;
  if (read(pipeFds[0], &ms, sizeof ms) != sizeof ms) ms = -1;
  close(pipeFds[0]);
  waitpid(pid, nullptr, 0);
  return ms;
}

// The child of FirstDetection; the installation's passwords come from its secrets file, as a run reads them.
int FirstDetectionChild(char** argv) {
  const int fd = std::atoi(argv[0]);
  Shipment s;
  s.dir = argv[1];
  s.install.sysDir = argv[2];
  s.install.standardDatabase = argv[3];
  s.cd = argv[4];
  std::string error;
  if (!LoadSecrets(s.install.sysDir, error)) {
    std::fprintf(stderr, "bench_detection: %s\n", error.c_str());
    return 1;
  }
  s.install.secrets = TheSecrets();
  UseInstallation(s);
  double ms = -1;
  if (StartSession()) {
    const auto start = Steady::now();
    if (Detect(s)) ms = Ms(start);
  }
  return write(fd, &ms, sizeof ms) == sizeof ms ? 0 : 1;
}

// One password check of the strength the files keep, not remembered before.
double OnePasswordCheck() {
  const jet::PasswordHash h = jet::HashPassword("AB1234");
  const auto start = Steady::now();
  jet::VerifyPassword("AB1234", h);
  return Ms(start);
}

// The standard revision's files recorded one by one, as the detail-settings
// program does after applying them; milliseconds a call and the number of calls.
std::pair<double, std::size_t> RecordStandardHistory(const Shipment& s) {
  const std::string connect = ConnectText(Dpwd("W"));
  Db().Databases[91] = Db().Workspace.OpenDatabase(s.cd + "/000123.mdb", false, true, connect);
  Db().Databases[92] = Db().Workspace.OpenDatabase((s.dir / "suite/000123.mdb").string(), false, false, connect);
  std::set<std::pair<std::string, std::string>> files;
  for (const auto& row : Db().Databases[91].Select("SELECT M014, M013 FROM T000").rows) {
    const std::string folder = LCase(row[0].ToText()), file = LCase(row[1].ToText());
    if (folder == "qx\\標準\\" || folder.rfind("追加\\", 0) == 0) files.emplace(folder, file);
  }
  MainteListStartTime() = TheClock().Now();
  const auto start = Steady::now();
  for (const auto& [folder, file] : files) MainteHistoryPut(folder, file);
  const double ms = Ms(start);
  ResetDbSession();
  return {files.empty() ? 0 : ms / static_cast<double>(files.size()), files.size()};
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 7;
  std::vector<long> sizes{1000, 10000, 100000};
  if (argc == 7 && std::strcmp(argv[1], "--first-detection") == 0) return FirstDetectionChild(argv + 2);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::puts("Usage: bench_detection [--rounds N] [--rows N]...\n\n"
                "The detection by list against one plain read of both lists and a stat of each listed file, and\n"
                "the first detection of a run against a repeat plus one password check, on sample shipments of\n"
                "1,000, 10,000 and 100,000 rows (or the --rows given). Medians of N rounds (default 7). The first\n"
                "detection runs in a process of its own, started as bench_detection --first-detection.");
      return 0;
    } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      rounds = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc && std::atol(argv[i + 1]) >= 200) {
      static bool given = false;
      if (!given) sizes.clear();
      given = true;
      sizes.push_back(std::atol(argv[++i]));
    } else {
      std::fprintf(stderr, "bench_detection: unknown argument %s (see --help)\n", argv[i]);
      return 2;
    }
  }
  char pattern[] = "/tmp/bench_detection.XXXXXX";
  const std::string root = mkdtemp(pattern);
  int status = 0;
  for (long rows : sizes) {
    const Shipment s = MakeShipment(root, rows);
    UseInstallation(s);
    const std::string list = s.cd + "/000123.mdb";
    const std::string installed = (s.dir / "suite/000123.mdb").string();
    if (!StartSession()) return 1;
    if (!Detect(s)) {
      std::fprintf(stderr, "bench_detection: the installed list should leave nothing new\n");
      return 1;
    }
    std::vector<double> floor, read, detection;
    long long sum = 0;
    for (int r = 0; r < rounds; ++r) {
      auto start = Steady::now();
      sum += ReadList(list, s.cd + "/", true) + ReadList(installed, s.cd + "/", false);
      floor.push_back(Ms(start));
      start = Steady::now();
      sum += ReadList(list, s.cd + "/", false) + ReadList(installed, s.cd + "/", false);
      read.push_back(Ms(start));
      start = Steady::now();
      Detect(s);
      detection.push_back(Ms(start));
    }
    const double f = Median(floor), d = Median(detection);
    std::printf("detection by list, %ld rows, median of %d: floor (read both lists, stat each listed file) %.1f ms "
                "(the read alone %.1f ms), detection %.1f ms, ratio %.2f (goal <= 1.50)\n",
                rows, rounds, f, Median(read), d, d / f);
    ResetDbSession();
    if (rows <= 1000) {
      std::vector<double> first, check;
      for (int r = 0; r < rounds; ++r) {
        first.push_back(FirstDetection(s));
        check.push_back(OnePasswordCheck());
      }
      const double fd = Median(first), c = Median(check);
      std::printf("first detection of a run, %ld rows, median of %d: %.1f ms, against a repeat %.1f ms plus one password "
                  "check %.1f ms, ratio %.2f (goal <= 1.00)\n",
                  rows, rounds, fd, d, c, fd / (d + c));
    }
    if (!StartSession()) return 1;
    const auto [perCall, calls] = RecordStandardHistory(s);
    std::printf("history of one kind (one MainteHistoryPut per file), %ld rows: %zu calls, %.3f ms a call, ratio %.2f "
                "(goal <= 1.00)\n",
                rows, calls, perCall, perCall / 1.0);
    ResetDbSession();
    if (sum == 42) std::puts("");  // keeps the reads
    std::fflush(stdout);
  }
  std::filesystem::remove_all(root);
  return status;
}
