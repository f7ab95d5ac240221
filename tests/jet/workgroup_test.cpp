/*
 * Checks user accounts kept in a workgroup file and the logon that uses them. The fixture creates
 * the file, adds two users and keeps one made-up password; tests then name a file with SetSystemDB
 * and see whether CreateWorkspace lets the user in or which error it gives. SetSystemDB acts on
 * the engine, not on a single call, so each logon test sets it before its first CreateWorkspace.
 */
#include <sys/stat.h>

#include "tests/jet/jet_fixture.h"

namespace qxd::test {
namespace {

class WorkgroupTest : public JetTest {
 protected:
  void SetUp() override {
    JetTest::SetUp();
    mdw = dir / "QXSYS.MDW";
    userPassword = MadeUpPassword(2, 4);
    // Create must come before Open, and it brings accounts of its own: the tests find the user
    // Admin and the groups Admins and Users, which are not added here.
    jet::Workgroup::Create(mdw, MadeUpPassword());
    auto wg = jet::Workgroup::Open(mdw);
    wg.CreateUser("QXﾕｰｻﾞｰ", userPassword);
    wg.AddToGroup("QXﾕｰｻﾞｰ", "Admins");
    wg.CreateUser("Guest", "");
  }
  std::string mdw, userPassword;
};

TEST_F(WorkgroupTest, WorkspaceOnlyForTheRightUserAndPassword) {
  jet::DBEngine().SetSystemDB(mdw);
  auto w = jet::DBEngine().CreateWorkspace("USER", "QXﾕｰｻﾞｰ", userPassword);
  EXPECT_EQ(w.Name(), "USER");
  EXPECT_EQ(w.UserName(), "QXﾕｰｻﾞｰ");

  EXPECT_EQ(ErrorOf([&] { jet::DBEngine().CreateWorkspace("USER", "QXﾕｰｻﾞｰ", userPassword + "X"); }), 3029);
  EXPECT_EQ(ErrorOf([&] { jet::DBEngine().CreateWorkspace("USER", "QXﾕｰｻﾞｰ", ""); }), 3029);
  // An unknown user gives the same 3029 as a wrong password, so the error does not tell which of
  // the two was wrong.
  EXPECT_EQ(ErrorOf([&] { jet::DBEngine().CreateWorkspace("USER", "Nobody", userPassword); }), 3029);
  EXPECT_EQ(DescriptionOf([&] { jet::DBEngine().CreateWorkspace("USER", "QXﾕｰｻﾞｰ", "x"); }),
            "アカウント名またはパスワードが正しくありません。");
  // The user name compares without regard to case, the password with it.
  EXPECT_EQ(ErrorOf([&] { jet::DBEngine().CreateWorkspace("USER", "qxﾕｰｻﾞｰ", userPassword); }), 0);
  std::string lower = userPassword;
  // Needs a password that begins with a capital ASCII letter: 'Q' - 'A' + 'a' is 'q'. Only this
  // one character differs from the right password.
  lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
  EXPECT_EQ(ErrorOf([&] { jet::DBEngine().CreateWorkspace("USER", "QXﾕｰｻﾞｰ", lower); }), 3029);
}

TEST_F(WorkgroupTest, MissingOrForeignWorkgroupFileFails) {
  jet::DBEngine().SetSystemDB(dir / "none.mdw");
  EXPECT_EQ(ErrorOf([&] { jet::DBEngine().CreateWorkspace("USER", "Admin", ""); }), 3028);
  WriteFile(dir / "text.mdw", "not a workgroup");
  jet::DBEngine().SetSystemDB(dir / "text.mdw");
  EXPECT_EQ(ErrorOf([&] { jet::DBEngine().CreateWorkspace("USER", "Admin", ""); }), 3028);
  jet::DBEngine().SetSystemDB("");
  // A real database, but without accounts: being readable is not enough to serve as a workgroup
  // file.
  NewDb("plain.mdb");
  jet::DBEngine().SetSystemDB(dir / "plain.mdb");
  EXPECT_EQ(ErrorOf([&] { jet::DBEngine().CreateWorkspace("USER", "Admin", ""); }), 3028);
  // A FIFO of the name would block the open for ever.
  ASSERT_EQ(mkfifo((dir / "fifo.mdw").c_str(), 0600), 0);
  jet::DBEngine().SetSystemDB(dir / "fifo.mdw");
  EXPECT_EQ(ErrorOf([&] { jet::DBEngine().CreateWorkspace("USER", "Admin", ""); }), 3028);
}

// With no workgroup file there is just one valid logon, Admin with an empty password. Other logons
// fail with 3029, not with the 3028 of an unusable file.
TEST_F(WorkgroupTest, WithoutWorkgroupOnlyAdminWithoutPassword) {
  jet::DBEngine().SetSystemDB("");
  EXPECT_EQ(ErrorOf([&] { jet::DBEngine().CreateWorkspace("W", "Admin", ""); }), 0);
  EXPECT_EQ(ErrorOf([&] { jet::DBEngine().CreateWorkspace("W", "Admin", "x"); }), 3029);
  EXPECT_EQ(ErrorOf([&] { jet::DBEngine().CreateWorkspace("W", "QXﾕｰｻﾞｰ", ""); }), 3029);
}

TEST_F(WorkgroupTest, AccountsAndGroups) {
  auto wg = jet::Workgroup::Open(mdw);
  // Guest was created last but is listed before the other user, so the list is not in order of
  // creation.
  EXPECT_EQ(wg.Users(), (std::vector<std::string>{"Admin", "Guest", "QXﾕｰｻﾞｰ"}));
  EXPECT_EQ(wg.Groups(), (std::vector<std::string>{"Admins", "Users"}));
  EXPECT_EQ(wg.GroupsOf("QXﾕｰｻﾞｰ"), (std::vector<std::string>{"Admins", "Users"}));
  // Guest was never put into a group: membership of Users comes with the account.
  EXPECT_EQ(wg.GroupsOf("Guest"), (std::vector<std::string>{"Users"}));
  EXPECT_EQ(ErrorOf([&] { wg.CreateUser("guest", ""); }), 3390);
  EXPECT_EQ(ErrorOf([&] { wg.AddToGroup("Guest", "Nowhere"); }), 3030);
  EXPECT_EQ(ErrorOf([&] { wg.CreateUser("bad;name", ""); }), 3030);
  // Five half-width kana four times. In UTF-8 that is 60 bytes, so the limit of 20 must count
  // characters; the next line adds one more and fails.
  EXPECT_EQ(ErrorOf([&] { wg.CreateUser("ｱｶｳﾝﾄｱｶｳﾝﾄｱｶｳﾝﾄｱｶｳﾝﾄ", ""); }), 0);  // 20 characters
  EXPECT_EQ(ErrorOf([&] { wg.CreateUser("ｱｶｳﾝﾄｱｶｳﾝﾄｱｶｳﾝﾄｱｶｳﾝﾄX", ""); }), 3030);
  // Create does not replace a file that exists, so the accounts in it survive.
  EXPECT_EQ(ErrorOf([&] { jet::Workgroup::Create(mdw); }), 3204);

  const std::string fresh = MadeUpPassword();
  wg.SetPassword("Guest", fresh);
  jet::DBEngine().SetSystemDB(mdw);
  // The new password counts although wg is still open, and the old empty one stops working.
  EXPECT_EQ(ErrorOf([&] { jet::DBEngine().CreateWorkspace("W", "Guest", ""); }), 3029);
  EXPECT_EQ(ErrorOf([&] { jet::DBEngine().CreateWorkspace("W", "Guest", fresh); }), 0);
}

TEST_F(WorkgroupTest, PasswordsAreNotInTheFile) {
  const std::string bytes = ReadFile(mdw);
  // Without this an empty read would let the search below pass for nothing.
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find(userPassword), std::string::npos);
}

}  // namespace
}  // namespace qxd::test
