#include "jet/password_hash_ahead.h"

#include "tests/jet/jet_fixture.h"

namespace qxd::test {
namespace {

class PasswordAheadTest : public JetTest {};

// A check started ahead gives the open the answer it would have found itself:
// right and wrong passwords alike, and the answer belongs to the stored hash,
// so a password changed after the check is checked again.
TEST_F(PasswordAheadTest, OpensTakeTheAnswerOfTheirOwnStoredHash) {
  const std::string pwd = MadeUpPassword(2, 4), other = MadeUpPassword(2, 4) + "x";
  ws.CreateDatabase(dir / "p.mdb", std::string(jet::dbLangJapanese) + ";PWD=" + pwd).Close();
  jet::CheckDatabasePasswordAhead(dir / "P.MDB", pwd);  // found without regard to case, as the open finds it
  jet::CheckDatabasePasswordAhead(dir / "p.mdb", other);
  EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(dir / "p.mdb", false, false, ";PWD=" + other + ";"); }), 3031);
  EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(dir / "p.mdb", false, false, ";PWD=" + pwd + ";").Close(); }), 0);

  {
    auto db = ws.OpenDatabase(dir / "p.mdb", true, false, ";PWD=" + pwd + ";");
    db.NewPassword(pwd, other);
    db.Close();
  }
  jet::CheckDatabasePasswordAhead(dir / "p.mdb", pwd);
  EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(dir / "p.mdb", false, false, ";PWD=" + pwd + ";"); }), 3031);
  EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(dir / "p.mdb", false, false, ";PWD=" + other + ";").Close(); }), 0);

  // Files the checks cannot read change nothing for the opens.
  jet::CheckDatabasePasswordAhead(dir / "missing.mdb", pwd);
  jet::CheckDatabasePasswordAhead(dir / "", pwd);
  EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(dir / "missing.mdb", false, false, ";PWD=" + pwd + ";"); }), 3024);
}

TEST_F(PasswordAheadTest, WorkspacesTakeTheAnswerForTheirUser) {
  const std::string mdw = dir / "QXSYS.MDW", pwd = MadeUpPassword(2, 4);
  jet::Workgroup::Create(mdw, MadeUpPassword());
  jet::Workgroup::Open(mdw).CreateUser("QXﾕｰｻﾞｰ", pwd);
  jet::CheckWorkgroupPasswordAhead(mdw, "QXﾕｰｻﾞｰ", pwd + "X");
  jet::CheckWorkgroupPasswordAhead(mdw, "qxﾕｰｻﾞｰ", pwd);
  jet::CheckWorkgroupPasswordAhead(mdw, "Admin", pwd);
  jet::DBEngine().SetSystemDB(mdw);
  EXPECT_EQ(ErrorOf([&] { jet::DBEngine().CreateWorkspace("USER", "QXﾕｰｻﾞｰ", pwd + "X"); }), 3029);
  EXPECT_EQ(ErrorOf([&] { jet::DBEngine().CreateWorkspace("USER", "Admin", pwd); }), 3029);
  EXPECT_EQ(jet::DBEngine().CreateWorkspace("USER", "QXﾕｰｻﾞｰ", pwd).UserName(), "QXﾕｰｻﾞｰ");
}

// Checked together on one thread, the workgroup user and the database answer
// as each checked alone: the right one opens, the wrong one is refused, and a
// database that cannot be read leaves the workgroup's check to run alone.
TEST_F(PasswordAheadTest, TheWorkgroupAndTheDatabaseCheckedTogetherAnswerAsAlone) {
  const std::string mdw = dir / "QXSYS.MDW", pwd = MadeUpPassword(2, 4), dbPwd = MadeUpPassword(2, 4);
  jet::Workgroup::Create(mdw, MadeUpPassword());
  jet::Workgroup::Open(mdw).CreateUser("QXﾕｰｻﾞｰ", pwd);
  ws.CreateDatabase(dir / "s.mdb", std::string(jet::dbLangJapanese) + ";PWD=" + dbPwd).Close();
  jet::CheckWorkgroupAndDatabasePasswordsAhead(mdw, "QXﾕｰｻﾞｰ", pwd + "X", dir / "s.mdb", dbPwd);
  jet::DBEngine().SetSystemDB(mdw);
  EXPECT_EQ(ErrorOf([&] { jet::DBEngine().CreateWorkspace("USER", "QXﾕｰｻﾞｰ", pwd + "X"); }), 3029);
  EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(dir / "s.mdb", false, false, ";PWD=" + dbPwd + ";").Close(); }), 0);
  EXPECT_TRUE(jet::DatabasePasswordKnownRight(dir / "s.mdb", dbPwd));

  jet::CheckWorkgroupAndDatabasePasswordsAhead(mdw, "QXﾕｰｻﾞｰ", pwd, dir / "missing.mdb", dbPwd);
  EXPECT_EQ(jet::DBEngine().CreateWorkspace("USER", "QXﾕｰｻﾞｰ", pwd).UserName(), "QXﾕｰｻﾞｰ");
  jet::CheckWorkgroupAndDatabasePasswordsAhead(mdw, "QXﾕｰｻﾞｰ", pwd, dir / "s.mdb", dbPwd + "x");
  EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(dir / "s.mdb", false, false, ";PWD=" + dbPwd + "x;"); }), 3031);
}

}  // namespace
}  // namespace qxd::test
