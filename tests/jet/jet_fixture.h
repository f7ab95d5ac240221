// Shared helpers of the engine tests: a temporary folder, a workspace of the
// engine's default workgroup, and checks of engine errors.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "jet/jet.h"
#include "tests/support/temp_dir.h"

namespace qxd::test {

// The number of the error f raises (0 when it raises none).
inline long ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    return e.Number();
  }
  return 0;
}

inline std::string DescriptionOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    return e.Description();
  }
  return {};
}

// A password made up for one test run.
inline std::string MadeUpPassword(int letters = 6, int digits = 4) {
  static std::mt19937 gen(std::random_device{}());
  std::string p;
  for (int i = 0; i < letters; ++i) p += static_cast<char>('A' + gen() % 26);
  for (int i = 0; i < digits; ++i) p += static_cast<char>('0' + gen() % 10);
  return p;
}

class JetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    jet::DBEngine().SetSystemDB("");
    ws = jet::DBEngine().CreateWorkspace("T", "Admin", "");
  }
  void TearDown() override { jet::DBEngine().SetSystemDB(""); }

  jet::Database NewDb(const std::string& name = "a.mdb", const std::string& locale = jet::dbLangJapanese) {
    return ws.CreateDatabase(dir / name, locale);
  }

  // A table "T" with text key "K" (index "Key00"), number "N", date "D", memo "M".
  void MakeTable(jet::Database& db, const std::string& name = "T") {
    auto td = db.CreateTableDef(name);
    auto k = td.CreateField("K", jet::dbText, 20);
    k.SetAllowZeroLength(true);
    td.AppendField(k);
    td.AppendField(td.CreateField("N", jet::dbLong));
    td.AppendField(td.CreateField("D", jet::dbDate));
    auto m = td.CreateField("M", jet::dbMemo);
    m.SetAllowZeroLength(true);
    td.AppendField(m);
    auto ix = td.CreateIndex("Key00");
    ix.AppendField(ix.CreateField("K"));
    ix.SetPrimary(true);
    td.AppendIndex(ix);
    db.AppendTableDef(td);
  }

  void AddRow(jet::Database& db, const std::string& k, long n, const std::string& table = "T") {
    db.Execute("INSERT INTO " + table + " (K, N) VALUES (?, ?)", {k, n}, jet::dbFailOnError);
  }

  TempDir dir;
  jet::Workspace ws;
};

}  // namespace qxd::test
