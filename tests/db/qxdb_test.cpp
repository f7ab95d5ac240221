// The admin tool's commands, run in-process.
#include <filesystem>
#include <sstream>

#include "suite/qxdb/cli.h"
#include "tests/db/db_fixture.h"

namespace qxd::test {
namespace {

// Runs the admin tool's commands through admin::RunQxdb instead of a child process, so a test can
// look at the exit code, both output streams and the files left in dir within one body.
class QxdbTest : public DbTest {
 protected:
  // Empties both streams before the command runs, so out and err hold the output of the last call
  // alone. Check them before calling again. The arguments start with the first real one; no
  // program name goes in front.
  int Qxdb(std::vector<std::string> args) {
    out.str("");
    err.str("");
    return admin::RunQxdb(args, out, err);
  }
  std::ostringstream out, err;
};

// The exit codes the tests here rely on: 0 for a command that ran, 2 for a call that is wrong in
// itself, 1 for a command that was understood but failed.
TEST_F(QxdbTest, HelpAndUsageErrors) {
  EXPECT_EQ(Qxdb({"--help"}), 0);
  EXPECT_NE(out.str().find("create-workgroup"), std::string::npos);
  EXPECT_NE(out.str().find("--secrets APPDIR"), std::string::npos);
  EXPECT_EQ(Qxdb({}), 2);
  EXPECT_EQ(Qxdb({"frobnicate"}), 2);
  EXPECT_EQ(Qxdb({"dump", "--index"}), 2);
  EXPECT_EQ(Qxdb({"--bogus", "x", "tables", "x.mdb"}), 2);
  EXPECT_EQ(Qxdb({"create-standard", dir / "s.mdb"}), 2);

  // Wrong arguments are usage errors before anything is opened or made.
  const std::vector<std::vector<std::string>> wrong = {
      {"--secrets", appDir, "--letter", "Z", "tables", appDir + "/QXSYS.MDB"},
      {"--secrets", appDir, "--letter", "SW", "tables", appDir + "/QXSYS.MDB"},
      {"--secrets", appDir, "--letter", "W", "--edition", "abc", "create-list", dir / "e.mdb"},
      {"--secrets", appDir, "--letter", "W", "--edition", "20", "create-list", dir / "e.mdb"},
      {"--secrets", appDir, "--letter", "S", "--letter", "W", "tables", appDir + "/QXSYS.MDB"},
      {"--secrets", appDir, "create-standard", dir / "e.mdb", "--level", "22x"},
      {"--secrets", appDir, "tables", appDir + "/QXSYS.MDB", "extra"},
      {"--secrets", appDir, "lock", appDir + "/QXSYS.MDB", "Maintenance"},
      {"--secrets", appDir, "create-list", dir / "e.mdb", dir / "f.mdb"},
  };
  // The rows share their leading arguments, so the trace names the last two, which tell them
  // apart. A new row needs at least two arguments, or args.size() - 2 wraps around to a huge
  // index.
  for (const auto& args : wrong) {
    SCOPED_TRACE(args[args.size() - 2] + " " + args.back());
    EXPECT_EQ(Qxdb(args), 2);
    // A usage error points to the help and carries no "エラー", the word that introduces an engine
    // error number. The two checks together show that the call was refused for its arguments and
    // not by a failed open.
    EXPECT_NE(err.str().find("qxdb --help"), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find("エラー"), std::string::npos) << err.str();
  }
  // Four of the rows name e.mdb as the database to create, so a single file left behind would show
  // that one of them got past the argument check.
  EXPECT_FALSE(std::filesystem::exists(dir / "e.mdb"));
}

TEST_F(QxdbTest, ALockWithoutItsRowIsAnError) {
  const std::string sys = appDir + "/QXSYS.MDB";
  // The values after the statement fill the question marks in order: M010 becomes "Other" in the
  // row "Download". That makes Other the holder, which the last step of this test depends on.
  ASSERT_EQ(Qxdb({"--secrets", appDir, "exec", sys, "UPDATE Lock SET M010 = ? WHERE A000 = ?", "Other", "Download"}),
            0);
  // A missing row must differ from a lock that is taken: exit code 1, a message on err and nothing
  // on out, where a taken lock gives exit code 0 and prints "0".
  for (const char* command : {"lock", "unlock"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(Qxdb({"--secrets", appDir, command, sys, "NoSuchLock", "Download"}), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "qxdb: the lock NoSuchLock has no row in Lock\n");
  }
  // A lock another holds still prints 0.
  EXPECT_EQ(Qxdb({"--secrets", appDir, "lock", sys, "Download", "Maintenance"}), 0);
  EXPECT_EQ(out.str(), "0\n");
}

TEST_F(QxdbTest, WorkgroupAndDatabasesMadeFromTheCommandLine) {
  // Two separate secrets: pwd belongs to the workgroup account, dbp to the database files
  // themselves.
  const std::string mdw = dir / "w.mdw", pwd = MadeUpPassword(2, 4), dbp = MadeUpPassword(6, 4);
  // An account is written as name:password:groups, with the groups separated by commas. "Guest"
  // shows that the name alone is enough.
  ASSERT_EQ(Qxdb({"create-workgroup", mdw, "--group", "Editors", "--account", "QXﾕｰｻﾞｰ:" + pwd + ":Admins,Editors",
                  "--account", "Guest"}),
            0)
      << err.str();
  auto wg = jet::Workgroup::Open(mdw);
  // "Users" is in the result although the command line asked for Admins and Editors only:
  // membership in it comes with the account.
  EXPECT_EQ(wg.GroupsOf("QXﾕｰｻﾞｰ"), (std::vector<std::string>{"Admins", "Editors", "Users"}));
  const std::vector<std::string> as = {"--workgroup",     mdw, "--user",     "QXﾕｰｻﾞｰ",
                                       "--user-password", pwd, "--password", dbp};
  // Puts the account and the database password in front of a command. Each call starts from a new
  // copy of `as`, so the arguments of one command don't pile up in the next.
  auto with = [&](std::vector<std::string> rest) {
    std::vector<std::string> a = as;
    a.insert(a.end(), rest.begin(), rest.end());
    return Qxdb(a);
  };
  ASSERT_EQ(with({"create-list", dir / "list.mdb"}), 0) << err.str();
  // Fields are given as name=value. M000 stands without "=" and is stored as Null, as the dump
  // below shows.
  ASSERT_EQ(with({"add", dir / "list.mdb", "T000", "L000=2", "M014=qx\\標準\\", "M013=qx標準.lzh", "D000=2009/04/01",
                  "L001=1234", "M000"}),
            0)
      << err.str();
  // This row is added second but has the lower L000. The dump along Key00 must print it first,
  // which proves that the index sets the order and not the insertion.
  ASSERT_EQ(with({"add", dir / "list.mdb", "T000", "L000=1", "M014=差分\\", "M013=0412.lzh"}), 0) << err.str();
  ASSERT_EQ(with({"dump", dir / "list.mdb", "T000", "--index", "Key00"}), 0) << err.str();
  EXPECT_EQ(out.str(),
            "L000\tM014\tM013\tD000\tD001\tL001\tL002\tD002\tM000\n"
            "1\t差分\\\t0412.lzh\t<Null>\t<Null>\t<Null>\t<Null>\t<Null>\t<Null>\n"
            "2\tqx\\標準\\\tqx標準.lzh\t2009/04/01\t<Null>\t1234\t<Null>\t<Null>\t<Null>\n");
  ASSERT_EQ(with({"tables", dir / "list.mdb"}), 0);
  EXPECT_NE(out.str().find("T000  \"ファイル一覧\"  rows 2"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("\"ファイル名\""), std::string::npos);
  EXPECT_NE(out.str().find("index Key00 (L000) primary"), std::string::npos);
  // exec prints the number of rows changed: one of the two rows has M013 = 0412.lzh, hence "1".
  ASSERT_EQ(with({"exec", dir / "list.mdb", "UPDATE T000 SET L002 = ? WHERE M013 = ?", "7", "0412.lzh"}), 0);
  EXPECT_EQ(out.str(), "1\n");
  // L002 was Null in both rows until the update above, so the condition leaves the updated row
  // alone, printed under a line of column names.
  ASSERT_EQ(with({"select", dir / "list.mdb", "SELECT M013, L002 FROM T000 WHERE L002 IS NOT NULL"}), 0);
  EXPECT_EQ(out.str(), "M013\tL002\n0412.lzh\t7\n");

  // The level ends up as I000 = 22 in the table data, and the text after the colon of --table
  // becomes the description of T100. The dump and the table listing below check one each.
  ASSERT_EQ(with({"create-standard", dir / "std.mdb", "--level", "22", "--table", "T100:2008年度 標準データ"}), 0)
      << err.str();
  ASSERT_EQ(with({"dump", dir / "std.mdb", "data"}), 0);
  EXPECT_EQ(out.str(), "A000\tI000\n基本_標準\t22\n");
  ASSERT_EQ(with({"tables", dir / "std.mdb"}), 0);
  EXPECT_NE(out.str().find("T100  \"2008年度 標準データ\""), std::string::npos);

  ASSERT_EQ(with({"create-system", dir / "sys.mdb", "--lock", "Maintenance"}), 0);
  // Download takes the free lock and gets 1. Other then gets 0, still with exit code 0, because
  // being refused is an answer and not a failure. The release by its holder gives 1 again.
  ASSERT_EQ(with({"lock", dir / "sys.mdb", "Maintenance", "Download"}), 0);
  EXPECT_EQ(out.str(), "1\n");
  ASSERT_EQ(with({"lock", dir / "sys.mdb", "Maintenance", "Other"}), 0);
  EXPECT_EQ(out.str(), "0\n");
  ASSERT_EQ(with({"unlock", dir / "sys.mdb", "Maintenance", "Download"}), 0);
  EXPECT_EQ(out.str(), "1\n");
  ASSERT_EQ(with({"rights", dir / "sys.mdb"}), 0);
  EXPECT_NE(out.str().find("Tables/Lock  owner QXﾕｰｻﾞｰ"), std::string::npos);

  // Engine errors show their number and description.
  EXPECT_EQ(Qxdb({"--password", "wrong", "dump", dir / "list.mdb", "T000"}), 1);
  EXPECT_EQ(err.str(), "qxdb: エラー 3031: パスワードが正しくありません。\n");
  EXPECT_EQ(with({"dump", dir / "list.mdb", "Nope"}), 1);
  EXPECT_NE(err.str().find("エラー 3078"), std::string::npos);
  // L000 holds numbers, so the text "x" can't be converted and the engine's 3421 comes through,
  // with exit code 1 and not the 2 of a usage error.
  EXPECT_EQ(with({"add", dir / "list.mdb", "T000", "L000=x"}), 1);
  EXPECT_NE(err.str().find("エラー 3421"), std::string::npos);
}

TEST_F(QxdbTest, PasswordsFromTheSecretsFile) {
  // The fixture's installation was made with the passwords of QXsecret.ini.
  ASSERT_EQ(Qxdb({"--secrets", appDir, "dump", appDir + "/QXSYS.MDB", "Lock", "--index", "Key00"}), 0) << err.str();
  // Both locks of a fresh installation have Null in M010, which means that nobody holds them.
  EXPECT_EQ(out.str(),
            "A000\tA001\tA002\tA003\tM010\n"
            "Download\tDownload\tDownload\tDownload\t<Null>\n"
            "Maintenance\tMaintenance\tMaintenance\tMaintenance\t<Null>\n");
  ASSERT_EQ(Qxdb({"--secrets", appDir, "--letter", "W", "create-list", dir / "l.mdb"}), 0) << err.str();
  EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(dir / "l.mdb", false, false, Connect('W')).Close(); }), 0);
  // Same letter, other edition: with edition 9 the list gets a different password, so opening it
  // with the usual one for W fails with 3031.
  ASSERT_EQ(Qxdb({"--secrets", appDir, "--letter", "W", "--edition", "9", "create-list", dir / "vq.mdb"}), 0);
  EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(dir / "vq.mdb", false, false, Connect('W')); }), 3031);
  // A workgroup for the installation: "QXﾕｰｻﾞｰ" with the workgroup password, and
  // no "Admin" with an empty password.
  const std::string mdw = dir / "w.mdw";
  ASSERT_EQ(Qxdb({"--secrets", appDir, "create-workgroup", mdw}), 0) << err.str();
  EXPECT_EQ(jet::Workgroup::Open(mdw).GroupsOf("QXﾕｰｻﾞｰ"), (std::vector<std::string>{"Admins", "Users"}));
  // The engine checks accounts against the workgroup file set here. The setting belongs to the
  // shared engine object, so it is cleared again below, before the remaining commands run.
  jet::DBEngine().SetSystemDB(mdw);
  EXPECT_EQ(ErrorOf([&] { jet::DBEngine().CreateWorkspace("w", "QXﾕｰｻﾞｰ", TheSecrets().WorkgroupPassword); }), 0);
  EXPECT_EQ(ErrorOf([&] { jet::DBEngine().CreateWorkspace("w", "Admin", ""); }), 3029);
  jet::DBEngine().SetSystemDB("");
  EXPECT_EQ(Qxdb({"--secrets", dir / "nowhere", "tables", dir / "l.mdb"}), 2);
  EXPECT_EQ(err.str().find(Pwd('S')), std::string::npos);
}

}  // namespace
}  // namespace qxd::test
