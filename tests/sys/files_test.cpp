/*
 * Checks the special folder lookup, the creation of folder paths, the wait for a database's lock
 * file and the folder prompt. The fixture points three environment variables into a temporary
 * folder and records the dialogs, so paths and messages can be compared without a user. The wait
 * cases each bring a fake clock, so a minute of polling takes no real time, while the locks they
 * meet are real ones.
 */
#include "sys/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/fake_clock.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

namespace qxd {
namespace {

namespace fs = std::filesystem;

// The order of the members matters: dir comes first because the variables are built from its path,
// and it is destroyed last, after they are restored.
class Files : public ::testing::Test {
 protected:
  test::TempDir dir;
  test::ScriptedDialogs dialogs;
  test::ScopedEnv desktop{"QXD_DESKTOP_DIR", (dir / "Desktop").c_str()};
  // The slash at the end belongs to the case: the lookup is expected to give the path without it.
  test::ScopedEnv appData{"QXD_COMMON_APPDATA_DIR", (dir / "share/").c_str()};
  test::ScopedEnv programs{"QXD_PROGRAMS_DIR", (dir / "opt").c_str()};
};

TEST_F(Files, SpecialFolders) {
  namespace status = special_folder_status;
  struct Case {
    int folder;
    int status;
    std::string path;
  };
  // 0, 35 and 38 lead to the fixture's three variables; 5 and -1 are numbers the lookup does not
  // know.
  for (const Case& c : std::vector<Case>{{0, status::kOk, dir / "Desktop"},
                                         {35, status::kOk, dir / "share"},
                                         {38, status::kOk, dir / "opt"},
                                         {5, status::kUnknown, ""},
                                         {-1, status::kUnknown, ""}}) {
    SCOPED_TRACE(c.folder);
    // Starting with text shows that a failed lookup empties the path rather than leaving it alone.
    std::string path = "stale";
    EXPECT_EQ(GetSpecialFolder(c.folder, path), c.status);
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(SpecialFolderPath(c.folder), c.path);
  }
  // Nothing is created on the way.
  EXPECT_FALSE(fs::exists(dir / "Desktop"));
  // Unknown numbers bring no message here; the warning belongs to FolderPathGet.
  EXPECT_TRUE(dialogs.boxes.empty());

  // Hides the fixture's value until the end of the test, so the default applies.
  test::ScopedEnv unset{"QXD_PROGRAMS_DIR", nullptr};
  EXPECT_EQ(SpecialFolderPath(38), "/opt");
}

TEST_F(Files, FolderPathGetWarnsWhenThereIsNoPath) {
  EXPECT_EQ(FolderPathGet(35), dir / "share");
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(FolderPathGet(7), "");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].box.text, "フォルダパス取得に失敗しました。");
  EXPECT_EQ(dialogs.boxes[0].box.title, "SHGetFolderPath");
  EXPECT_EQ(dialogs.boxes[0].box.icon, MsgIcon::Exclamation);
}

TEST_F(Files, CreateFullPathFolderMakesEveryMissingLevel) {
  fs::create_directory(dir / "A");
  struct Case {
    const char* name;
    std::string path;
    std::string made;
  };
  // The cases build on one another: the last one reaches A/B, made by the second, under the name
  // a/b and must add H there instead of starting a new tree.
  for (const Case& c : std::vector<Case>{
           {"existing folder", dir / "A", dir / "A"},
           {"two levels under an existing one", dir / "A/B/C", dir / "A/B/C"},
           {"trailing slash", dir / "A/D/E/", dir / "A/D/E"},
           {"backslashes", dir / "A\\F\\G", dir / "A/F/G"},
           {"existing level of another case", dir / "a/b/H", dir / "A/B/H"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(CreateFullPathFolder(c.path));
    EXPECT_TRUE(fs::is_directory(c.made));
  }
  EXPECT_FALSE(fs::exists(dir / "a"));
  EXPECT_TRUE(dialogs.boxes.empty());
  // An empty path fails silently, unlike a path blocked by a file.
  EXPECT_FALSE(CreateFullPathFolder(""));
  EXPECT_TRUE(dialogs.boxes.empty());
}

// The log folders the tool makes give others nothing, whatever the umask;
// a folder that was there keeps its mode.
TEST_F(Files, CreateFullPathFolderGivesTheFoldersItMakesNoRightsForOthers) {
  fs::create_directory(dir / "kept");
  fs::permissions(dir / "kept", fs::perms(0755));
  // With a umask of 007 even a request for 0777 would end as 0770, so 0 is needed to see the mode
  // asked for. It is put back before the assertions, since a failing ASSERT_TRUE leaves the test
  // at once.
  const mode_t before = ::umask(0);
  const bool made = CreateFullPathFolder(dir / "kept/QX/QXD");
  ::umask(before);
  ASSERT_TRUE(made);
  EXPECT_EQ(fs::status(dir / "kept").permissions(), fs::perms(0755));
  EXPECT_EQ(fs::status(dir / "kept/QX").permissions(), fs::perms(0770));
  EXPECT_EQ(fs::status(dir / "kept/QX/QXD").permissions(), fs::perms(0770));
}

TEST_F(Files, CreateFullPathFolderFailureShowsBothMessages) {
  test::WriteFile(dir / "file", "x");
  // The file is once the target itself and once a level two above it; both must give the same
  // messages.
  for (const std::string& path : {dir / "file", dir / "file/sub/deeper"}) {
    SCOPED_TRACE(path);
    dialogs.boxes.clear();
    EXPECT_FALSE(CreateFullPathFolder(path));
    // The cause is shown first, then the general failure.
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].box.title, "SHCreateDirectoryEx");
    // The level that stops the creation is the file.
    EXPECT_EQ(dialogs.boxes[0].box.text, "既に同名のファイルが存在しています。");
    EXPECT_EQ(dialogs.boxes[0].box.icon, MsgIcon::Exclamation);
    EXPECT_EQ(dialogs.boxes[1].box.title, "CreateFullPathFolder");
    EXPECT_EQ(dialogs.boxes[1].box.text, "フォルダ作成に失敗しました。");
    EXPECT_EQ(dialogs.boxes[1].box.icon, MsgIcon::Exclamation);
  }
}

// The lock file of a program that has its database open: it holds a lock on
// the file for as long as it has it open.
struct HeldLockFile {
  explicit HeldLockFile(const std::string& path) : fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    // A shared lock is enough to mark the file as in use; closing the descriptor releases it.
    EXPECT_EQ(::flock(fd, LOCK_SH), 0);
  }
  ~HeldLockFile() { ::close(fd); }
  int fd;
};

TEST_F(Files, LdbWaitPollsEachSecondForAtMostAMinute) {
  const std::string db = dir / "QXSYS.MDB";
  const std::string lock = dir / "QXSYS.ldb";
  {
    test::FakeClock clock;
    EXPECT_TRUE(LdbWait(db));
    EXPECT_EQ(clock.Sleeps(), 0);
  }
  {
    test::FakeClock clock;
    HeldLockFile held(lock);
    // Linux lets a file be removed while it is open and locked, so the wait ends because the name
    // is gone, with the lock still held. At one second a sleep, 5000 ms is reached after the
    // fifth.
    clock.afterSleep = [&](test::FakeClock& c) {
      if (c.SleptMs() == 5000) fs::remove(lock);
    };
    EXPECT_TRUE(LdbWait(db));
    EXPECT_EQ(clock.Sleeps(), 5);
    EXPECT_EQ(clock.SleptMs(), 5000);
  }
  {
    test::FakeClock clock;
    // The file stays held throughout, so the wait gives up after 60 sleeps. The destructor closes
    // it without deleting it, which leaves the next block its abandoned file.
    HeldLockFile held(dir / "qxsys.LDB");  // found without regard to case
    EXPECT_FALSE(LdbWait(db));
    EXPECT_EQ(clock.Sleeps(), 60);
  }
  {
    // Left by a program killed while it had the database open: no wait, and it is gone.
    test::FakeClock clock;
    EXPECT_TRUE(LdbWait(db));
    EXPECT_EQ(clock.Sleeps(), 0);
    EXPECT_FALSE(fs::exists(dir / "qxsys.LDB"));
  }
}

TEST_F(Files, FolderChoosePromptsAndResults) {
  // 4 and -1 share the general prompt.
  const std::vector<std::pair<int, std::string>> prompts = {
      {0, "送付されたCDまたはﾀﾞｳﾝﾛｰﾄﾞしたﾃﾞｰﾀの場所を指定してください。"},
      {1, "ﾒﾝﾃﾅﾝｽﾌｧｲﾙを格納するﾌｫﾙﾀﾞを指定してください。"},
      {2, "単価改訂ﾃﾞｰﾀのあるﾌｫﾙﾀﾞを指定してください。"},
      {3, "ｼｽﾃﾑ更新中にとるﾊﾞｯｸｱｯﾌﾟの保存先ﾌｫﾙﾀﾞを指定してください。"},
      {4, "ﾌｫﾙﾀﾞを指定してください。"},
      {-1, "ﾌｫﾙﾀﾞを指定してください。"},
  };
  for (const auto& [mode, prompt] : prompts) {
    dialogs.ChooseNext("/media/cd");
    std::string path;
    EXPECT_TRUE(FolderChoose(mode, path));
    EXPECT_EQ(path, "/media/cd");
    EXPECT_EQ(dialogs.folderPrompts.back(), prompt);
  }

  // Cancelled: the path becomes empty. The browser starts at the folder given
  // when it exists, else at the desktop.
  fs::create_directory(dir / "Data");
  // The queue of folders is used up by now, so the browser is cancelled. The folder on disk is
  // "Data", and the browser must be given that spelling.
  std::string path = dir / "data";
  EXPECT_FALSE(FolderChoose(0, path));
  EXPECT_EQ(path, "");
  EXPECT_EQ(dialogs.folderStarts.back(), dir / "Data");
  path = dir / "missing/folder";
  FolderChoose(0, path);
  // The desktop folder does not exist in this test either; its path is passed all the same.
  EXPECT_EQ(dialogs.folderStarts.back(), dir / "Desktop");
}

}  // namespace
}  // namespace qxd
