// The plug-in's five operations over archives written by the archive writer.
#include "unlha/unlha32.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "platform/text.h"
#include "suite/lzhwrite/lzh_writer.h"
#include "tests/support/temp_dir.h"

namespace qxd {
namespace {

using lzh::Entry;

// Holds a copy of each result, because the walk fills the same INDIVIDUALINFO again for the next
// entry.
struct Found {
  std::string name;  // CP932 bytes up to the NUL
  std::uint32_t size;
};

// The whole walk of an archive file; the handle is closed afterwards.
std::vector<Found> Walk(const std::string& path, const char* wildcard = "*.*") {
  // The plug-in takes its paths in CP932, while the tests write theirs in UTF-8.
  const UNLHA_HARC h = UnlhaOpenArchive(nullptr, ToCp932(path).c_str(), 0);
  EXPECT_NE(h, 0u) << path;
  std::vector<Found> found;
  INDIVIDUALINFO info;
  // The walk stops at any result other than 0, so the end of the archive and an error look alike
  // here; tests compare the number of entries to tell them apart.
  for (int r = UnlhaFindFirst(h, wildcard, &info); r == 0; r = UnlhaFindNext(h, &info)) {
    // Looked for before a string is made from the field: without a NUL inside it, that would read
    // past its end.
    const void* nul = std::memchr(info.fileName, '\0', sizeof info.fileName);
    EXPECT_NE(nul, nullptr) << "name not NUL-ended";
    if (!nul) break;
    found.push_back({info.fileName, info.originalSize});
  }
  EXPECT_EQ(UnlhaCloseArchive(h), 0);
  return found;
}

// 0xBB3D is the well-known check value of this CRC-16, with reflected polynomial 0xA001 and start
// value 0. The start value is also why empty data gives 0.
TEST(UnlhaWriter, Crc16IsThatOfLha) {
  EXPECT_EQ(lzh::Crc16("123456789"), 0xBB3D);
  EXPECT_EQ(lzh::Crc16(""), 0);
}

// The two exceptions tell the causes apart: invalid_argument for a name CP932 cannot hold,
// runtime_error for a file that cannot be written.
TEST(UnlhaWriter, RefusesWhatItCannotStore) {
  EXPECT_THROW(lzh::ArchiveBytes({{"絵😀.txt", "x"}}), std::invalid_argument);
  test::TempDir dir;
  EXPECT_THROW(lzh::WriteArchive(dir / "no/such/folder/a.lzh", {{"a.txt", "x"}}), std::runtime_error);
}

TEST(Unlha, WalksEntriesInArchiveOrderWithCp932Names) {
  // The caller runs in the plain C locale; the plug-in still reads CP932 names.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  // The earlier locale is kept as a string of its own, because a call to setlocale may overwrite
  // the text that its returned pointer leads to.
  std::setlocale(LC_ALL, "C");
  test::TempDir dir;
  const std::string path = dir / "qx標準.lzh";
  lzh::WriteArchive(path, {{"qx標準.mdb", std::string(3000, 'd')},
                           {"00232009.txt", ""},
                           {"標準/ﾃﾞｰﾀ/表.dat", "abc"},
                           {"readme", "r"}});
  const auto found = Walk(path);
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].name, ToCp932("qx標準.mdb"));
  EXPECT_EQ(found[0].size, 3000u);
  EXPECT_EQ(found[1].name, "00232009.txt");
  // In CP932 "表" is 0x95 0x5C, and 0x5C alone is the backslash. Handling separators byte by byte
  // would split or change this name.
  EXPECT_EQ(found[2].name, ToCp932("標準/ﾃﾞｰﾀ/表.dat"));  // "表" ends in the byte of "\"
  EXPECT_EQ(found[3].name, "readme");                      // "*.*" takes names without a dot too
  EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
  // LC_GLOBAL_LOCALE means the thread has no locale of its own. One left behind by the plug-in
  // would change how the caller's later text functions behave.
  EXPECT_EQ(uselocale(nullptr), LC_GLOBAL_LOCALE) << "the thread's locale is put back";
  std::setlocale(LC_ALL, before.c_str());
}

TEST(Unlha, WalksManyEntries) {
  test::TempDir dir;
  std::vector<Entry> entries;
  // The sizes run from 0 to 6 bytes, so empty entries are mixed in. The last entry, number 2999,
  // has 2999 - 7 * 428 = 3 bytes, and a walk that lost its place would show there.
  for (int i = 0; i < 3000; ++i) entries.push_back({"データ" + std::to_string(i) + ".mdb", std::string(i % 7, 'x')});
  lzh::WriteArchive(dir / "many.lzh", entries);
  const auto found = Walk(dir / "many.lzh");
  ASSERT_EQ(found.size(), entries.size());
  for (std::size_t i = 0; i < found.size(); i += 499) EXPECT_EQ(found[i].name, ToCp932(entries[i].name));
  EXPECT_EQ(found.back().size, 2999u % 7);
}

// The handle keeps both the position and the wildcard: UnlhaFindFirst sets them anew, and
// UnlhaFindNext goes on with them. With "*.txt" the walk gives a.txt and C.TXT but not d/e.txt, so
// an entry inside a folder is not matched by its last part.
TEST(Unlha, WildcardPicksEntriesAndFindFirstStartsAgain) {
  test::TempDir dir;
  lzh::WriteArchive(dir / "a.lzh", {{"a.txt", ""}, {"b.mdb", ""}, {"C.TXT", ""}, {"d/e.txt", ""}});
  const std::string ansi = dir / "a.lzh";
  const UNLHA_HARC h = UnlhaOpenArchive(nullptr, ansi.c_str(), 0);
  ASSERT_NE(h, 0u);
  INDIVIDUALINFO info;
  ASSERT_EQ(UnlhaFindFirst(h, "*.txt", &info), 0);
  EXPECT_STREQ(info.fileName, "a.txt");
  ASSERT_EQ(UnlhaFindNext(h, &info), 0);
  EXPECT_STREQ(info.fileName, "C.TXT");  // letters without regard to case
  EXPECT_EQ(UnlhaFindNext(h, &info), UNLHA_END);
  // Asking again after the end stays at the end and does not start over.
  EXPECT_EQ(UnlhaFindNext(h, &info), UNLHA_END);
  // b.mdb stands before the place where the last walk ended, so it is found only if the search
  // returns to the first entry.
  ASSERT_EQ(UnlhaFindFirst(h, "?.mdb", &info), 0);
  EXPECT_STREQ(info.fileName, "b.mdb");
  EXPECT_EQ(UnlhaFindFirst(h, "*.exe", &info), UNLHA_END);
  EXPECT_EQ(UnlhaCloseArchive(h), 0);
}

TEST(Unlha, StaleAndMadeUpHandlesAreRefused) {
  test::TempDir dir;
  lzh::WriteArchive(dir / "a.lzh", {{"a.txt", ""}});
  const std::string ansi = dir / "a.lzh";
  const UNLHA_HARC h = UnlhaOpenArchive(nullptr, ansi.c_str(), 0);
  ASSERT_NE(h, 0u);
  INDIVIDUALINFO info;
  // A null result record is refused without spoiling the handle, which still walks and closes
  // normally below.
  EXPECT_EQ(UnlhaFindFirst(h, "*.*", nullptr), UNLHA_BAD_ARGUMENT);
  EXPECT_EQ(UnlhaFindNext(h, nullptr), UNLHA_BAD_ARGUMENT);
  EXPECT_EQ(UnlhaFindFirst(h, nullptr, &info), 0) << "no wildcard: every entry";
  EXPECT_EQ(UnlhaCloseArchive(h), 0);
  // A closed handle, 0 and a made-up number must be recognised by their value and answered with an
  // error code. Using such a number as an address would crash instead.
  EXPECT_EQ(UnlhaCloseArchive(h), UNLHA_BAD_HANDLE);
  EXPECT_EQ(UnlhaFindFirst(h, "*.*", &info), UNLHA_BAD_HANDLE);
  EXPECT_EQ(UnlhaFindNext(h, &info), UNLHA_BAD_HANDLE);
  EXPECT_EQ(UnlhaFindNext(0, &info), UNLHA_BAD_HANDLE);
  EXPECT_EQ(UnlhaFindNext(0xDEADBEEF, &info), UNLHA_BAD_HANDLE);
}

TEST(Unlha, CheckModesTellSoundArchivesFromDamagedOnes) {
  test::TempDir dir;
  const std::string sound = lzh::ArchiveBytes({{"a.txt", "hello"}, {"b.mdb", std::string(500, 'b')}});
  test::WriteFile(dir / "sound.lzh", sound);
  // The last data byte changed: the headers still read, the CRC no longer matches.
  std::string badCrc = sound;
  // The very last byte is the end mark, so the last data byte is the one before it. The XOR turns
  // that 'b' (0x62) into 0x37.
  badCrc[badCrc.size() - 2] ^= 0x55;
  test::WriteFile(dir / "crc.lzh", badCrc);
  for (int mode : {UNLHA_CHECK_RAPID, UNLHA_CHECK_BASIC, UNLHA_CHECK_FULL})
    EXPECT_NE(UnlhaCheckArchive((dir / "sound.lzh").c_str(), mode), 0) << mode;
  // The check answers nonzero for a sound archive. The basic mode accepts this file, and only the
  // full mode compares the data with its CRC.
  EXPECT_NE(UnlhaCheckArchive((dir / "crc.lzh").c_str(), UNLHA_CHECK_BASIC), 0);
  EXPECT_EQ(UnlhaCheckArchive((dir / "crc.lzh").c_str(), UNLHA_CHECK_FULL), 0);
}

TEST(Unlha, FilesThatAreNoArchiveAreRefused) {
  test::TempDir dir;
  // The files go from nothing at all to one that opens like a header, with a method name, followed
  // by nonsense. Bytes with a NUL inside need the string constructor that takes a length, or they
  // would end at the NUL.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty.lzh", ""},
      {"zero.lzh", std::string(1, '\0')},
      {"zeros.lzh", std::string(4096, '\0')},
      {"text.lzh", "This is no archive at all, just some text.\r\n"},
      {"method.lzh", std::string("\x20\x00-lh0-", 7) + std::string(40, '\xFF')},
  };
  for (const auto& c : cases) {
    test::WriteFile(dir / c.name, c.bytes);
    const std::string path = dir / c.name;
    EXPECT_EQ(UnlhaCheckArchive(path.c_str(), UNLHA_CHECK_BASIC), 0) << c.name;
    const UNLHA_HARC h = UnlhaOpenArchive(nullptr, path.c_str(), 0);
    // Opening may succeed or be refused for such a file; either is accepted as long as no entry
    // comes out of it.
    if (h != 0) {
      INDIVIDUALINFO info;
      EXPECT_NE(UnlhaFindFirst(h, "*.*", &info), 0) << c.name;
      UnlhaCloseArchive(h);
    }
  }
  EXPECT_EQ(UnlhaCheckArchive((dir / "missing.lzh").c_str(), 1), 0);
  EXPECT_EQ(UnlhaOpenArchive(nullptr, (dir / "missing.lzh").c_str(), 0), 0u);
  EXPECT_EQ(UnlhaCheckArchive(dir.Str().c_str(), 1), 0) << "a folder";
  EXPECT_EQ(UnlhaCheckArchive(nullptr, 1), 0);
  EXPECT_EQ(UnlhaOpenArchive(nullptr, nullptr, 0), 0u);
  // A path that is no CP932 (a lone lead byte) names no file.
  EXPECT_EQ(UnlhaOpenArchive(nullptr, (dir.Str() + "/\x81").c_str(), 0), 0u);
}

// Cut anywhere, even right after an entry (where only the end mark is
// missing), an archive fails the check; the walk gives the entries before the cut.
TEST(Unlha, ArchiveCutShortFailsTheCheck) {
  test::TempDir dir;
  const std::vector<Entry> entries = {{"0022.txt", "abc"}, {"標準.mdb", std::string(100, 'm')}};
  const std::string whole = lzh::ArchiveBytes(entries);
  const std::string path = dir / "cut.lzh";
  // The loop includes the full length, so the last round proves that the uncut file passes and the
  // failures come from the cut. At one byte less only the end mark is gone, and the check must
  // still fail.
  for (std::size_t n = 0; n <= whole.size(); ++n) {
    test::WriteFile(path, whole.substr(0, n));
    EXPECT_EQ(UnlhaCheckArchive(path.c_str(), UNLHA_CHECK_BASIC) != 0, n == whole.size()) << n;
    const UNLHA_HARC h = UnlhaOpenArchive(nullptr, path.c_str(), 0);
    if (h == 0) continue;
    INDIVIDUALINFO info;
    int count = 0;
    for (int r = UnlhaFindFirst(h, "*.*", &info); r == 0; r = UnlhaFindNext(h, &info)) ++count;
    // A cut may lose entries but must never produce more than the two that were written.
    EXPECT_LE(count, 2);
    UnlhaCloseArchive(h);
  }
}

// A FIFO at the path would block an open for reading until a writer comes.
TEST(Unlha, OnlyRegularFilesAreOpenedAndNothingWaits) {
  test::TempDir dir;
  const std::string fifo = dir / "qx標準.lzh";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string ansi = ToCp932(fifo);
  EXPECT_EQ(UnlhaCheckArchive(ansi.c_str(), UNLHA_CHECK_BASIC), 0);
  EXPECT_EQ(UnlhaOpenArchive(nullptr, ansi.c_str(), 0), 0u);
  // A device is no regular file either. This one delivers zeros without end, so a check that read
  // until the end of the file would never finish.
  EXPECT_EQ(UnlhaCheckArchive("/dev/zero", UNLHA_CHECK_RAPID), 0);
}

TEST(Unlha, HostileNamesComeBackWithinTheRecord) {
  test::TempDir dir;
  std::string kanji;
  // Each character takes three bytes in UTF-8 and two in CP932, so the name exceeds the 512-byte
  // limit. Cutting it there leaves 512 / 2 = 256 characters, which is why the expected text is the
  // first 256 * 3 bytes of the UTF-8 string.
  for (int i = 0; i < 400; ++i) kanji += "表";  // 800 CP932 bytes
  lzh::WriteArchive(dir / "hostile.lzh", {
                                             {"../../etc/passwd", "p", true},
                                             {"/abs/0022.txt", "a", true},
                                             {"ctl\x01\x1f\x7f.txt", "c", true},
                                             {std::string(1000, 'n') + ".txt", "l", true},
                                             {kanji + ".txt", "k"},
                                             {"a\\b\\0022.txt", "b", true},
                                         });
  // Odd names do not make an archive unsound: even the full check, which also covers the data,
  // accepts it.
  EXPECT_NE(UnlhaCheckArchive((dir / "hostile.lzh").c_str(), UNLHA_CHECK_FULL), 0);
  const auto found = Walk(dir / "hostile.lzh");
  ASSERT_EQ(found.size(), 6u);
  // Parent steps, leading slashes, control characters and backslashes come back byte for byte as
  // stored; only the length is limited.
  EXPECT_EQ(found[0].name, "../../etc/passwd");
  EXPECT_EQ(found[1].name, "/abs/0022.txt");
  EXPECT_EQ(found[2].name, "ctl\x01\x1f\x7f.txt");
  // The stored name has 1004 bytes, so the cut also removes its ".txt", and a marker search would
  // not see this entry as one.
  EXPECT_EQ(found[3].name, std::string(UNLHA_NAME_MAX, 'n')) << "cut at 512 bytes";
  // Cut after a whole character: 256 characters of two bytes.
  EXPECT_EQ(found[4].name, ToCp932(kanji.substr(0, 256 * 3)));
  EXPECT_EQ(found[5].name, "a\\b\\0022.txt");
}

// A name whose bytes are no CP932 leaves out its own entry; the archive still
// checks sound and a marker before or after it is found.
TEST(Unlha, NamesThatAreNoCp932LeaveOutOnlyTheirEntry) {
  test::TempDir dir;
  const std::string path = dir / "bad.lzh";
  // Three ways to break CP932: a first byte followed by one that cannot complete it, a lone first
  // byte as the whole name, and a first byte at the end after a good letter.
  for (const std::string bad : {"\x81\x20\xFF\xFE.txt", "\x82", "a\x9F"}) {
    // The bad name stands between two good ones, so the walk must neither stop at it nor lose the
    // entry before it.
    lzh::WriteArchive(path, {{"0022.txt", "a"}, {bad, "b", true}, {"0023.txt", "c"}});
    EXPECT_NE(UnlhaCheckArchive(path.c_str(), UNLHA_CHECK_FULL), 0);
    const auto found = Walk(path);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "0022.txt");
    EXPECT_EQ(found[1].name, "0023.txt");
  }
}

}  // namespace
}  // namespace qxd
