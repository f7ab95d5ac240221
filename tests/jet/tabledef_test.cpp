// Table definitions, fields, indexes and properties.
#include "tests/jet/jet_fixture.h"

namespace qxd::test {
namespace {

class TableDefTest : public JetTest {};

// The definition is written in an inner block and read back through a second handle, so the checks
// below cannot be met by the objects td, a and b that wrote it.
TEST_F(TableDefTest, DefinitionIsReadBackAsItWasWritten) {
  {
    auto db = NewDb();
    auto td = db.CreateTableDef("T000");
    // A field made by CreateField joins the table only with AppendField, so its settings are made
    // in between.
    auto a = td.CreateField("M014", jet::dbText, 255);
    a.SetAllowZeroLength(true);
    td.AppendField(a);
    auto b = td.CreateField("L000", jet::dbLong);
    b.SetRequired(true);
    b.SetDefaultValue("0");
    td.AppendField(b);
    td.AppendField(td.CreateField("D000", jet::dbDate));
    td.AppendField(td.CreateField("B000", jet::dbBoolean));
    // No size is given here on purpose: the field is expected to read back with 50.
    td.AppendField(td.CreateField("A000", jet::dbText));
    auto ix = td.CreateIndex("Key00");
    ix.AppendField(ix.CreateField("L000"));
    ix.SetPrimary(true);
    td.AppendIndex(ix);
    auto ix2 = td.CreateIndex("Key01");
    auto f = ix2.CreateField("M014");
    ix2.AppendField(f);
    auto g = ix2.CreateField("D000");
    // The sort direction belongs to the field inside the index, not to the table's field D000, and
    // is set before the field joins the index.
    g.SetAttributes(jet::dbDescending);
    ix2.AppendField(g);
    ix2.SetIgnoreNulls(true);
    td.AppendIndex(ix2);
    db.AppendTableDef(td);
    EXPECT_EQ(td.Fields().size(), 5u);
    // Properties come after AppendTableDef, since a table that is not yet in the database refuses
    // them with 3219.
    td.GetProperties().Append(jet::CreateProperty("Description", jet::dbText, "ファイル一覧"));
    td.GetField("M014").GetProperties().Append(jet::CreateProperty("Description", jet::dbText, "フォルダ"));
  }
  auto db = ws.OpenDatabase(dir / "a.mdb");
  // Asking for "t000" finds T000: the lookup ignores case, while Name() gives the spelling that
  // was stored.
  auto td = db.GetTableDef("t000");
  EXPECT_EQ(td.Name(), "T000");
  EXPECT_EQ(td.Attributes(), 0);
  auto fields = td.Fields();
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[0].Name(), "M014");
  EXPECT_EQ(fields[0].Type(), jet::dbText);
  EXPECT_EQ(fields[0].Size(), 255);
  EXPECT_TRUE(fields[0].AllowZeroLength());
  EXPECT_FALSE(fields[0].Required());
  EXPECT_EQ(fields[1].Type(), jet::dbLong);
  // The size was not passed for dbLong; 4 comes from the type.
  EXPECT_EQ(fields[1].Size(), 4);
  EXPECT_TRUE(fields[1].Required());
  EXPECT_EQ(fields[1].DefaultValue(), "0");
  EXPECT_FALSE(fields[1].AllowZeroLength());
  EXPECT_EQ(fields[4].Size(), 50);  // text without a size
  auto indexes = td.Indexes();
  ASSERT_EQ(indexes.size(), 2u);
  // Key00 was given SetPrimary and nothing else, so Unique and Required must follow from being
  // primary.
  EXPECT_TRUE(indexes[0].Primary());
  EXPECT_TRUE(indexes[0].Unique());
  EXPECT_TRUE(indexes[0].Required());
  EXPECT_FALSE(indexes[0].IgnoreNulls());
  EXPECT_EQ(indexes[1].Name(), "Key01");
  EXPECT_FALSE(indexes[1].Unique());
  EXPECT_TRUE(indexes[1].IgnoreNulls());
  ASSERT_EQ(indexes[1].Fields().size(), 2u);
  EXPECT_EQ(indexes[1].Fields()[1].Name(), "D000");
  EXPECT_EQ(indexes[1].Fields()[1].Attributes(), jet::dbDescending);

  EXPECT_EQ(td.GetProperties().Item("Description").value.ToText(), "ファイル一覧");
  EXPECT_EQ(td.GetProperties().Item("Description").type, jet::dbText);
  EXPECT_EQ(td.GetField("M014").GetProperties().Item("description").value.ToText(), "フォルダ");
  // A missing property has an error of its own, 3270; a missing field or table gives 3265.
  EXPECT_EQ(ErrorOf([&] { td.GetField("L000").GetProperties().Item("Description"); }), 3270);
  EXPECT_EQ(DescriptionOf([&] { td.GetField("L000").GetProperties().Item("Description"); }),
            "プロパティが見つかりません。");
  EXPECT_EQ(ErrorOf([&] { td.GetField("Nope"); }), 3265);
  EXPECT_EQ(ErrorOf([&] { db.GetTableDef("Nope"); }), 3265);

  // Built-in properties come first, then the appended ones, in their order.
  auto props = td.GetField("M014").GetProperties();
  EXPECT_EQ(props[0].name, "Name");
  EXPECT_EQ(props[props.Count() - 1].name, "Description");
  EXPECT_EQ(props.Item("Size").value.ToLong(), 255);
}

TEST_F(TableDefTest, PropertiesAppendSetAndDelete) {
  auto db = NewDb();
  MakeTable(db);
  auto td = db.GetTableDef("T");
  auto props = td.GetProperties();
  props.Append(jet::CreateProperty("Description", jet::dbText, "2008年度データ"));
  // Append does not overwrite: a second property of the same name is 3367, and changing the value
  // is the work of Set.
  EXPECT_EQ(ErrorOf([&] { props.Append(jet::CreateProperty("Description", jet::dbText, "x")); }), 3367);
  props.Set("Description", "2009年度データ");
  // The table is fetched anew here, so the value must have reached the database and not just the
  // collection held in props.
  EXPECT_EQ(db.GetTableDef("T").GetProperties().Item("Description").value.ToText(), "2009年度データ");
  // Name is one of the built-in properties, and Set refuses it with 3219.
  EXPECT_EQ(ErrorOf([&] { props.Set("Name", "X"); }), 3219);
  props.Delete("Description");
  EXPECT_FALSE(db.GetTableDef("T").GetProperties().Has("Description"));
  // A table not yet appended has no place to keep one.
  auto fresh = db.CreateTableDef("U");
  EXPECT_EQ(ErrorOf([&] { fresh.GetProperties().Append(jet::CreateProperty("Description", jet::dbText, "x")); }), 3219);
  db.GetProperties().Append(jet::CreateProperty("Title", jet::dbText, "見積"));
  EXPECT_EQ(db.GetProperties().Item("Title").value.ToText(), "見積");
}

// Refusals come at two moments: some when a field or index joins the definition, the others when
// AppendTableDef takes the whole. Each block builds definitions of its own so that one fault
// cannot hide another.
TEST_F(TableDefTest, InvalidDefinitionsAreRefused) {
  auto db = NewDb();
  MakeTable(db);
  auto table = [&](const std::string& name) { return db.CreateTableDef(name); };
  {
    // MakeTable has already made a T, so the name is taken: 3010.
    auto td = table("T");
    td.AppendField(td.CreateField("A", jet::dbText));
    EXPECT_EQ(ErrorOf([&] { db.AppendTableDef(td); }), 3010);
  }
  {
    // A table needs at least one field.
    auto td = table("Empty");
    EXPECT_EQ(ErrorOf([&] { db.AppendTableDef(td); }), 3264);
  }
  {
    // A dot in the name and the MSys prefix, which belongs to system tables, are both refused as
    // bad names with 3125.
    auto td = table("Bad.Name");
    td.AppendField(td.CreateField("A", jet::dbText));
    EXPECT_EQ(ErrorOf([&] { db.AppendTableDef(td); }), 3125);
    auto sys = table("MSysMine");
    sys.AppendField(sys.CreateField("A", jet::dbText));
    EXPECT_EQ(ErrorOf([&] { db.AppendTableDef(sys); }), 3125);
  }
  {
    auto td = table("U");
    td.AppendField(td.CreateField("A", jet::dbText));
    // Field names collide without regard to case: "a" meets the "A" already there. The next line
    // passes 99, which is not an accepted field type; creating and appending share one lambda, so
    // either call may raise the error.
    EXPECT_EQ(ErrorOf([&] { td.AppendField(td.CreateField("a", jet::dbLong)); }), 3191);
    EXPECT_EQ(ErrorOf([&] { td.AppendField(td.CreateField("B", 99)); }), 3259);
    // AppendIndex accepts an index over a field that does not exist. The fault shows only when
    // AppendTableDef sees the whole definition, so fields and indexes may be added in either
    // order.
    auto ix = td.CreateIndex("Key00");
    ix.AppendField(ix.CreateField("Missing"));
    td.AppendIndex(ix);
    EXPECT_EQ(ErrorOf([&] { db.AppendTableDef(td); }), 3409);
  }
  {
    auto td = table("V");
    td.AppendField(td.CreateField("A", jet::dbText));
    auto a = td.CreateIndex("P1"), b = td.CreateIndex("P2");
    a.SetPrimary(true);
    b.SetPrimary(true);
    a.AppendField(a.CreateField("A"));
    b.AppendField(b.CreateField("A"));
    td.AppendIndex(a);
    // P1 is already the primary index, and a table can have one: 3283.
    EXPECT_EQ(ErrorOf([&] { td.AppendIndex(b); }), 3283);
    // "p1" equals P1 without regard to case. It has no fields either, but the name is what must be
    // reported.
    auto c = td.CreateIndex("p1");
    EXPECT_EQ(ErrorOf([&] { td.AppendIndex(c); }), 3284);
  }
}

TEST_F(TableDefTest, SystemTablesAreListedWithTheirAttribute) {
  auto db = NewDb();
  MakeTable(db, "Data");
  MakeTable(db, "T100");
  int system = 0;
  std::vector<std::string> user;
  for (auto& td : db.TableDefs()) {
    if (td.Name().rfind("MSys", 0) == 0) {
      // Comparing with the full mask demands both bits; a test for non-zero would pass with one of
      // them. The cast keeps the top bit out of signed arithmetic.
      EXPECT_EQ(static_cast<unsigned long>(td.Attributes()) & 0x80000002UL, 0x80000002UL) << td.Name();
      ++system;
    } else {
      EXPECT_EQ(td.Attributes(), 0);
      user.push_back(td.Name());
    }
  }
  // A lower bound, so a further system table does not break the test.
  EXPECT_GE(system, 3);
  EXPECT_EQ(user, (std::vector<std::string>{"Data", "T100"}));
  AddRow(db, "a", 1, "T100");
  EXPECT_EQ(db.GetTableDef("T100").RecordCount(), 1);
}

// The index arrives when rows are already there, so it must be filled from them and must check
// them, besides guarding later inserts.
TEST_F(TableDefTest, IndexAddedToAnExistingTableIsBuiltAndUsed) {
  auto db = NewDb();
  MakeTable(db);
  AddRow(db, "a", 3);
  AddRow(db, "b", 1);
  AddRow(db, "c", 2);
  auto td = db.GetTableDef("T");
  auto ix = td.CreateIndex("ByN");
  ix.AppendField(ix.CreateField("N"));
  ix.SetUnique(true);
  td.AppendIndex(ix);
  auto rs = db.OpenRecordset("T");
  // No move follows SetIndex: choosing the index must itself put the recordset on the first row in
  // its order. The N values are 3, 1 and 2, so that is row "b" with 1, not "a", which was added
  // first.
  rs.SetIndex("ByN");
  EXPECT_EQ(rs.Field("K").ToText(), "b");
  // N = 1 is held by "b", so the new unique index refuses the row with 3022.
  EXPECT_EQ(ErrorOf([&] { AddRow(db, "d", 1); }), 3022);
  auto dup = db.GetTableDef("T").CreateIndex("ByK2");
  dup.AppendField(dup.CreateField("D"));
  dup.SetUnique(true);
  // Gives the three rows the same D, so a unique index over D cannot be built on them.
  db.Execute("UPDATE T SET D = 1");
  EXPECT_EQ(ErrorOf([&] {
              auto t = db.GetTableDef("T");
              t.AppendIndex(dup);
            }),
            3022);
  // The refused index leaves nothing behind: there is ByN and the one the table had before.
  EXPECT_EQ(db.GetTableDef("T").Indexes().size(), 2u);
}

TEST_F(TableDefTest, DeleteTableDefRemovesTableAndItsCatalog) {
  auto db = NewDb();
  MakeTable(db);
  db.GetTableDef("T").GetProperties().Append(jet::CreateProperty("Description", jet::dbText, "x"));
  db.DeleteTableDef("T");
  EXPECT_EQ(ErrorOf([&] { db.GetTableDef("T"); }), 3265);
  // A new table of the same name shows whether the old Description was removed too; a leftover
  // would turn up on it.
  MakeTable(db);
  EXPECT_FALSE(db.GetTableDef("T").GetProperties().Has("Description"));
  EXPECT_EQ(ErrorOf([&] { db.DeleteTableDef("MSysObjects"); }), 3219);
}

}  // namespace
}  // namespace qxd::test
