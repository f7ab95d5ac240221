// bench_startup: how long qxd takes from its start to its start form mapped on
// the display, against the bare Qt window program on the same display in the
// same run (goal: at most 1.3 times), in quick succession and each after a
// quiet second (as a user starts it: what the kernel keeps warm between quick
// starts has gone cold), and the peak memory of the tool's
// processes over a whole scheduled maintenance of one kind whose list has
// 100,000 rows (goal: at most 50 MB). Runs on a sample installation in a
// temporary folder; needs DISPLAY.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "settings/hive.h"
#include "suite/qxsample/sample_cd.h"
#include "suite/qxsample/sample_common.h"
#include "suite/qxsample/sample_install.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

pid_t Start(const std::string& program, const std::vector<std::string>& args) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    const char* keep = std::getenv("BENCH_STDERR");
    std::freopen(keep ? keep : "/dev/null", "a", stderr);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execve(program.c_str(), argv.data(), environ);
    _exit(127);
  }
  return pid;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t atom = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(r);
  return atom;
}

// A viewable top-level window of the process pid, optionally with this title.
xcb_window_t MappedWindowOf(xcb_connection_t* c, xcb_window_t root, pid_t pid, const std::string& title = "") {
  static const xcb_atom_t wmPid = Atom(c, "_NET_WM_PID");
  static const xcb_atom_t wmName = Atom(c, "_NET_WM_NAME");
  static const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (!tree) return 0;
  xcb_window_t found = 0;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    if (!viewable) continue;
    xcb_get_property_reply_t* p =
        xcb_get_property_reply(c, xcb_get_property(c, 0, children[i], wmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    const bool ours = p && xcb_get_property_value_length(p) == 4 &&
                      *static_cast<uint32_t*>(xcb_get_property_value(p)) == static_cast<uint32_t>(pid);
    std::free(p);
    if (!ours) continue;
    if (!title.empty()) {
      xcb_get_property_reply_t* n =
          xcb_get_property_reply(c, xcb_get_property(c, 0, children[i], wmName, utf8, 0, 256), nullptr);
      const std::string name = n ? std::string(static_cast<char*>(xcb_get_property_value(n)),
                                               static_cast<size_t>(xcb_get_property_value_length(n)))
                                 : "";
      std::free(n);
      if (name != title) continue;
    }
    found = children[i];
  }
  std::free(tree);
  return found;
}

// Milliseconds from the start of the program to its window mapped; the program is killed afterwards.
double TimeToWindow(xcb_connection_t* c, xcb_window_t root, const std::string& program,
                    const std::vector<std::string>& args) {
  const auto start = Clock::now();
  const pid_t pid = Start(program, args);
  double ms = -1;
  while (Clock::now() - start < std::chrono::seconds(60)) {
    if (MappedWindowOf(c, root, pid)) {
      ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
    usleep(1000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return ms;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// VmHWM (peak resident set, kB) of a process; 0 when it is gone.
long PeakKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

std::vector<pid_t> ProcessesUnder(const std::string& folder) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code le;
    if (fs::read_symlink(e.path() / "exe", le).string().rfind(folder, 0) == 0 && !le) found.push_back(std::stoi(name));
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 10;
  int quietRounds = 5;
  long rows = 100000;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::puts("Usage: bench_startup [--rounds N] [--quiet-rounds N] [--rows N]\n\nStart-up of qxd to its start form "
                "mapped against a bare Qt window, in quick succession (median of --rounds, default 10) and each after "
                "a quiet second (median of --quiet-rounds, default 5), and the peak memory of a whole scheduled run on "
                "a data folder whose list has N rows (default 100000). Needs DISPLAY.");
      return 0;
    } else if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc && std::atol(argv[i + 1]) >= 10) {
      rows = std::atol(argv[++i]);
    } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      rounds = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--quiet-rounds") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      quietRounds = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "bench_startup: unknown argument %s (see --help)\n", argv[i]);
      return 2;
    }
  }
  if (!std::getenv("DISPLAY")) {
    std::fputs("bench_startup: needs DISPLAY (run it under scripts/with-xvfb.sh)\n", stderr);
    return 1;
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fputs("bench_startup: cannot open the display\n", stderr);
    return 1;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

  char pattern[] = "/tmp/bench_startup.XXXXXX";
  const std::string work = mkdtemp(pattern);
  const std::string bin = QXD_BIN_DIR;
  setenv("QXD_USER_HIVE", (work + "/user-hive.db").c_str(), 1);
  setenv("QXD_MACHINE_HIVE", (work + "/machine-hive.db").c_str(), 1);
  setenv("QXD_COMMON_APPDATA_DIR", (work + "/appdata").c_str(), 1);
  setenv("QXD_PROGRAMS_DIR", (work + "/programs").c_str(), 1);
  setenv("QXD_DESKTOP_DIR", work.c_str(), 1);
  setenv("QXD_DIALOG_SCRIPT", (work + "/dialogs.txt").c_str(), 1);
  setenv("QXS_AUTOCLOSE_MS", "1500", 1);
  setenv("QXMAIN_STAY_MS", "0", 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);

  qxd::sample::InstallSpec spec;
  spec.dir = work + "/suite";
  spec.customerNo = 123;
  spec.binDir = bin;
  spec.binFiles = {"qxd", "qxd-program.so", "QXS.EXE", "Qx.exe", "unlha32.so", "Wait.avi", "Filecopy.avi"};
  const qxd::sample::InstallResult install = qxd::sample::WriteSampleInstallation(spec);
  qxd::sample::CdSpec cd = qxd::sample::CdFor(spec, install);
  cd.dir = work + "/cd";
  cd.kinds = qxd::sample::kDifferential;
  cd.fileSize = 256;
  cd.extraSize = 16;
  cd.extraRows = rows - 1;  // the one differential archive and its extra ones make up the rows
  qxd::sample::WriteSampleCd(cd);
  {
    qxd::Hive machine(work + "/machine-hive.db");
    machine.WriteText("SOFTWARE\\norvale\\QX\\INI", "ﾀﾞｳﾝﾛｰﾄﾞﾒﾝﾃﾅﾝｽ", "0");
    machine.WriteText("SOFTWARE\\norvale\\QX\\INI", "ﾒﾝﾃﾅﾝｽ実行", "1");
  }
  const std::string qxd = install.sysDir + "/qxd";

  // Alternating, so both see the same state of the machine; the first of each warms the caches.
  TimeToWindow(c, root, bin + "/qxd-bare-window", {});
  TimeToWindow(c, root, qxd, {});
  std::vector<double> bare, tool;
  for (int i = 0; i < rounds; ++i) {
    bare.push_back(TimeToWindow(c, root, bin + "/qxd-bare-window", {}));
    tool.push_back(TimeToWindow(c, root, qxd, {}));
  }
  const double b = Median(bare), t = Median(tool);
  std::printf("start to window mapped, median of %d: bare Qt window %.1f ms, qxd start form %.1f ms, ratio %.2f (goal <= 1.30)\n",
              rounds, b, t, b > 0 ? t / b : 0.0);
  std::vector<double> quietBare, quietTool;
  for (int i = 0; i < quietRounds; ++i) {
    usleep(1000000);
    quietBare.push_back(TimeToWindow(c, root, bin + "/qxd-bare-window", {}));
    usleep(1000000);
    quietTool.push_back(TimeToWindow(c, root, qxd, {}));
  }
  const double qb = Median(quietBare), qt = Median(quietTool);
  std::printf("start to window mapped, each after a quiet second, median of %d: bare Qt window %.1f ms, qxd start form "
              "%.1f ms, ratio %.2f (goal <= 1.30)\n",
              quietRounds, qb, qt, qb > 0 ? qt / qb : 0.0);

  // A whole scheduled run: the tool's processes (the first and the ones the stand-ins restart) watched for their peak.
  long peak = 0;
  std::map<std::string, long> peakOf;  // by program
  const auto start = Clock::now();
  auto lastRunning = start;
  const pid_t first = Start(qxd, {"-5", cd.dir});
  // A scheduled run shows no completion dialog: it has completed when the
  // detail-settings stand-in applied its kind and every process has ended.
  bool completed = false;
  const std::string applied = install.sysDir + "/qxs_applied.log";
  while (Clock::now() - start < std::chrono::seconds(600)) {
    const std::vector<pid_t> running = ProcessesUnder(install.sysDir + "/");
    for (pid_t pid : running) {
      const long kb = PeakKb(pid);
      std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
      std::string name;
      std::getline(comm, name);
      if (!name.empty()) peakOf[name] = std::max(peakOf[name], kb);
      peak = std::max(peak, kb);
    }
    waitpid(first, nullptr, WNOHANG);
    // A program hands the run to the next one: only a pause with none of them is an end.
    if (!running.empty()) lastRunning = Clock::now();
    if (running.empty() && Clock::now() - lastRunning > std::chrono::seconds(1)) {
      std::error_code ec;
      completed = fs::file_size(applied, ec) > 0 && !ec;
      break;
    }
    usleep(5000);
  }
  struct rusage usage {};
  int status = 0;
  wait4(first, &status, WNOHANG, &usage);
  peak = std::max(peak, usage.ru_maxrss);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("whole scheduled run of one kind, %ld list rows: %s in %.1f s, peak resident memory of a process %.1f MB, "
              "ratio %.2f (goal <= 1.00, 50 MB)\n",
              rows, completed ? "completed" : "DID NOT COMPLETE", seconds, peak / 1024.0, peak / 1024.0 / 50.0);
  for (const auto& [name, kb] : peakOf) std::printf("  peak of %s: %.1f MB\n", name.c_str(), kb / 1024.0);
  for (pid_t pid : ProcessesUnder(work + "/")) kill(pid, SIGKILL);
  xcb_disconnect(c);
  if (completed || !std::getenv("BENCH_KEEP")) fs::remove_all(work);
  else std::printf("  left for a look: %s\n", work.c_str());
  return completed ? 0 : 1;
}
