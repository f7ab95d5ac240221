// Containers, documents, owners and rights, checked when a table is read or written.
#include "tests/jet/jet_fixture.h"

namespace qxd::test {
namespace {

// Gives each test a workgroup with three users and a database whose table "T" belongs to "owner".
// admin2 is also in "Admins", so rights given to that group reach it and not the other two.
class SecurityTest : public JetTest {
 protected:
  void SetUp() override {
    JetTest::SetUp();
    mdw = dir / "w.mdw";
    jet::Workgroup::Create(mdw);
    auto wg = jet::Workgroup::Open(mdw);
    for (const char* u : {"owner", "guest", "admin2"}) wg.CreateUser(u, "");
    wg.AddToGroup("admin2", "Admins");
    // Must come before the three workspaces: their users exist only in this workgroup file, not in
    // the default one the base class set.
    jet::DBEngine().SetSystemDB(mdw);
    owner = jet::DBEngine().CreateWorkspace("O", "owner", "");
    guest = jet::DBEngine().CreateWorkspace("G", "guest", "");
    admin2 = jet::DBEngine().CreateWorkspace("A", "admin2", "");
    // Created through the workspace of "owner", which makes that user the owner of the table.
    auto db = owner.CreateDatabase(dir / "s.mdb", jet::dbLangJapanese);
    MakeTable(db);
    AddRow(db, "a", 1);
  }
  std::string mdw;
  jet::Workspace owner, guest, admin2;
};

TEST_F(SecurityTest, ContainersAndDocuments) {
  auto db = owner.OpenDatabase(dir / "s.mdb");
  std::vector<std::string> names;
  for (auto& c : db.Containers()) names.push_back(c.Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Databases", "Tables", "Relationships"}));
  auto docs = db.GetContainer("Databases").Documents();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(docs[0].Name(), "MSysDb");
  bool sawTable = false, sawSystem = false;
  for (auto& d : db.GetContainer("Tables").Documents()) {
    if (d.Name() == "T") sawTable = true;
    // rfind with position 0 tests for a prefix; it does not search the rest of the name.
    if (d.Name().rfind("MSys", 0) == 0) sawSystem = true;
  }
  EXPECT_TRUE(sawTable);
  EXPECT_TRUE(sawSystem);
  EXPECT_TRUE(db.GetContainer("Relationships").Documents().empty());
  auto t = db.GetContainer("Tables").GetDocument("T");
  EXPECT_EQ(t.Owner(), "owner");
  EXPECT_EQ(t.Permissions("owner"), jet::dbSecFullAccess);
  // A new table is open to the whole "Users" group, so a test that restricts it has to take this
  // away first.
  EXPECT_EQ(t.Permissions("Users"), jet::dbSecFullAccess);
  EXPECT_EQ(ErrorOf([&] { db.GetContainer("Forms"); }), 3265);
  EXPECT_EQ(ErrorOf([&] { db.GetContainer("Tables").GetDocument("Nope"); }), 3265);
}

TEST_F(SecurityTest, RightsDecideWhoReadsAndWrites) {
  {
    auto db = owner.OpenDatabase(dir / "s.mdb");
    auto t = db.GetContainer("Tables").GetDocument("T");
    // "owner" has full access twice, by its own entry and through "Users", so both are cleared.
    // The ownership goes to "Admins" along with full rights, which leaves that group in charge of
    // the table.
    t.SetPermissions("Users", jet::dbSecNoAccess);
    t.SetPermissions("Admins", jet::dbSecFullAccess);
    t.SetOwner("Admins");
    t.SetPermissions("owner", jet::dbSecNoAccess);
    EXPECT_EQ(t.Owner(), "Admins");
  }
  // guest is only in "Users".
  auto g = guest.OpenDatabase(dir / "s.mdb");
  EXPECT_EQ(ErrorOf([&] { g.OpenRecordset("T"); }), 3112);
  EXPECT_EQ(DescriptionOf([&] { g.OpenRecordset("T"); }),
            "レコードを読み取れません。'T' に対する読み取りアクセス権がありません。");
  EXPECT_EQ(ErrorOf([&] { g.Select("SELECT * FROM T"); }), 3112);
  // Each kind of access has its own number: 3112 for reading, 3109 for deleting, 3107 for adding
  // and 3108 for changing.
  EXPECT_EQ(ErrorOf([&] { g.Execute("DELETE FROM T", {}, jet::dbFailOnError); }), 3109);
  EXPECT_EQ(ErrorOf([&] { g.Execute("INSERT INTO T (K) VALUES ('z')", {}, jet::dbFailOnError); }), 3107);
  // Without rights to the table guest cannot grant them to itself either.
  EXPECT_EQ(ErrorOf([&] { g.GetContainer("Tables").GetDocument("T").SetPermissions("guest", jet::dbSecFullAccess); }),
            3033);
  // The former owner lost its rights too; a member of "Admins" keeps them.
  auto o = owner.OpenDatabase(dir / "s.mdb");
  EXPECT_EQ(ErrorOf([&] { o.OpenRecordset("T"); }), 3112);
  auto a = admin2.OpenDatabase(dir / "s.mdb");
  auto rs = a.OpenRecordset("T");
  EXPECT_EQ(rs.Field("K").ToText(), "a");
  // AllPermissions includes what comes from groups. admin2 was given nothing by name, and the
  // empty entry of "Users" does not reduce what "Admins" gives.
  EXPECT_EQ(a.GetContainer("Tables").GetDocument("T").AllPermissions("admin2"), jet::dbSecFullAccess);

  // Read-only rights: reading works, changing does not.
  a.GetContainer("Tables").GetDocument("T").SetPermissions("guest", jet::dbSecRetrieveData);
  auto g2 = guest.OpenDatabase(dir / "s.mdb");
  auto grs = g2.OpenRecordset("T");
  EXPECT_EQ(grs.Field("N").ToLong(), 1);
  // The right is checked when the edit begins, before a field is set or Update is called.
  EXPECT_EQ(ErrorOf([&] { grs.Edit(); }), 3108);
  EXPECT_EQ(ErrorOf([&] { grs.AddNew(); }), 3107);
  EXPECT_EQ(ErrorOf([&] { grs.Delete(); }), 3109);
  EXPECT_EQ(ErrorOf([&] { g2.Execute("UPDATE T SET N = 5", {}, jet::dbFailOnError); }), 3108);
}

TEST_F(SecurityTest, AccountsMustBelongToTheWorkgroup) {
  auto db = owner.OpenDatabase(dir / "s.mdb");
  auto t = db.GetContainer("Tables").GetDocument("T");
  // An unknown name is refused even when no rights at all are to be given.
  EXPECT_EQ(ErrorOf([&] { t.SetPermissions("Nobody", 0); }), 3030);
  EXPECT_EQ(ErrorOf([&] { t.SetOwner("Nobody"); }), 3030);
}

TEST_F(SecurityTest, NewTablesStartWithTheContainerRights) {
  auto db = owner.OpenDatabase(dir / "s.mdb");
  // Rights set on the container pass to tables made afterwards: "U" starts with read-only access
  // for "Users" instead of the full access "T" got.
  db.GetContainer("Tables").SetPermissions("Users", jet::dbSecRetrieveData);
  MakeTable(db, "U");
  auto u = db.GetContainer("Tables").GetDocument("U");
  EXPECT_EQ(u.Permissions("Users"), jet::dbSecRetrieveData);
  // The user who makes the table has full access whatever the container says about "Users".
  EXPECT_EQ(u.Permissions("owner"), jet::dbSecFullAccess);
  auto g = guest.OpenDatabase(dir / "s.mdb");
  // guest has no entry of its own on "U"; what it may do here comes from "Users", so opening works
  // and deleting is refused.
  EXPECT_EQ(ErrorOf([&] { g.OpenRecordset("U"); }), 0);
  EXPECT_EQ(ErrorOf([&] { g.Execute("DELETE FROM U", {}, jet::dbFailOnError); }), 3109);
}

}  // namespace
}  // namespace qxd::test
