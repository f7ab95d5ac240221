// The detection by list on a shipment of 1,000 and of 10,000 list rows,
// against an installed list of the same rows at the same dates (so every
// candidate is compared and nothing is new), with 100 "追加" folders.
// Each iteration opens the session and both lists, detects, and closes.
// Run: bench_detection [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "db/session.h"
#include "engine/detection.h"
#include "log/run_state.h"
#include "settings/secrets.h"
#include "suite/qxsample/sample_cd.h"
#include "suite/qxsample/sample_install.h"

namespace {

using namespace qxd;

struct Shipment {
  std::filesystem::path dir;
  sample::InstallResult install;
  std::string cd;
  ~Shipment() { std::filesystem::remove_all(dir); }
};

Shipment& ShipmentOf(long rows) {
  static std::map<long, std::unique_ptr<Shipment>> made;
  auto& s = made[rows];
  if (s) return *s;
  s = std::make_unique<Shipment>();
  char tmpl[] = "/tmp/bench_detection_XXXXXX";
  s->dir = mkdtemp(tmpl);
  sample::InstallSpec install;
  install.dir = (s->dir / "suite").string();
  install.customerNo = 123;
  s->install = sample::WriteSampleInstallation(install);
  TheSecrets() = s->install.secrets;

  sample::CdSpec cd;
  s->cd = (s->dir / "cd").string();
  cd.dir = s->cd;
  cd.customerNo = 123;
  cd.listPassword = s->install.secrets.DbPassword.at('W');
  cd.addFolders = 100;
  cd.fileSize = 256;
  cd.extraSize = 16;
  // The files of the chosen kinds plus one addition per folder make up the rows.
  cd.extraRows = rows - 104;
  sample::WriteSampleCd(cd);

  sample::InstalledListSpec list;
  list.dir = install.dir;
  list.cdDir = s->cd;
  list.kinds = sample::kAllKinds;
  sample::WriteInstalledList(list);
  return *s;
}

void BM_DetectByList(benchmark::State& state) {
  Shipment& s = ShipmentOf(state.range(0));
  ResetRunState();
  Run().AppDir = s.install.sysDir;
  Run().LogDir = (s.dir / "log").string();
  Run().CustomerNo = 123;
  std::filesystem::create_directories(Run().LogDir);
  TheSecrets() = s.install.secrets;
  for (auto _ : state) {
    std::string msg;
    if (StartDatabaseSession(msg) != 0) {
      state.SkipWithError(msg.c_str());
      return;
    }
    HanCall call;
    call.dataFolder = s.cd + "/";
    call.listName = "000123.mdb";
    call.installedListName = "000123.mdb";
    call.stdDbPath = s.install.standardDatabase;
    DetectByList(call);
    benchmark::DoNotOptimize(call.modi);
    if (call.modi != 0) state.SkipWithError("the installed list should leave nothing new");
    ResetDbSession();
  }
}
BENCHMARK(BM_DetectByList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
