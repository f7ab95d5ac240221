// The standard-revision archive as the handler reads it: an archive that lies
// in the data folder but cannot be read, or a data folder the archive plug-in
// cannot be given, is an error naming the file; it never reads as an archive
// without marker, which would record the revision as installed or end the run
// as current.
#include <sys/stat.h>

#include "tests/engine/m000han_fixture.h"

namespace qxd::test {
namespace {

class M000HanArchiveTest : public M000HanTest {
 protected:
  void SetUp() override {
    M000HanTest::SetUp();
    ASSERT_TRUE(InstallArchivePlugin());
  }
  std::string ArchivePath() const { return cd + "/qx/標準/qx標準.lzh"; }
  // The archive's bytes, in the list when listed (its size as on disk).
  void PutArchive(const std::string& bytes, bool listed) {
    WriteBytes(ArchivePath(), bytes);
    if (listed) MakeList({{"qx\\標準\\", "qx標準.lzh", "2009/04/01", static_cast<long>(bytes.size()), false}});
  }
  long InstalledRows() {
    if (!fs::exists(suite + "/000000.mdb")) return 0;
    auto db = ws.OpenDatabase(suite + "/000000.mdb", false, true, ConnectText(ListPassword()));
    return db.GetTableDef("T000").RecordCount();
  }
};

// The installed standard data has a 2008 table: read as "no marker" (level 22,
// year 0) each of these archives would count as installed.
TEST_F(M000HanArchiveTest, AnArchiveThatCannotBeReadIsAnErrorNamingIt) {
  const std::string whole = lzh::ArchiveBytes({{"00232009.txt", ""}, {"qx標準.mdb", std::string(300, 'm')}});
  std::string badHeader = whole;
  badHeader[30] ^= 0x01;
  const struct {
    const char* what;
    std::string bytes;
    bool listed;
  } cases[] = {
      {"one damaged header byte", badHeader, true},
      {"cut short", whole.substr(0, whole.size() - 40), true},
      {"cut short, no list", whole.substr(0, whole.size() - 40), false},
      {"not an archive, no list", "not an archive", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetDbSession();
    dialogs.boxes.clear();
    fs::remove_all(cd);
    fs::remove(suite + "/000000.mdb");
    PutArchive(c.bytes, c.listed);
    Run(0, Choose(1));
    EXPECT_FALSE(formShown);
    EXPECT_EQ(result, -1);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_NE(Texts()[0].find("[M000Han]:57:"), std::string::npos) << Texts()[0];
    EXPECT_NE(Texts()[0].find("(" + ArchivePath() + ")"), std::string::npos) << Texts()[0];
    EXPECT_EQ(Setting("mainte", "mainte.schedule"), "<none>");
    EXPECT_EQ(InstalledRows(), 0);
  }
}

// A scheduled run that finds only a cut-short archive does not end as current.
TEST_F(M000HanArchiveTest, AScheduledRunWithACutShortArchiveDoesNotEndAsCurrent) {
  const std::string whole = lzh::ArchiveBytes({{"00232009.txt", ""}, {"qx標準.mdb", std::string(300, 'm')}});
  PutArchive(whole.substr(0, whole.size() - 1), false);  // only the end mark is missing
  qxd::Run().ScheduledRun = true;
  EXPECT_NO_THROW(Run()) << "the scheduled run ended as if nothing were needed";
  EXPECT_EQ(result, -1);
  EXPECT_EQ(Setting("mainte", "mainte.schedule"), "<none>");
  EXPECT_EQ(RunLogText().find("最新の為ﾒﾝﾃﾝｽする必要なし"), std::string::npos);
}

// Opening a FIFO for reading waits for a writer: the archive is opened without
// waiting and, being no regular file, cannot be read.
TEST_F(M000HanArchiveTest, AFifoAtTheArchivePathDoesNotHangTheRun) {
  fs::create_directories(cd + "/qx/標準");
  ASSERT_EQ(mkfifo(ArchivePath().c_str(), 0600), 0);
  Run();
  EXPECT_EQ(result, -1);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_NE(Texts()[0].find("(" + ArchivePath() + ")"), std::string::npos) << Texts()[0];
}

// "〜" goes to the plug-in's code page but comes back from it as "～": the
// plug-in would look for another file.
TEST_F(M000HanArchiveTest, ADataFolderThePluginCannotBeGivenIsAnError) {
  cd = dir / "CD 10〜12月";
  PutArchive(lzh::ArchiveBytes({{"00232009.txt", ""}}), true);
  Run(0, Choose(1));
  EXPECT_FALSE(formShown);
  EXPECT_EQ(result, -1);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_NE(Texts()[0].find("[M000Han]:52:"), std::string::npos) << Texts()[0];
  EXPECT_NE(Texts()[0].find(ArchivePath()), std::string::npos) << Texts()[0];
  EXPECT_EQ(Setting("mainte", "mainte.schedule"), "<none>");
  EXPECT_EQ(InstalledRows(), 0);
}

// An entry whose name is no CP932 is passed over; the marker before it counts.
TEST_F(M000HanArchiveTest, AnEntryNamedInBytesThatAreNoCp932LeavesTheMarkerRead) {
  PutArchive(lzh::ArchiveBytes({{"00232009.txt", ""}, {"\x81\x20.mdb", "m", true}, {"qx標準.mdb", "m"}}), true);
  Run(0, Choose(1));
  EXPECT_TRUE(formShown);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(InstalledRows(), 0);
}

}  // namespace
}  // namespace qxd::test
