// Which kinds the detection finds, and in which folders, for layouts of a data
// folder: driven by a real list database, or by file names alone.
#include "engine/detection.h"

#include "engine/list_compare.h"
#include "sys/lzh.h"
#include "tests/engine/engine_fixture.h"

namespace qxd::test {
namespace {

// Lays out a data folder, runs one of the two detections on a HanCall and compares the kinds and
// folders it filled in. ByList goes through DetectByList with a shipment list and an installed
// list, ByNames through DetectByNames with file names alone. Both start the session only after
// their files are written. A test that runs several layouts calls Fresh between them, since the
// folder and the session outlive a single detection.
class DetectionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Reset before and after each test, because InstallArchivePlugin copies the plug-in into a
    // folder that belongs to one test only.
    ResetUnlhaLibrary();
  }
  void TearDown() override {
    ResetUnlhaLibrary();
    EngineTest::TearDown();
  }
  HanCall Call() const {
    HanCall call;
    // Ends in a slash; the folders expected in the results are relative to it and end in one as
    // well.
    call.dataFolder = cd + "/";
    call.stdDbPath = StdDbPath();
    return call;
  }
  // With installed left empty, every listed file counts as missing from the installation. MakeList
  // also writes the listed files to disk unless their onDisk is false.
  HanCall ByList(const std::vector<ListFile>& files, const std::vector<ListFile>& installed = {}) {
    MakeList(files);
    MakeInstalledList(installed);
    StartSession();
    HanCall call = Call();
    call.listName = "000000.mdb";
    // The same name twice, but two files: the shipment's list lies in cd, the installation's in
    // suite.
    call.installedListName = "000000.mdb";
    DetectByList(call);
    return call;
  }
  // The files hold 8 filler bytes, so only their names and places can matter. An empty vector runs
  // the detection on what the test has already put into the folder.
  HanCall ByNames(const std::vector<std::string>& files) {
    for (const auto& f : files) DataFile(f, 8);
    StartSession();
    HanCall call = Call();
    DetectByNames(call);
    return call;
  }
  void Fresh() {
    // The session goes first, so that no list database is still open when its file is deleted. The
    // standard database is kept; a test that needs another one removes it itself.
    ResetDbSession();
    fs::remove_all(cd);
    fs::create_directories(cd);
    fs::remove(suite + "/000000.mdb");
  }
};

struct Expect {
  // A sum of one bit per kind: 46 is 2 + 4 + 8 + 32, that is unit price, differential, system and
  // region, without the 1 of the standard.
  short modi;
  std::vector<std::pair<int, std::string>> folders;  // slot, folder
};

void Check(const HanCall& call, const Expect& e) {
  EXPECT_EQ(call.modi, e.modi);
  // Slots not named in the expectation stay empty here, so a folder reported for an unexpected
  // kind fails too. An expected "" is the same as no entry.
  KindFolders want;
  for (const auto& [slot, folder] : e.folders) want[static_cast<std::size_t>(slot)] = folder;
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(call.kindFolder[i], want[i]) << "slot " << i;
}

TEST_F(DetectionTest, ByListEachKindInItsFolder) {
  // In the additions case both files are unit price files, yet bits 1 and 2 are set: slot 1 gets
  // the last folder 07, slot 2 the first folder 03.
  struct Case {
    const char* what;
    std::vector<ListFile> list;
    Expect expect;
  } cases[] = {
      {"differential", {{"差分\\", "0412.lzh", "2009/04/01"}}, {4, {{0, "差分/"}}}},
      {"system", {{"qx\\update\\", "QXU.exe", "2009/04/01"}}, {8, {{4, "qx/update/"}}}},
      {"region lzh", {{"地区\\", "tokyo.lzh", "2009/04/01"}}, {32, {{6, "地区/"}}}},
      {"unit price by year", {{"基礎単価\\05\\", "2009年度基礎単価.mdb", "2009/04/01"}}, {2, {{2, "基礎単価/05/"}}}},
      {"unit price of the standard folder", {{"qx\\標準\\", "2009年度損料単価.lzh", "2009/04/01"}}, {2, {{2, "qx/標準/"}}}},
      {"additions: last folder for the standard, first for the unit price",
       {{"追加\\03\\", "基礎単価A.mdb", "2009/04/01"}, {"追加\\07\\", "基礎単価B.mdb", "2009/04/01"}},
       {3, {{1, "追加/07/"}, {2, "追加/03/"}}}},
      {"a differential archive of another name", {{"差分\\", "sys0412.lzh", "2009/04/01"}}, {0, {}}},
      {"all but the standard",
       {{"差分\\", "0412.lzh", "2009/04/01"},
        {"qx\\update\\", "QXU.exe", "2009/04/01"},
        {"地区\\", "a.mdb", "2009/04/01"},
        {"基礎単価\\00\\", "2010年度基礎単価x.lzh", "2009/04/01"}},
       {46, {{0, "差分/"}, {2, "基礎単価/00/"}, {4, "qx/update/"}, {6, "地区/"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Check(ByList(c.list), c.expect);
  }
}

TEST_F(DetectionTest, ByListNothingNewWhenInstalledAtTheSameDate) {
  // Equal dates are not newer. The date must also lie before the fake clock's today, as an
  // installed date in the future forces maintenance.
  const std::vector<ListFile> files = {{"差分\\", "0412.lzh", "2009/04/01"}, {"地区\\", "a.mdb", "2009/04/01"}};
  Check(ByList(files, files), {0, {}});
}

TEST_F(DetectionTest, ByListStandardRevisionThroughItsLevelMarker) {
  // Without UNLHA_PLUGIN in the build this returns false and the test fails rather than being
  // skipped.
  ASSERT_TRUE(InstallArchivePlugin());
  struct Case {
    const char* what;
    // The marker's name carries level and year: "00232009.txt" is level 23, year 2009, which beats
    // an installed level 22 with a table of 2008.
    std::vector<std::string> entries;
    long installedLevel;
    std::vector<std::pair<std::string, std::string>> tables;
    bool installedRow;
    Expect expect;
    bool recorded;
  } cases[] = {
      {"a newer level", {"00232009.txt", "data.mdb"}, 22, {{"T2008", "2008"}}, false, {1, {{1, "qx/標準/"}}}, false},
      {"the installed level already", {"00222008.txt"}, 23, {{"T2008", "2008"}}, true, {0, {}}, true},
      {"no marker: level 22, year 0, installed has a year", {"data.mdb"}, 22, {{"T2008", "2008"}}, false, {0, {}}, true},
      {"no marker, installed without year tables", {"data.mdb"}, 22, {{"Tx", "なし"}}, false, {1, {{1, "qx/標準/"}}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    fs::remove(StdDbPath());
    MakeStandardDb(c.installedLevel, c.tables);
    StandardArchive(c.entries);
    // The real archive size goes into the list, because a listed size that differs from the one on
    // disk ends the comparison before any level check.
    const long size = static_cast<long>(fs::file_size(cd + "/qx/標準/qx標準.lzh"));
    std::vector<ListFile> installed;
    // Dated 2000, older than the list's 2009, so the comparison calls the archive newer and the
    // level marker gets to decide.
    if (c.installedRow) installed.push_back({"qx\\標準\\", "qx標準.lzh", "2000/01/01", size});
    HanCall call = ByList({{"qx\\標準\\", "qx標準.lzh", "2009/04/01", size, false}}, installed);
    Check(call, c.expect);
    // The flag is expected only where the installed list already had a row. In the third case it
    // stays false, though the second detection finds nothing either.
    EXPECT_EQ(call.stdRecorded, c.recorded && c.installedRow);
    // Recorded as installed: the next detection finds nothing new.
    ResetDbSession();
    StartSession();
    // Built by hand, since ByList would write both lists anew and wipe out what the first
    // detection recorded.
    HanCall again = Call();
    again.listName = again.installedListName = "000000.mdb";
    DetectByList(again);
    EXPECT_EQ(again.modi, c.recorded ? 0 : 1);
  }
}

TEST_F(DetectionTest, ByListAFailedLevelCheckRecordsNothing) {
  ASSERT_TRUE(InstallArchivePlugin());
  StandardArchive({"00222008.txt"});
  const long size = static_cast<long>(fs::file_size(cd + "/qx/標準/qx標準.lzh"));
  // No installed standard database at the path the system database names.
  HanCall call = ByList({{"qx\\標準\\", "qx標準.lzh", "2009/04/01", size, false}});
  EXPECT_EQ(call.modi, 0);
  EXPECT_FALSE(call.stdRecorded);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].box.icon, MsgIcon::Critical);
  ResetDbSession();
  // Level 22 now matches the marker and no table carries the year 2008, so the check answers
  // "needed". Had the first run recorded the list's date, the comparison would find equal dates
  // and modi would be 0.
  MakeStandardDb(22, {});
  StartSession();
  HanCall again = Call();
  again.listName = again.installedListName = "000000.mdb";
  DetectByList(again);
  EXPECT_EQ(again.modi, 1) << "the failed check must not have recorded the revision as installed";
}

// Lock files left behind by a killed program hold nothing: the detection
// neither waits for them nor traces them as held.
TEST_F(DetectionTest, ByListDoesNotWaitForLockFilesLeftBehind) {
  MakeList({{"差分\\", "0412.lzh", "2009/04/01"}});
  MakeInstalledList({});
  // Both lists get a leftover lock file, the shipment's and the installation's.
  WriteFile(cd + "/000000.ldb", std::string(64, '\0'));
  WriteFile(suite + "/000000.ldb", std::string(64, '\0'));
  WriteFile(appDir + "/Test.txt", "");
  ASSERT_TRUE(TraceLogOpen());
  StartSession();
  HanCall call = Call();
  call.listName = call.installedListName = "000000.mdb";
  DetectByList(call);
  Check(call, {4, {{0, "差分/"}}});
  // The fake clock counts the sleeps, so a single wait for a lock would show here.
  EXPECT_EQ(clock.Sleeps(), 0);
  EXPECT_EQ(FromCp932(ReadFile(TraceLogPath())).find("存在中"), std::string::npos);
}

TEST_F(DetectionTest, ByListVqEditionsTakeTheStandardRevisionWithoutLevelCheck) {
  // Set before ByList, because ListPassword picks the password of the new list databases by
  // edition.
  qxd::Run().EditionNo = 15;
  const std::vector<ListFile> files = {{"qx\\標準\\", "qx標準.lzh", "2009/04/01"}};
  // The dates are equal and no standard database exists, yet the revision is taken: neither the
  // comparison nor the level check decides here. Bit 1 comes without a folder.
  HanCall call = ByList(files, files);
  Check(call, {1, {}});
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(DetectionTest, ByNamesEachKindInItsFolder) {
  // The names follow their own rules: "sys1204.lzh" counts as differential here, while the list
  // detection passes over "sys0412.lzh". Folders come back spelled as on disk, such as "UpDate/".
  // An updater directly in the data folder sets bit 8 and leaves slot 4 empty.
  struct Case {
    const char* what;
    std::vector<std::string> files;
    Expect expect;
  } cases[] = {
      {"unit price in the data folder", {"2009年度基礎単価ABC.MDB"}, {2, {{2, ""}}}},
      {"a year that is no number", {"200X年度基礎単価.mdb"}, {0, {}}},
      {"unit price in a numbered folder", {"基礎単価/05/2009年度基礎単価.lzh"}, {2, {{2, "基礎単価/05/"}}}},
      {"Qx standard unit price", {"基礎単価/02/Qx標準2009.mdb"}, {2, {{2, "基礎単価/02/"}}}},
      {"hire rates of the standard folder", {"Qx/標準/2009年度損料単価.mdb"}, {2, {{2, "Qx/標準/"}}}},
      {"differential: yearly unit price archive is not one", {"差分/2010年度基礎単価.lzh"}, {0, {}}},
      {"differential by number", {"差分/0412.lzh"}, {4, {{0, "差分/"}}}},
      {"differential of the system", {"差分/sys1204.lzh"}, {4, {{0, "差分/"}}}},
      {"system updater in the data folder", {"QXU.exe"}, {8, {}}},
      {"system updater in UpDate", {"UpDate/QXU.exe"}, {8, {{4, "UpDate/"}}}},
      {"system updater in QX/UpDate", {"QX/UpDate/QXU.exe"}, {8, {{4, "QX/UpDate/"}}}},
      {"region data", {"地区/a.lzh"}, {32, {{6, "地区/"}}}},
      {"additions", {"追加/03/基礎単価A.mdb", "追加/07/単価表B.lzh"}, {3, {{1, "追加/07/"}, {2, "追加/03/"}}}},
      {"nothing", {"readme.txt"}, {0, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Check(ByNames(c.files), c.expect);
  }
}

TEST_F(DetectionTest, ByNamesStandardArchive) {
  ASSERT_TRUE(InstallArchivePlugin());
  MakeStandardDb(22, {{"T2008", "2008"}});
  StandardArchive({"00232009.txt"});
  // The archive is already in place, so no further files are passed. Its marker, level 23 of 2009,
  // is above the installed 22 of 2008.
  Check(ByNames({}), {1, {{1, "qx/標準/"}}});
  Fresh();
  qxd::Run().EditionNo = 9;
  // With edition 9 the bytes need not form an archive: the file's presence gives bit 1, and slot 1
  // stays empty.
  WriteBytes(cd + "/qx/標準/qx標準.lzh", "not an archive");
  Check(ByNames({}), {1, {}});
}

}  // namespace
}  // namespace qxd::test
