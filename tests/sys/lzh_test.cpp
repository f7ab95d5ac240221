// The level marker of an archive, read through the real plug-in loaded from AppDir.
#include "sys/lzh.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "log/run_state.h"
#include "platform/error.h"
#include "suite/lzhwrite/lzh_writer.h"
#include "tests/support/temp_dir.h"

namespace qxd {
namespace {

namespace fs = std::filesystem;
using lzh::Entry;

// The plug-in as it lies in the build's runtime folder. Tests copy it into their own AppDir, so a
// test that does not copy it has no plug-in there to load.
const std::string kBuiltPlugin = std::string(QXD_RUNTIME_DIR) + "/" + kUnlhaLibraryName;

// An AppDir of its own, with or without the plug-in, for each test.
class LzhMarker : public ::testing::Test {
 protected:
  // The run state is reset before AppDir is set, so that the test's folder goes into the fresh
  // state. The library is reset as well: one loaded by an earlier test would otherwise serve this
  // one, and the tests of a missing plug-in would prove nothing.
  void SetUp() override {
    ResetRunState();
    ResetUnlhaLibrary();
    qxd::Run().AppDir = app_.Str();
  }
  // Runs while app_ and data_ still exist, because the fixture's members are destroyed only after
  // TearDown. The library is let go before the folder it was loaded from disappears.
  void TearDown() override {
    ResetUnlhaLibrary();
    ResetRunState();
  }
  // The name can be given in another spelling, to check that the search in AppDir does not depend
  // on case.
  void InstallPlugin(const std::string& name = kUnlhaLibraryName) {
    fs::copy_file(kBuiltPlugin, app_ / name, fs::copy_options::overwrite_existing);
  }
  // Each call writes to the same path, so a test holds one such archive at a time and a loop over
  // cases replaces it each time.
  std::string Archive(const std::vector<Entry>& entries) {
    const std::string path = data_ / "qx標準.lzh";
    lzh::WriteArchive(path, entries);
    return path;
  }

  // Two folders, so that the archives never lie beside the plug-in and AppDir holds nothing but
  // what a test puts there.
  test::TempDir app_;
  test::TempDir data_;
};

// Start values for the two results. No case with a marker expects the pair 22 and 0, so a result
// that was not written cannot pass for one that was read.
constexpr long kUntouched1 = 22, kUntouched2 = 0;

// The name is cut at its first dot; the first four characters of that base give the first number
// and the last four the second. "00232009" yields "0023" and "2009", so 23 and 2009. A base of
// four characters or fewer serves as both pieces: "123" yields 123 twice, and " 12 " yields 12
// twice.
TEST_F(LzhMarker, ReadsTheLastMarkerOfTheArchive) {
  InstallPlugin();
  const struct {
    const char* why;
    std::vector<Entry> entries;
    bool found;
    long first, second;
  } cases[] = {
      {"no .txt entry", {{"qx標準.mdb", "m"}, {"readme", "r"}}, false, kUntouched1, kUntouched2},
      {".TXT is no marker", {{"00232009.TXT", ""}}, false, kUntouched1, kUntouched2},
      {"eight digits", {{"00232009.txt", ""}}, true, 23, 2009},
      {"three digits", {{"123.txt", ""}}, true, 123, 123},
      {"base up to the first dot", {{"0022.0001.txt", ""}}, true, 22, 22},
      {"later marker wins", {{"00220001.txt", ""}, {"qx.mdb", ""}, {"0030.txt", ""}}, true, 30, 30},
      {".txt anywhere in the name", {{"00242010.txt.bak", ""}}, true, 24, 2010},
      {"marker among Japanese names", {{"標準.mdb", "x"}, {"00252011.txt", "y"}, {"ﾃﾞｰﾀ.dat", "z"}}, true, 25, 2011},
      {"blanks around a piece", {{" 12 .txt", ""}}, true, 12, 12},
  };
  // The message c.why names the case in each check, since the loop goes on after a failure.
  // LastLzhMarkerResult is compared after each call, so it has to follow a call without marker too
  // and not keep an earlier true.
  for (const auto& c : cases) {
    long first = kUntouched1, second = kUntouched2;
    EXPECT_EQ(LzhMarkerGet(Archive(c.entries), first, second), c.found) << c.why;
    EXPECT_EQ(first, c.first) << c.why;
    EXPECT_EQ(second, c.second) << c.why;
    EXPECT_EQ(LastLzhMarkerResult(), c.found) << c.why;
  }
}

// What lies at the path but reads as no sound archive is told apart from an
// archive without marker; the numbers stay untouched either way.
TEST_F(LzhMarker, WhatIsNoSoundArchiveReadsAsUnreadable) {
  // With the plug-in in place, a failure below can only come from the file at the path, not from
  // loading.
  InstallPlugin();
  // The marker is the last entry, behind 200 bytes of other data. A reader that settled for the
  // entries before the damage would report "no marker" instead of "unreadable", which is the
  // mix-up these cases look for.
  const std::string whole = lzh::ArchiveBytes({{"qx標準.mdb", std::string(200, 'm')}, {"00232009.txt", "x"}});
  std::string badHeader = whole;
  badHeader[30] ^= 0x01;  // a byte of the first header: its CRC no longer matches
  const struct {
    const char* why;
    std::string bytes;
  } cases[] = {
      {"zero bytes", ""},
      {"no archive", "Standard revision data, not an archive.\r\n"},
      {"cut short inside the marker's header", whole.substr(0, whole.size() - 10)},
      {"cut short inside an entry's data", whole.substr(0, 100)},
      {"cut short between two entries", lzh::ArchiveBytes({{"qx標準.mdb", std::string(200, 'm')}}).substr(0, 200 + 40)},
      {"one damaged header byte", badHeader},
      {"garbage after a sound entry", lzh::ArchiveBytes({{"a.mdb", "a"}}).substr(0, 40) + std::string(300, '\x7F')},
  };
  // LzhMarkerRead tells three outcomes apart, while LzhMarkerGet folds "none" and "unreadable"
  // into false; both are called on the same file. The start values 7 and 8 differ from the 23 and
  // 2009 of the marker, so a number taken before the damage was noticed would show.
  for (const auto& c : cases) {
    const std::string path = data_ / "damaged.lzh";
    test::WriteFile(path, c.bytes);
    long first = 7, second = 8;
    EXPECT_EQ(LzhMarkerRead(path, first, second), ArchiveMarker::kUnreadable) << c.why;
    EXPECT_FALSE(LzhMarkerGet(path, first, second)) << c.why;
    EXPECT_EQ(first, 7) << c.why;
    EXPECT_EQ(second, 8) << c.why;
  }
  // A path with nothing at it counts as an archive without marker, whereas something that exists
  // but is no regular file is unreadable.
  long first = 7, second = 8;
  EXPECT_EQ(LzhMarkerRead(data_ / "missing.lzh", first, second), ArchiveMarker::kNone);
  EXPECT_EQ(LzhMarkerRead(data_.Str(), first, second), ArchiveMarker::kUnreadable) << "a folder";
  const std::string fifo = data_ / "fifo.lzh";
  // No writer ever opens this FIFO, so a plain blocking open for reading would hang the test here.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(LzhMarkerRead(fifo, first, second), ArchiveMarker::kUnreadable) << "a FIFO, read without waiting";
  // The counterpart to the cases above: a sound archive without a .txt entry must still give
  // kNone.
  EXPECT_EQ(LzhMarkerRead(Archive({{"qx標準.mdb", "m"}}), first, second), ArchiveMarker::kNone);
  EXPECT_FALSE(LastLzhMarkerResult());
}

// 0x81 starts a two-byte character in CP932, but 0x20 cannot end one. The entry stands after the
// marker, so the marker found before it must survive the rest of the walk.
TEST_F(LzhMarker, AnEntryNamedInBytesThatAreNoCp932IsPassedOver) {
  InstallPlugin();
  long first = 0, second = 0;
  EXPECT_EQ(LzhMarkerRead(Archive({{"00232009.txt", ""}, {"\x81\x20.mdb", "x", true}}), first, second),
            ArchiveMarker::kFound);
  EXPECT_EQ(first, 23);
  EXPECT_EQ(second, 2009);
}

// Either piece can raise. ".txt" has an empty base, and "a/0022.txt" keeps its folder, so its
// first piece is "a/00". In "0022-.txt" the first piece "0022" is a number and only the last four
// characters, "022-", fail.
TEST_F(LzhMarker, PiecesThatAreNoNumbersRaiseTypeMismatch) {
  InstallPlugin();
  for (const char* name : {".txt", "a/0022.txt", "abcd.txt", "12ab.txt", "0022-.txt", "ﾚﾍﾞﾙ.txt"}) {
    long first = kUntouched1, second = kUntouched2;
    try {
      LzhMarkerGet(Archive({{name, ""}}), first, second);
      // ADD_FAILURE lets the loop go on to the remaining names; FAIL would leave the test at the
      // first one.
      ADD_FAILURE() << name << " raised nothing";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number(), err::kTypeMismatch) << name;
    }
  }
}

// Needs no fixture, since the name is converted without an archive or the plug-in. "&H1F" is read
// as hexadecimal, 16 + 15 = 31, and "1e3" as 1000, so the pieces are more than plain digits. The
// extension is compared with regard to case.
TEST(LzhMarkerName, ConvertsPiecesAsTheSystemDoes) {
  const struct {
    std::string name;
    bool marker;
    long first, second;
  } cases[] = {
      {"0022.txt", true, 22, 22},
      {"-001.txt", true, -1, -1},
      {"1.5.txt", true, 1, 1},  // the base ends at the first dot
      {"&H1F.txt", true, 31, 31},
      {"1e3.txt", true, 1000, 1000},
      {"0022.TXT", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const auto& c : cases) {
    long first = 0, second = 0;
    EXPECT_EQ(LzhMarkerOfName(c.name, first, second), c.marker) << c.name;
    EXPECT_EQ(first, c.first) << c.name;
    EXPECT_EQ(second, c.second) << c.name;
  }
  // "9e99" is a valid number but far beyond a long, so it raises overflow and not type mismatch.
  // Callers have to expect both errors from a name.
  long first = 0, second = 0;
  try {
    LzhMarkerOfName("9e99.txt", first, second);
    ADD_FAILURE() << "no overflow";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), err::kOverflow);
  }
  // The first piece is taken before the second one fails.
  EXPECT_THROW(LzhMarkerOfName("0012ab.txt", first, second), RuntimeError);
  // "0012" gives 12 before "12ab" raises. After an exception the results are therefore not certain
  // to hold their old values.
  EXPECT_EQ(first, 12);
}

TEST_F(LzhMarker, MissingPluginRaises53NamingItAndIsLoadedOnceInstalled) {
  const std::string path = Archive({{"00232009.txt", ""}});
  long first = kUntouched1, second = kUntouched2;
  // The second attempt starts after a failed load and must raise the same error as the first; a
  // failure may not be remembered as a loaded library.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      LzhMarkerGet(path, first, second);
      FAIL() << "no error without the plug-in";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number(), err::kFileNotFound);
      EXPECT_NE(e.Description().find("UNLHA32"), std::string::npos) << e.Description();
    }
  }
  EXPECT_FALSE(LastLzhMarkerResult()) << "a call that raised is no completed call";
  // Found without regard to case, at the next call, without a reset.
  InstallPlugin("UNLHA32.SO");
  EXPECT_TRUE(LzhMarkerGet(path, first, second));
  EXPECT_EQ(first, 23);
  EXPECT_EQ(second, 2009);
}

// The archive x.lzh is never written, and a missing archive alone would read as "no marker". The
// error shows that the plug-in is loaded before that answer can be given.
TEST_F(LzhMarker, AFileThatIsNoPluginRaises53) {
  test::WriteFile(app_ / kUnlhaLibraryName, "not a shared object");
  long first = 0, second = 0;
  try {
    LzhMarkerGet(data_ / "x.lzh", first, second);
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), err::kFileNotFound);
    EXPECT_NE(e.Description().find("UNLHA32"), std::string::npos);
  }
}

TEST_F(LzhMarker, PathWithJapaneseFoldersReachesThePlugin) {
  InstallPlugin();
  // The path is UTF-8 here while the plug-in takes CP932, so the marker is found only if folder
  // and file name are both converted.
  const std::string folder = data_ / "qx/標準";
  fs::create_directories(folder);
  lzh::WriteArchive(folder + "/qx標準.lzh", {{"00262012.txt", ""}});
  long first = 0, second = 0;
  EXPECT_TRUE(LzhMarkerGet(folder + "/qx標準.lzh", first, second));
  EXPECT_EQ(first, 26);
  EXPECT_EQ(second, 2012);
}

// The plug-in takes CP932 paths and turns them back: a path that does not
// convert there and back unchanged is an error naming it, never an archive
// without marker (which could mark the revision installed).
TEST_F(LzhMarker, APathThatDoesNotComeBackFromThePluginsCodePageIsAnError) {
  InstallPlugin();
  // Ł and ź have no place in CP932. Signs such as the wave dash or the minus sign have near twins
  // there, so a conversion may seem to succeed and yet come back as another character, naming
  // another file.
  for (const char* folderName : {"Łódź", "10〜12月", "A−B", "a‖b", "5¢"}) {
    const std::string folder = data_ / folderName;
    fs::create_directories(folder);
    lzh::WriteArchive(folder + "/qx標準.lzh", {{"00262012.txt", ""}});
    long first = 7, second = 8;
    // The archive exists and holds a marker, so neither "none" nor "unreadable" would be true of
    // it; only the error is accepted.
    try {
      LzhMarkerRead(folder + "/qx標準.lzh", first, second);
      ADD_FAILURE() << folderName << ": no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number(), err::kBadFileName) << folderName;
      EXPECT_NE(e.Description().find(folder + "/qx標準.lzh"), std::string::npos) << e.Description();
    }
    EXPECT_EQ(first, 7);
    EXPECT_EQ(second, 8);
  }
}

// A copy of a CD may spell folders and names in capitals; the file checks of
// the detection find such a file, so the marker must be read from it too.
TEST_F(LzhMarker, AnArchiveSpelledInAnotherCaseIsRead) {
  InstallPlugin();
  const std::string folder = data_ / "QX/標準";
  fs::create_directories(folder);
  lzh::WriteArchive(folder + "/QX標準.LZH", {{"00262012.txt", ""}});
  long first = 0, second = 0;
  // Folder, file name and extension each differ in case from what was written, so on a
  // case-sensitive file system this exact path does not exist.
  const std::string asked = data_ / "qx/標準/qx標準.lzh";
  EXPECT_TRUE(LzhMarkerGet(asked, first, second));
  EXPECT_EQ(first, 26);
  EXPECT_EQ(second, 2012);
}

}  // namespace
}  // namespace qxd
