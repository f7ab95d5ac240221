// The maintenance data handler as the run driver calls it: what it shows, the
// outcome, the continuation marker, the folder and the settings it leaves.
#include "engine/m000han.h"

#include "db/locks.h"
#include "engine/engine_state.h"
#include "sys/lzh.h"
#include "tests/engine/m000han_fixture.h"

namespace qxd::test {
namespace {

TEST_F(M000HanTest, OnlyADifferentialUpdateStillShowsTheForm) {
  MakeList({{"差分\\", "0412.lzh", "2009/04/01"}});
  Run(0, Choose(4));
  ASSERT_TRUE(formShown);
  const KindChoiceRequest& shown = views.selection.shown.at(0);
  EXPECT_EQ(shown.found, KindSet{MaintenanceKind::DifferentialUpdate});
  EXPECT_EQ(shown.ticked, KindSet{MaintenanceKind::DifferentialUpdate});
  EXPECT_EQ(shown.folders[static_cast<std::size_t>(MaintenanceKind::DifferentialUpdate)], cd + "/");
  EXPECT_FALSE(shown.preparingView);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ren, "r");
  EXPECT_EQ(path, cd + "/");
  EXPECT_EQ(Setting("Mainte.Shosai", "Renzoku.Dir"), cd + "/");
  EXPECT_EQ(Setting("mainte", "Modw"), "0");
  const std::string log = RunLogText();
  for (const char* line : {",[M000Han]\r\n", ",[M000Han]判定：4\r\n", ",[M000Han]自動判別：4\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << " in " << log;
  // The installation's own list was made from the shipment's.
  EXPECT_TRUE(fs::exists(suite + "/000000.mdb"));
}

// The words are sums of bits. 3 = 1 + 2 starts with the standard data (result 1) and keeps the
// whole word in "Renzoku"; 12 = 8 + 4 starts with the system update (result 4), so path moves to
// qx/update/ while "Renzoku.Dir" keeps the root; 36 = 32 + 4 starts with the differential (result
// 0). A word with one kind leaves "Renzoku" unwritten. 17 = 16 + 1 leaves result and ren at their
// presets.
TEST_F(M000HanTest, TheSelectionBecomesOutcomeMarkerFolderAndSettings) {
  struct Case {
    const char* what;
    short word;
    short result;
    const char* ren;
    std::string pathTail;
    std::vector<std::pair<std::string, std::string>> settings;
  } cases[] = {
      {"cancel", -1, -1, "", "/", {{"Renzoku.Dir", "<none>"}}},
      {"standard alone", 1, 1, "r", "/", {{"HyoKai.CDCount", "2"}, {"Renzoku.Dir", cd + "/"}, {"Renzoku", "<none>"}}},
      {"system alone", 8, 4, "", "/qx/update/", {{"SysUpd.BackDir", "/bak"}, {"Renzoku.Dir", "<none>"}}},
      {"region alone", 32, 6, "r", "/", {{"Renzoku.Dir", cd + "/"}}},
      {"standard and unit price", 3, 1, "r", "/", {{"Renzoku", "3"}, {"Renzoku.Dir", cd + "/"}, {"HyoKai.CDCount", "2"}}},
      {"system first", 12, 4, "r", "/qx/update/",
       {{"Renzoku", "12"}, {"Renzoku.Dir.SysUpd", "qx/update/"}, {"SysUpd.BackDir", "/bak"}}},
      {"differential and region", 36, 0, "r", "/", {{"Renzoku", "36"}}},
      {"add-in words change nothing", 17, 99, "?", "/", {{"Renzoku", "<none>"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetDbSession();
    DeleteSetting("QX", "Mainte.Shosai");
    fs::remove_all(cd);
    fs::create_directories(cd);
    fs::remove(suite + "/000000.mdb");
    MakeList({{"差分\\", "0412.lzh", "2009/04/01"},
              {"qx\\update\\", "QXU.exe", "2009/04/01"},
              {"追加\\01\\", "基礎単価.mdb", "2009/04/01"},
              {"地区\\", "a.mdb", "2009/04/01"}});
    // The 2 and "/bak" reach the settings by way of the form's gintCD and gstrBak: the count as
    // "HyoKai.CDCount" in the cases with standard data, the folder as "SysUpd.BackDir" in those
    // with the system update.
    Run(0, Choose(c.word, 2, "/bak"));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(ren, c.ren);
    EXPECT_EQ(path, cd + c.pathTail);
    for (const auto& [key, value] : c.settings) EXPECT_EQ(Setting("Mainte.Shosai", key), value) << key;
  }
}

// A word the form never leaves (nothing, the add-in update alone, a bit no
// kind has, a negative one) is reported and changes nothing.
TEST_F(M000HanTest, ASelectionWordNamingNoChoiceIsReported) {
  // 72 = 64 + 8 holds the valid system bit beside an unknown one, and the word is still refused as
  // a whole. -2 shows that a negative word other than the cancel value -1 is no cancel.
  for (const short word : {0, 16, 64, 72, -2}) {
    SCOPED_TRACE(word);
    ResetDbSession();
    dialogs.boxes.clear();
    DeleteSetting("QX", "Mainte.Shosai");
    fs::remove_all(cd);
    fs::create_directories(cd);
    fs::remove(suite + "/000000.mdb");
    MakeList({{"差分\\", "0412.lzh", "2009/04/01"}, {"qx\\update\\", "QXU.exe", "2009/04/01"}});
    Run(0, Choose(word));
    // 99 and "?" are the presets of Run, so finding them again proves that the handler assigned
    // neither. The path does change: its final "/" is added even when the word is refused.
    EXPECT_EQ(result, 99);
    EXPECT_EQ(ren, "?");
    EXPECT_EQ(path, cd + "/");
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(Texts().back(), "予期しない select 文です。[qxdm000] 2 (m000han) .cancel = " + std::to_string(word));
    EXPECT_EQ(Setting("Mainte.Shosai", "Renzoku"), "<none>");
  }
}

// The writes of "Mainte.Shosai" that fail make the result -1 and the others
// still run; their message is shown at the screen, logged in a scheduled run.
TEST_F(M000HanTest, FailedSettingsWritesMakeTheResultMinus1) {
  const std::string damaged = dir / "damaged-hive.db";
  WriteFile(damaged, std::string(4096, 'z'));
  const std::string hive = dir / "hive.db";
  for (const bool scheduled : {false, true}) {
    SCOPED_TRACE(scheduled ? "scheduled" : "interactive");
    ResetDbSession();
    dialogs.boxes.clear();
    fs::remove_all(cd);
    fs::create_directories(cd);
    fs::remove(suite + "/000000.mdb");
    qxd::Run().ScheduledRun = scheduled;
    MakeList({{"差分\\", "0412.lzh", "2009/04/01"}, {"地区\\", "a.mdb", "2009/04/01"}});
    Run(0, [&](const KindChoiceRequest& request, KindChoice& choice) {
      setenv("QXD_USER_HIVE", damaged.c_str(), 1);
      Choose(36)(request, choice);
    });
    setenv("QXD_USER_HIVE", hive.c_str(), 1);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(ren, "r");
    if (scheduled) {
      EXPECT_TRUE(dialogs.boxes.empty());
      EXPECT_NE(RunLogText().find("[M000Han]ｽｹｼﾞｭｰﾙﾓｰﾄﾞ(表示なし):"), std::string::npos);
    } else {
      EXPECT_EQ(dialogs.boxes.size(), 5u) << "one box for each of the five writes";
    }
  }
}

// With source kind 2 the handler searches below the given folder and returns the subfolder in
// which it found the file, with a final "/". The form is skipped and ren keeps its preset.
TEST_F(M000HanTest, HandDownloadedUnitPriceDataIsTakenWithoutTheForm) {
  DataFile("基礎単価/05/2009年度基礎単価.mdb", 10);
  Run(2);
  EXPECT_FALSE(formShown);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(ren, "?");
  EXPECT_EQ(path, cd + "/基礎単価/05/");
  EXPECT_NE(RunLogText().find(",[M000Han]自動判別：202\r\n"), std::string::npos);

  // A differential archive is maintenance data for source kind 0, but with source kind 2 it does
  // not count, and the run ends with the message about missing unit price data.
  fs::remove_all(cd + "/基礎単価");
  DataFile("差分/0412.lzh", 10);
  Run(2);
  EXPECT_EQ(result, -1);
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(Texts().back(), "このﾌｫﾙﾀﾞ、もしくはこのﾌｫﾙﾀﾞの下位のﾌｫﾙﾀﾞには単価のﾃﾞｰﾀがありません。\r再度ﾌｫﾙﾀﾞを指定してください。");
}

TEST_F(M000HanTest, NothingNewWithAListIsReportedCurrentAndRecordsResult4) {
  const std::vector<ListFile> files = {{"差分\\", "0412.lzh", "2009/04/01"}};
  MakeList(files);
  // The installed list gets the same rows as the shipment's, so the comparison finds nothing
  // newer.
  MakeInstalledList(files);
  WriteFile(dir / "state/MainteTime.log", "2026/12/18 09:00:00\r\n");
  Run();
  EXPECT_FALSE(formShown);
  EXPECT_EQ(result, -1);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].box.icon, MsgIcon::Information);
  EXPECT_EQ(dialogs.boxes[0].box.title, "確認");
  // rfind with position 0 can match only at the very start, which makes this a test for a prefix;
  // the rest of the message stays unchecked.
  EXPECT_EQ(dialogs.boxes[0].box.text.rfind("[Tallyra] は最新の状態に更新されています｡\r", 0), 0u);
  EXPECT_EQ(Setting("mainte", "mainte.schedule"), "4;2026/12/18 09:05:03");
  // Being current consumes the timing file and records result 4, but it does not count as a folder
  // without data, so NoMainteData stays false. The next test has the opposite in all three points.
  EXPECT_FALSE(fs::exists(dir / "state/MainteTime.log"));
  EXPECT_FALSE(Engine().NoMainteData);
}

TEST_F(M000HanTest, NoDataInAVqEditionLeavesTimingAndScheduleAlone) {
  qxd::Run().EditionNo = 3;
  WriteFile(dir / "state/MainteTime.log", "2026/12/18 09:00:00\r\n");
  DataFile("readme.txt", 4);
  Run();
  EXPECT_EQ(result, -1);
  // The count is asserted, not just expected, because the next line reads element 0 and would go
  // out of range if no box had come.
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0].rfind("このﾌｫﾙﾀﾞ、もしくはこのﾌｫﾙﾀﾞの下位のﾌｫﾙﾀﾞにはﾒﾝﾃﾅﾝｽ用のﾃﾞｰﾀがありません。", 0), 0u);
  EXPECT_TRUE(fs::exists(dir / "state/MainteTime.log"));
  EXPECT_EQ(Setting("mainte", "mainte.schedule"), "<none>");
  EXPECT_TRUE(Engine().NoMainteData);
}

TEST_F(M000HanTest, AScheduledRunWithNothingToDoRecordsResult4AndEnds) {
  qxd::Run().ScheduledRun = true;
  SaveSetting("QX", "mainte", "mainte.Taskschedule", "1");
  DataFile("readme.txt", 4);
  StartSession();
  // The lock is taken in a session that is closed before the run, so the handler has to release
  // what is stored in the system database. The check at the end opens a new session for the same
  // reason.
  ASSERT_TRUE(ProcessLock("Maintenance"));
  ResetDbSession();
  // The end of the process arrives here as a ProgramEnded exception. If Run returns normally, FAIL
  // records a fatal failure and leaves the test at once.
  try {
    Run();
    FAIL() << "the process did not end";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(Setting("mainte", "mainte.schedule"), "4;2026/12/18 09:05:03");
  EXPECT_EQ(Setting("mainte", "mainte.Taskschedule"), "0");
  EXPECT_NE(RunLogText().find(",[M000Han]ｽｹｼﾞｭｰﾙﾓｰﾄﾞ 最新の為ﾒﾝﾃﾝｽする必要なし\r\n"), std::string::npos);
  StartSession();
  EXPECT_FALSE(ProcessLockHeldBy("Maintenance", ""));
}

TEST_F(M000HanTest, ATruncatedCopyIsNeverReportedCurrent) {
  // The list states 100 bytes while the file on disk has 60. The message has to give both numbers,
  // and the mismatch has to win over the "current" outcome.
  MakeList({{"差分\\", "0412.lzh", "2009/04/01", 100, true, 60}});
  MakeInstalledList({});
  Run();
  EXPECT_EQ(result, -1);
  EXPECT_EQ(Setting("mainte", "mainte.schedule"), "<none>");
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_NE(Texts()[0].find(cd + "/差分/0412.lzh\rﾘｽﾄ:100 ﾊﾞｲﾄ 実際:60 ﾊﾞｲﾄ"), std::string::npos) << Texts()[0];
  EXPECT_EQ(Texts()[0].find("最新"), std::string::npos);
}

// A level check that cannot open the installed standard database knows
// nothing: after its error the data is neither current nor "no maintenance
// needed" (result 4), also in a scheduled run.
TEST_F(M000HanTest, AFailedLevelCheckIsNeverReportedCurrent) {
  // With the plug-in present the archive can be read, so the failure comes from the removed
  // standard database and not from a missing library.
  ASSERT_TRUE(InstallArchivePlugin());
  fs::remove(StdDbPath());
  StandardArchive({"00232009.txt"});
  // The size is taken from the file itself; a different number in the list would end the run as a
  // truncated copy before the level check is what fails.
  const long size = static_cast<long>(fs::file_size(cd + "/qx/標準/qx標準.lzh"));
  MakeList({{"qx\\標準\\", "qx標準.lzh", "2009/04/01", size, false}});
  Run();
  EXPECT_EQ(result, -1);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].box.icon, MsgIcon::Critical);
  EXPECT_EQ(Setting("mainte", "mainte.schedule"), "<none>");

  ResetDbSession();
  dialogs.boxes.clear();
  fs::remove(suite + "/000000.mdb");
  qxd::Run().ScheduledRun = true;
  // A scheduled run that finds nothing to do ends by throwing ProgramEnded, so a normal return is
  // the proof that the failed check was not taken for "nothing needed".
  EXPECT_NO_THROW(Run()) << "the scheduled run ended as if nothing were needed";
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(Setting("mainte", "mainte.schedule"), "<none>");
}

TEST_F(M000HanTest, SystemOnlyKeepsJustTheSystemUpdate) {
  SaveSetting("QX", "mainte", "mainte.system", "1");
  MakeList({{"差分\\", "0412.lzh", "2009/04/01"}, {"qx\\update\\", "QXU.exe", "2009/04/01"}});
  Run(0, Choose(8));
  // The two files stand for 4 and 8; with "mainte.system" set only 8 is left in the verdict.
  EXPECT_NE(RunLogText().find(",[M000Han]判定：8\r\n"), std::string::npos);
  EXPECT_EQ(result, 4);
}

TEST_F(M000HanTest, FailuresAreShownAndLeaveResultMinus1WithTheSystemDatabaseOpen) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    // Compared as a prefix: the first two cases end before the error number and leave it open, the
    // third fixes number 52 and its text.
    std::string message;
  } cases[] = {
      {"zero-byte list database", [&] { WriteBytes(cd + "/000000.mdb", ""); }, "\r[M000Han]:"},
      {"damaged list database", [&] { WriteBytes(cd + "/000000.mdb", std::string(4096, 'z')); }, "\r[M000Han]:"},
      {"list row leaving its folder",
       [&] { MakeList({{"qx\\update\\", "..\\..\\x", "2009/04/01", 4, false}}); },
       "\r[M000Han]:52:ファイル名または番号が不正です。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetDbSession();
    dialogs.boxes.clear();
    fs::remove_all(cd);
    fs::create_directories(cd);
    fs::remove(suite + "/000000.mdb");
    c.arrange();
    Run();
    EXPECT_EQ(result, -1);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    const auto& box = dialogs.boxes[0].box;
    EXPECT_EQ(box.title, "確認[QXD]");
    EXPECT_EQ(box.icon, MsgIcon::Exclamation);
    EXPECT_TRUE(box.help);
    EXPECT_EQ(box.text.rfind(c.message, 0), 0u) << box.text;
    // A failure has to leave slot 1 usable for the caller, while slots 91 and 92 are given back on
    // the error path too.
    EXPECT_TRUE(Db().Databases[1].IsOpen());
    EXPECT_FALSE(Db().Databases[91].IsSet());
    EXPECT_FALSE(Db().Databases[92].IsSet());
  }
}

TEST_F(M000HanTest, ADamagedSystemDatabaseIsNamed) {
  StartSession();
  // Changed after StartSession and followed by a direct call, because the fixture's Run would
  // start the session anew with the missing path already set.
  qxd::Run().SystemDbPath = dir / "missing/QXSYS.MDB";
  path = cd;
  M000Han(path, 0, result, ren);
  EXPECT_EQ(result, -1);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], "システム(QXSYS.MDB) ファイル が異常です。\r[M000Han]:0:");
}

TEST_F(M000HanTest, AMissingArchiveLibraryIsInstalledOnceFromTheDataFolder) {
  DataFile("qx/update/unlha32.exe", 10);
  StandardArchive({"00232009.txt"});
  int installs = 0;
  // The hook plays a successful installer: the plug-in appears during the start, so the handler's
  // second check passes and the run goes on to the form. A second start would raise the count to
  // 2.
  shell.onOpen = [&](const RecordedOpen& o) {
    ++installs;
    EXPECT_EQ(o.file, cd + "/qx/update/unlha32.exe");
    EXPECT_TRUE(o.start);
    ASSERT_TRUE(InstallArchivePlugin());
  };
  WriteFile(appDir + "/Test.txt", "");
  ASSERT_TRUE(TraceLogOpen());
  Run(0, Choose(1));
  EXPECT_EQ(installs, 1);
  EXPECT_EQ(result, 1);
  const std::string trace = FromCp932(ReadFile(TraceLogPath()));
  for (const char* line : {",[M000Han] UNLHAチェックエラー:53 ", ",[M000Han] 起動プロセス:1001(090503)",
                           ",[M000Han] 終了するまで待つ:", ",[M000Han] UNLHAチェックエラー:unlha32.exe 実行"})
    EXPECT_NE(trace.find(line), std::string::npos) << line << " in " << trace;
}

// Nobody can close a hung installer in a scheduled run: its wait is bounded
// there (and logged when the bound is hit), unbounded at the screen.
TEST_F(M000HanTest, TheInstallerWaitIsBoundedOnlyInAScheduledRun) {
  StandardArchive({"00232009.txt"});
  DataFile("qx/update/unlha32.exe", 10);
  // Registers the started installer as a running process under the id the start returned, so that
  // the handler has something to wait for.
  shell.onOpen = [&](const RecordedOpen& o) { processes.Add("unlha32.exe", "", o.result); };
  // The interactive pass must come first: the run log is not cleared between passes, and the line
  // about the broken-off wait would otherwise still be there when its absence is checked.
  for (const bool scheduled : {false, true}) {
    SCOPED_TRACE(scheduled ? "scheduled" : "interactive");
    ResetDbSession();
    processes.waits.clear();
    qxd::Run().ScheduledRun = scheduled;
    Run();
    EXPECT_EQ(result, -1);
    ASSERT_EQ(processes.waits.size(), 1u);
    // 10 * 60 * 1000 = 600000 milliseconds, the 600 seconds named in the log line; -1 waits
    // without limit.
    EXPECT_EQ(processes.waits[0].second, scheduled ? 10 * 60 * 1000 : -1);
    EXPECT_EQ(RunLogText().find("unlha32.exe が終了しないため待機を打ち切りました(600秒)") != std::string::npos, scheduled);
  }
}

TEST_F(M000HanTest, AnArchiveLibraryThatStaysMissingEndsInItsMessage) {
  StandardArchive({"00232009.txt"});
  const std::string expected =
      "\r[M000Han]:UNLHA32 ファイルが見つかりません。(unlha32.exe)\r\n当社サポート担当までご連絡頂き、このメッセージ内容をお知らせください。";
  // No installer in the data folder.
  Run();
  EXPECT_EQ(result, -1);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], expected);
  EXPECT_TRUE(shell.opens.empty());
  // An installer that does not install: run once, then the message.
  dialogs.boxes.clear();
  ResetDbSession();
  DataFile("qx/update/unlha32.exe", 10);
  Run();
  // The first run started nothing, so this single start belongs to the second run and shows that a
  // failed installation is not tried again.
  EXPECT_EQ(shell.opens.size(), 1u);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], expected);
}

// A file-not-found error names qxs.Mdb, else the list that is gone, else
// gives its own description (here the installer start fails with 53).
TEST_F(M000HanTest, FileNotFoundMessagesNameTheMissingFile) {
  const std::string support = "\r\n当社サポート担当までご連絡頂き、このメッセージ内容をお知らせください。";
  struct Case {
    const char* what;
    std::string removed;
    std::string message;
  } cases[] = {
      {"qxs.Mdb", appDir + "/qxs.Mdb", "\r[M000Han]:53:ファイル'qxs.Mdb'が見つかりません。" + support},
      {"the list database", cd + "/000000.mdb", "\r[M000Han]:53:'000000.mdb'が見つかりません。"},
      {"the installed list", suite + "/000000.mdb", "\r[M000Han]:53:'000000.mdb'が見つかりません。"},
      {"nothing", "", "\r[M000Han]:53:installer gone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetDbSession();
    dialogs.boxes.clear();
    fs::remove_all(cd);
    fs::create_directories(cd);
    fs::remove(suite + "/000000.mdb");
    // Written anew in each pass, since the first case deletes it and its message would then take
    // precedence in the later ones.
    WriteFile(appDir + "/qxs.Mdb", "");
    StandardArchive({"00232009.txt"});
    DataFile("qx/update/unlha32.exe", 10);
    const long size = static_cast<long>(fs::file_size(cd + "/qx/標準/qx標準.lzh"));
    MakeList({{"qx\\標準\\", "qx標準.lzh", "2009/04/01", size, false}});
    // The file vanishes in the middle of the run, after the handler has begun with everything in
    // place. The name in the message therefore comes from looking at the disk once error 53 has
    // been raised.
    shell.onOpen = [&](const RecordedOpen&) {
      if (!c.removed.empty()) fs::remove(c.removed);
      throw RuntimeError(53, "installer gone");
    };
    Run();
    EXPECT_EQ(result, -1);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], c.message);
  }
}

TEST_F(M000HanTest, TheCustomersOwnListWinsOverTheCommonOne) {
  // Customer 123 gives the list name 000123.mdb, padded to six digits. The common list would lead
  // to verdict 32 for its region file, so the logged 4 shows which list was read; the installed
  // copy takes the same name.
  qxd::Run().CustomerNo = 123;
  MakeList({{"地区\\", "a.mdb", "2009/04/01"}}, "000000.mdb");
  MakeList({{"差分\\", "0412.lzh", "2009/04/01"}}, "000123.mdb");
  Run(0, Choose(-1));
  EXPECT_NE(RunLogText().find(",[M000Han]判定：4\r\n"), std::string::npos) << RunLogText();
  EXPECT_TRUE(fs::exists(suite + "/000123.mdb"));
}

TEST_F(M000HanTest, TheCompanionProductSeesThePreparingView) {
  qxd::Run().ZEPH_VQKido = true;
  MakeList({{"差分\\", "0412.lzh", "2009/04/01"}});
  Run(0, Choose(4));
  ASSERT_TRUE(formShown);
  EXPECT_TRUE(views.selection.shown.at(0).preparingView);
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace qxd::test
