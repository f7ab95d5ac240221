// The maintenance-information file: written whole, never through a planted
// link, with the installation's rights; its first line taken from the data
// folder only from a regular file of that folder.
#include "engine/mainte_info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/text.h"
#include "tests/support/temp_dir.h"

namespace qxd::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStamp = "2026/12/18 09:05:03";
const std::string kWritten = "種類:A\r\n状態:完了\r\n日付:2026/12/18 09:05:03\r\n";

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// Links planted in the tool's folder, at the file and at the name an earlier
// version used for its temporary file, are replaced or left, never written through.
TEST(MainteInfoWrite, PlantedLinksAreNeverWrittenThrough) {
  TempDir dir;
  TempDir outside;
  WriteFile(outside / "victim", "keep");
  WriteFile(outside / "victim2", "keep too");
  fs::create_symlink(outside / "victim", dir / "MainteInfo.txt.tmp");
  fs::create_symlink(outside / "victim2", dir / "MainteInfo.txt");
  const mode_t before = ::umask(0);  // the rights do not come from the umask
  const bool written = WriteMainteInfo(dir.Str(), "種類:A", kStamp);
  ::umask(before);
  ASSERT_TRUE(written);
  EXPECT_EQ(ReadFile(outside / "victim"), "keep");
  EXPECT_EQ(ReadFile(outside / "victim2"), "keep too");
  const mode_t mode = ModeOf(dir / "MainteInfo.txt");
  EXPECT_TRUE(S_ISREG(mode));
  EXPECT_EQ(mode & 07777, 0660u);
  EXPECT_EQ(FromCp932(ReadFile(dir / "MainteInfo.txt")), kWritten);
  // Only the planted link is left beside the file: no temporary file stays.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.Path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"MainteInfo.txt", "MainteInfo.txt.tmp"}));
}

TEST(MainteInfoWrite, AFileThatCannotBeReplacedLeavesNothingBehind) {
  TempDir dir;
  WriteFile(dir / "MainteInfo.txt/inside", "a folder in the way");
  EXPECT_FALSE(WriteMainteInfo(dir.Str(), "種類:A", kStamp));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
  EXPECT_EQ(ReadFile(dir / "MainteInfo.txt/inside"), "a folder in the way");
}

TEST(MainteInfoWrite, AnOldFileOfAnotherCaseIsTheOneReplaced) {
  TempDir dir;
  WriteFile(dir / "MAINTEINFO.TXT", "old\r\n");
  ASSERT_TRUE(WriteMainteInfo(dir.Str(), "種類:A", kStamp));
  EXPECT_EQ(FromCp932(ReadFile(dir / "MAINTEINFO.TXT")), kWritten);
  EXPECT_FALSE(fs::exists(dir / "MainteInfo.txt"));
}

// The data folder's file is read only when it is a regular file of that
// folder: a link to the installation's secrets must not reach the file the
// companion product reads.
TEST(MainteInfoFirstLineRead, OnlyARegularFileInsideTheDataFolderIsRead) {
  TempDir root;
  WriteFile(root / "sys/QXsecret.ini", "WorkgroupPassword=made-up\r\n");
  fs::create_directories(root / "data/folder/MainteInfo.txt");
  fs::create_directories(root / "data/fifo");
  ::mkfifo((root / "data/fifo/MainteInfo.txt").c_str(), 0600);
  struct Case {
    std::string setUp;  // how data/<case>/MainteInfo.txt is made
    std::optional<std::string> line;
  } cases[] = {
      {"regular", "種類:標準"},
      {"link inside", "種類:リンク先"},
      {"link outside", std::nullopt},
      {"link up and back", "種類:リンク先"},
      {"dangling", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setUp);
    const std::string folder = root / ("data/" + c.setUp);
    fs::create_directories(folder);
    const std::string file = folder + "/MainteInfo.txt";
    if (c.setUp == "regular") WriteFile(file, ToCp932("種類:標準\r\n"));
    if (c.setUp == "link inside") {
      WriteFile(folder + "/real.txt", ToCp932("種類:リンク先\r\n"));
      fs::create_symlink("real.txt", file);
    }
    if (c.setUp == "link outside") fs::create_symlink("../../sys/QXsecret.ini", file);
    if (c.setUp == "link up and back") {
      WriteFile(folder + "/real.txt", ToCp932("種類:リンク先\r\n"));
      fs::create_symlink("../link up and back/real.txt", file);
    }
    if (c.setUp == "dangling") fs::create_symlink("missing.txt", file);
    EXPECT_EQ(MainteInfoFirstLine(file), c.line);
  }
  EXPECT_EQ(MainteInfoFirstLine(root / "data/folder/MainteInfo.txt"), std::nullopt);
  EXPECT_EQ(MainteInfoFirstLine(root / "data/fifo/MainteInfo.txt"), std::nullopt);
}

}  // namespace
}  // namespace qxd::test
