// The two walks the engine does most, on list databases of 1,000 to 10,000 rows:
//   Walk   - "T000" of a list walked in "Key00" order, reading the fields the
//            comparison reads (M014, M013, D000, L001);
//   Find   - each file's row found in an installed list the way the comparison
//            and the history do it: the installed "T000" walked in "Key00"
//            order until the lower-cased folder and name match;
//   Seek   - the same finds through an index on the name, for comparison.
// Run: bench_jet [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "jet/jet.h"
#include "platform/text.h"
#include "suite/qxdb/builders.h"

namespace {

using namespace qxd;

std::string FileName(long i) {
  char name[64];
  std::snprintf(name, sizeof name, "データ%05ld.lzh", i);
  return name;
}
std::string Folder(long i) {
  return "qx\\標準\\" + std::to_string(i % 20) + "\\";
}

struct Fixture {
  std::filesystem::path dir;
  jet::Workspace ws;
  Fixture() {
    char tmpl[] = "/tmp/bench_jet_XXXXXX";
    dir = mkdtemp(tmpl);
    ws = jet::DBEngine().CreateWorkspace("bench", "Admin", "");
  }
  ~Fixture() { std::filesystem::remove_all(dir); }

  // A list database of n rows, numbered in an order unlike the names; withNameIndex adds "ByName" on M013.
  std::string List(long n, bool withNameIndex) {
    const std::string path = (dir / ("list" + std::to_string(n) + (withNameIndex ? "i" : "") + ".mdb")).string();
    if (std::filesystem::exists(path)) return path;
    auto db = admin::CreateListDatabase(ws, path, "");
    if (withNameIndex) {
      auto td = db.GetTableDef("T000");
      auto ix = td.CreateIndex("ByName");
      ix.AppendField(ix.CreateField("M013"));
      td.AppendIndex(ix);
    }
    db.BeginTrans();
    auto rs = db.OpenRecordset("T000");
    for (long i = 0; i < n; ++i) {
      const long file = (i * 7919) % n;
      rs.AddNew();
      rs.SetField("L000", i + 1);
      rs.SetField("M014", Folder(file));
      rs.SetField("M013", FileName(file));
      rs.SetField("D000", jet::Value::Date(40000 + file % 365));
      rs.SetField("L001", 1000 + file);
      rs.Update();
    }
    db.CommitTrans();
    db.Close();
    return path;
  }
};

Fixture& Fx() {
  static Fixture f;
  return f;
}

void Walk(benchmark::State& state) {
  const long n = state.range(0);
  auto db = Fx().ws.OpenDatabase(Fx().List(n, false), true, true);
  long rows = 0;
  for (auto _ : state) {
    auto rs = db.OpenRecordset("T000");
    rs.SetIndex("Key00");
    for (; !rs.Eof(); rs.MoveNext()) {
      benchmark::DoNotOptimize(rs.Field("M014"));
      benchmark::DoNotOptimize(rs.Field("M013"));
      benchmark::DoNotOptimize(rs.Field("D000"));
      benchmark::DoNotOptimize(rs.Field("L001"));
      ++rows;
    }
    rs.Close();
  }
  state.SetItemsProcessed(rows);
  state.counters["rows"] = static_cast<double>(n);
}

void Find(benchmark::State& state) {
  const long n = state.range(0);
  auto db = Fx().ws.OpenDatabase(Fx().List(n, false), false, false);
  long visited = 0;
  for (auto _ : state) {
    for (long file = 0; file < n; ++file) {
      const std::string folder = LCase(Folder(file)), name = LCase(FileName(file));
      auto rs = db.OpenRecordset("T000");
      rs.SetIndex("Key00");
      bool found = false;
      for (; !rs.Eof() && !found; rs.MoveNext()) {
        ++visited;
        found = LCase(rs.Field("M014").ToText()) == folder && LCase(rs.Field("M013").ToText()) == name;
      }
      if (!found) state.SkipWithError("a file was not found");
      rs.Close();
    }
  }
  state.SetItemsProcessed(n * static_cast<long>(state.iterations()));
  state.counters["rows_visited"] = benchmark::Counter(static_cast<double>(visited), benchmark::Counter::kAvgIterations);
}

void Seek(benchmark::State& state) {
  const long n = state.range(0);
  auto db = Fx().ws.OpenDatabase(Fx().List(n, true), false, false);
  auto rs = db.OpenRecordset("T000");
  rs.SetIndex("ByName");
  for (auto _ : state) {
    for (long file = 0; file < n; ++file) {
      rs.Seek("=", {FileName(file)});
      if (rs.NoMatch() || rs.Field("M014").ToText() != Folder(file)) state.SkipWithError("a file was not found");
    }
  }
  state.SetItemsProcessed(n * static_cast<long>(state.iterations()));
}

BENCHMARK(Walk)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(Find)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Seek)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
