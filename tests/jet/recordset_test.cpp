// Table recordsets: order, moves, seeks, reading and writing rows.
#include "tests/jet/jet_fixture.h"

namespace qxd::test {
namespace {

class RecordsetTest : public JetTest {
 protected:
  void SetUp() override {
    JetTest::SetUp();
    db = NewDb();
    MakeTable(db);
  }
  // Leaves rs past its last row, so callers move or set an index before reading again. On an empty
  // recordset MoveFirst raises 3021, so at least one row is needed.
  std::vector<std::string> Walk(jet::Recordset& rs, const std::string& field = "K") {
    std::vector<std::string> out;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) out.push_back(rs.Field(field).ToText());
    return out;
  }
  jet::Database db;
};

TEST_F(RecordsetTest, EmptyTableHasNoCurrentRow) {
  auto rs = db.OpenRecordset("T");
  // With no rows the position is before the first and after the last at once.
  EXPECT_TRUE(rs.Eof());
  EXPECT_TRUE(rs.Bof());
  EXPECT_EQ(rs.RecordCount(), 0);
  EXPECT_EQ(ErrorOf([&] { rs.MoveFirst(); }), 3021);
  EXPECT_EQ(ErrorOf([&] { rs.MoveLast(); }), 3021);
  EXPECT_EQ(ErrorOf([&] { rs.MoveNext(); }), 3021);
  EXPECT_EQ(ErrorOf([&] { rs.Field("K"); }), 3021);
  EXPECT_EQ(DescriptionOf([&] { rs.Field("K"); }), "カレント レコードがありません。");
  // The field name is looked up before the row: an unknown name gives 3265 even though there is no
  // current row either.
  EXPECT_EQ(ErrorOf([&] { rs.Field("Nope"); }), 3265);
  EXPECT_EQ(ErrorOf([&] { db.OpenRecordset("Nope"); }), 3078);
}

TEST_F(RecordsetTest, MovesFollowTheCurrentIndex) {
  for (const char* k : {"c", "a", "d", "b"}) AddRow(db, k, k[0]);
  auto rs = db.OpenRecordset("T");
  EXPECT_EQ(Walk(rs), (std::vector<std::string>{"c", "a", "d", "b"}));  // stored order without an index
  rs.SetIndex("Key00");
  EXPECT_EQ(rs.Index(), "Key00");
  // Setting the index also moves to its first row; the walk before had left the recordset at the
  // end.
  EXPECT_EQ(rs.Field("K").ToText(), "a");
  EXPECT_EQ(Walk(rs), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_TRUE(rs.Eof());
  EXPECT_FALSE(rs.Bof());
  // Stepping off the last row is allowed and sets Eof. Only the next step, from Eof itself,
  // raises.
  EXPECT_EQ(ErrorOf([&] { rs.MoveNext(); }), 3021);
  rs.MovePrevious();  // from the end back to the last row
  EXPECT_EQ(rs.Field("K").ToText(), "d");
  rs.MoveLast();
  EXPECT_EQ(rs.Field("K").ToText(), "d");
  rs.MovePrevious();
  EXPECT_EQ(rs.Field("K").ToText(), "c");
  rs.MoveFirst();
  // The front works the same way: one step before "a" sets Bof, a second raises, and MoveNext
  // returns to "a".
  rs.MovePrevious();
  EXPECT_TRUE(rs.Bof());
  EXPECT_EQ(ErrorOf([&] { rs.MovePrevious(); }), 3021);
  rs.MoveNext();
  EXPECT_EQ(rs.Field("K").ToText(), "a");
  EXPECT_EQ(rs.RecordCount(), 4);
  EXPECT_EQ(ErrorOf([&] { rs.SetIndex("Key99"); }), 3015);
}

TEST_F(RecordsetTest, WalkOfManyRowsKeepsOrderAcrossBatches) {
  db.BeginTrans();
  // Rows go in from the highest key down, so the stored order is the reverse of the index order
  // and a walk that ignored the index would fail at its first row.
  for (int i = 2999; i >= 0; --i) {
    char k[16];
    // The zeros make text order equal number order: "k00009" comes before "k00010", while "k9"
    // would come after "k10".
    std::snprintf(k, sizeof k, "k%05d", i);
    AddRow(db, k, i);
  }
  db.CommitTrans();
  auto rs = db.OpenRecordset("T");
  rs.SetIndex("Key00");
  // N equals the number in the key, so a row skipped, repeated or out of place breaks the count at
  // that very row. The final 3000 shows that the walk did not stop early.
  long expected = 0;
  for (; !rs.Eof(); rs.MoveNext()) ASSERT_EQ(rs.Field("N").ToLong(), expected++);
  EXPECT_EQ(expected, 3000);
  expected = 2999;
  // Backwards the count runs from 2999 to 0 and is lowered once more after the last match, hence
  // -1.
  for (rs.MoveLast(); !rs.Bof(); rs.MovePrevious()) ASSERT_EQ(rs.Field("N").ToLong(), expected--);
  EXPECT_EQ(expected, -1);
}

TEST_F(RecordsetTest, SeekFindsByComparison) {
  for (const char* k : {"b", "d", "f"}) AddRow(db, k, k[0]);
  auto rs = db.OpenRecordset("T");
  // A seek compares with the keys of the current index, so it raises until one is set.
  EXPECT_EQ(ErrorOf([&] { rs.Seek("=", {"b"}); }), 3019);
  rs.SetIndex("Key00");
  // The keys are "b", "d" and "f". "c" lies between two of them, so "=" fails there while ">="
  // goes on to "d"; the empty text sorts before them all and ">=" finds "b".
  struct Case {
    const char* op;
    const char* key;
    const char* found;  // nullptr: no match
  } cases[] = {
      {"=", "d", "d"},     {"=", "c", nullptr}, {">=", "c", "d"}, {">=", "d", "d"},    {">", "d", "f"},
      {">", "f", nullptr}, {"<", "d", "b"},     {"<=", "d", "d"}, {"<", "b", nullptr}, {">=", "", "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + c.key);
    rs.Seek(c.op, {c.key});
    EXPECT_EQ(rs.NoMatch(), c.found == nullptr);
    // A seek without a match leaves no current row, so reading a field raises instead of giving
    // the row of the seek before.
    if (c.found)
      EXPECT_EQ(rs.Field("K").ToText(), c.found);
    else
      EXPECT_EQ(ErrorOf([&] { rs.Field("K"); }), 3021);
  }
  // The walk goes on from the row found.
  rs.Seek(">=", {"c"});
  rs.MoveNext();
  EXPECT_EQ(rs.Field("K").ToText(), "f");
  EXPECT_EQ(ErrorOf([&] { rs.Seek("~", {"c"}); }), 3001);
  // Key00 has one field, so a second key value has nothing to be compared with.
  EXPECT_EQ(ErrorOf([&] { rs.Seek("=", {"a", "b"}); }), 3001);
}

TEST_F(RecordsetTest, TextComparesWithoutRegardToCase) {
  AddRow(db, "Maintenance", 1);
  AddRow(db, "b", 2);
  AddRow(db, "ｑｘ標準", 3);
  // A unique index holds one spelling only.
  EXPECT_EQ(ErrorOf([&] { AddRow(db, "MAINTENANCE", 2); }), 3022);
  // Case is ignored for full-width letters too, so this collides with the row added above.
  EXPECT_EQ(ErrorOf([&] { AddRow(db, "ＱＸ標準", 2); }), 3022);
  AddRow(db, "ｑｘ標準.lzh", 3);  // other texts stay apart
  // Differs from "Maintenance" in the last letter only. It must sort right behind it, although one
  // starts with a capital and the other does not.
  AddRow(db, "maintenancf", 4);
  auto rs = db.OpenRecordset("T");
  rs.SetIndex("Key00");
  EXPECT_EQ(Walk(rs), (std::vector<std::string>{"b", "Maintenance", "maintenancf", "ｑｘ標準", "ｑｘ標準.lzh"}));
  rs.Seek("=", {"mAINTENANCE"});
  ASSERT_FALSE(rs.NoMatch());
  EXPECT_EQ(rs.Field("K").ToText(), "Maintenance");
  // The stored "Maintenance" counts as equal to the key, so ">" has to pass over it.
  rs.Seek(">", {"MAINTENANCE"});
  EXPECT_EQ(rs.Field("K").ToText(), "maintenancf");
  rs.Seek("=", {"Ｑｘ標準"});
  ASSERT_FALSE(rs.NoMatch());
  EXPECT_EQ(rs.Field("N").ToLong(), 3);
  // Statements compare the same way.
  EXPECT_EQ(db.Execute("UPDATE T SET N = 9 WHERE K = ?", {"MAINTENANCE"}, jet::dbFailOnError), 1);
  EXPECT_EQ(db.Select("SELECT N FROM T WHERE K = 'maintenance'").rows.at(0).at(0).ToLong(), 9);
}

// The index covers four fields, compared in the order they were appended. The rows then sort as
// Download, Import, Maintenance with "B", and Maintenance with "Maintenance".
TEST_F(RecordsetTest, SeekOnSeveralFieldsAndTheLeadingOnes) {
  auto td = db.CreateTableDef("Lock");
  for (const char* n : {"A000", "A001", "A002", "A003"}) td.AppendField(td.CreateField(n, jet::dbText, 50));
  auto m = td.CreateField("M010", jet::dbMemo);
  td.AppendField(m);
  auto ix = td.CreateIndex("Key00");
  for (const char* n : {"A000", "A001", "A002", "A003"}) ix.AppendField(ix.CreateField(n));
  ix.SetPrimary(true);
  td.AppendIndex(ix);
  db.AppendTableDef(td);
  for (const char* n : {"Maintenance", "Download", "Import"})
    db.Execute("INSERT INTO Lock (A000, A001, A002, A003) VALUES (?, ?, ?, ?)", {n, n, n, n});
  db.Execute("INSERT INTO Lock (A000, A001, A002, A003) VALUES ('Maintenance', 'B', 'B', 'B')");
  auto rs = db.OpenRecordset("Lock");
  rs.SetIndex("Key00");
  rs.Seek("=", {"Maintenance", "Maintenance", "Maintenance", "Maintenance"});
  ASSERT_FALSE(rs.NoMatch());
  EXPECT_TRUE(rs.Field("M010").IsNull());
  // All four values take part: a difference in the last one alone is enough for no match.
  rs.Seek("=", {"Maintenance", "Maintenance", "Maintenance", "X"});
  EXPECT_TRUE(rs.NoMatch());
  // With one value only the leading field is compared. Two rows match, and the seek stops at the
  // first in index order, the one with "B" in A001.
  rs.Seek("=", {"Maintenance"});
  ASSERT_FALSE(rs.NoMatch());
  EXPECT_EQ(rs.Field("A001").ToText(), "B");
  // For ">" too only the given field counts: the Import row equals the key and is passed over,
  // whatever its other fields hold.
  rs.Seek(">", {"Import"});
  EXPECT_EQ(rs.Field("A000").ToText(), "Maintenance");
  EXPECT_EQ(rs.Field("A001").ToText(), "B");
}

TEST_F(RecordsetTest, EditAddNewAndDelete) {
  AddRow(db, "a", 1);
  AddRow(db, "c", 3);
  auto rs = db.OpenRecordset("T");
  rs.SetIndex("Key00");
  // Fields can be set only between Edit or AddNew and Update; Update itself needs one of them as
  // well.
  EXPECT_EQ(ErrorOf([&] { rs.SetField("N", 5); }), 3020);
  EXPECT_EQ(ErrorOf([&] { rs.Update(); }), 3020);
  rs.Edit();
  EXPECT_EQ(rs.EditMode(), jet::dbEditInProgress);
  rs.SetField("N", 10);
  // While the edit is open, Field gives the new value before it is saved.
  EXPECT_EQ(rs.Field("N").ToLong(), 10);
  rs.Update();
  EXPECT_EQ(rs.Field("N").ToLong(), 10);
  EXPECT_EQ(db.Select("SELECT N FROM T WHERE K = 'a'").rows[0][0].ToLong(), 10);

  // A new row: the current row stays where it was.
  rs.AddNew();
  EXPECT_EQ(rs.EditMode(), jet::dbEditAdd);
  rs.SetField("K", "b");
  rs.SetField("N", 2);
  rs.Update();
  EXPECT_EQ(rs.Field("K").ToText(), "a");
  // The new row is met at its place in the index, though it was added after the recordset was
  // opened.
  rs.MoveNext();
  EXPECT_EQ(rs.Field("K").ToText(), "b");

  rs.AddNew();
  rs.SetField("K", "a");
  // "a" is taken. CancelUpdate then drops the refused new row, and the Edit below works on the
  // current row, still "b".
  EXPECT_EQ(ErrorOf([&] { rs.Update(); }), 3022);
  rs.CancelUpdate();

  // Moving away drops an edit that was not saved.
  rs.Edit();
  rs.SetField("N", 99);
  rs.MoveNext();
  EXPECT_EQ(rs.Field("K").ToText(), "c");
  EXPECT_EQ(db.Select("SELECT count(*) FROM T WHERE N = 99").rows[0][0].ToLong(), 0);

  rs.MovePrevious();
  rs.Delete();
  // The deleted row remains the position: reading it raises 3167, not 3021, and MoveNext goes on
  // from where it was.
  EXPECT_EQ(ErrorOf([&] { rs.Field("K"); }), 3167);
  rs.MoveNext();
  EXPECT_EQ(rs.Field("K").ToText(), "c");
  EXPECT_EQ(Walk(rs), (std::vector<std::string>{"a", "c"}));
}

TEST_F(RecordsetTest, ChangesMadeMeanwhileAreSeen) {
  for (const char* k : {"a", "b", "c", "d"}) AddRow(db, k, 0);
  auto rs = db.OpenRecordset("T");
  rs.SetIndex("Key00");
  rs.MoveNext();  // on "b", with the rows ahead already read
  db.Execute("UPDATE T SET N = 7 WHERE K = 'b'");
  db.Execute("DELETE FROM T WHERE K = 'c'");
  // The current row shows the update made by a statement after the move to it.
  EXPECT_EQ(rs.Field("N").ToLong(), 7);
  rs.MoveNext();
  // "c" may have been read ahead before it was deleted, yet the walk must not deliver it.
  EXPECT_EQ(rs.Field("K").ToText(), "d");
  // Through another connection (another program) too, once the walk reads on.
  auto other = ws.OpenDatabase(dir / "a.mdb");
  AddRow(other, "e", 5);
  rs.MoveNext();
  EXPECT_EQ(rs.Field("K").ToText(), "e");
  // A row whose key changes moves with it.
  rs.MoveFirst();
  rs.Edit();
  // The position follows the row to its new place behind "e", so the next move reaches the end.
  // Had it stayed at the old place of "a", the move would give "b".
  rs.SetField("K", "z");
  rs.Update();
  rs.MoveNext();
  EXPECT_TRUE(rs.Eof());
}

TEST_F(RecordsetTest, ValuesAreConvertedToTheFieldType) {
  auto rs = db.OpenRecordset("T");
  rs.AddNew();
  rs.SetField("K", 12);
  rs.SetField("N", "42");
  rs.SetField("D", "2009/04/01 3:00:05");
  rs.Update();
  // Saving a new row does not make it current, and the table was empty when rs was opened.
  rs.MoveFirst();
  EXPECT_EQ(rs.Field("K").GetKind(), jet::Value::Kind::Text);
  EXPECT_EQ(rs.Field("K").ToText(), "12");
  EXPECT_EQ(rs.Field("N").GetKind(), jet::Value::Kind::Integer);
  EXPECT_EQ(rs.Field("N").ToLong(), 42);
  EXPECT_EQ(rs.Field("D").GetKind(), jet::Value::Kind::Date);
  EXPECT_EQ(rs.Field("D").ToText(), "2009/04/01 3:00:05");
  EXPECT_TRUE(rs.Field("M").IsNull());
  rs.Edit();
  // Conversion happens in SetField, not in Update. A refused value leaves the edit open, so
  // another one can be set and saved below.
  EXPECT_EQ(ErrorOf([&] { rs.SetField("N", "abc"); }), 3421);
  EXPECT_EQ(ErrorOf([&] { rs.SetField("D", "not a date"); }), 3421);
  // 3e10 is a number, but beyond the largest dbLong, 2147483647, so the error is that of range and
  // not of type.
  EXPECT_EQ(ErrorOf([&] { rs.SetField("N", 3e10); }), 3349);
  rs.SetField("N", 2.5);
  rs.Update();
  EXPECT_EQ(rs.Field("N").ToLong(), 2);  // halves go to the even number
}

TEST_F(RecordsetTest, FieldRulesAreKept) {
  auto td = db.CreateTableDef("R");
  auto a = td.CreateField("A", jet::dbText, 5);
  a.SetRequired(true);
  td.AppendField(a);
  td.AppendField(td.CreateField("Z", jet::dbText, 10));  // no zero-length texts
  auto d = td.CreateField("I", jet::dbInteger);
  d.SetDefaultValue("7");
  td.AppendField(d);
  auto s = td.CreateField("S", jet::dbText, 10);
  // The default is written as an expression, so a text needs quotes of its own; they are not part
  // of the value.
  s.SetDefaultValue("\"既定\"");
  s.SetAllowZeroLength(true);
  td.AppendField(s);
  db.AppendTableDef(td);
  auto rs = db.OpenRecordset("R");
  rs.AddNew();
  // Defaults are in the new row as soon as AddNew returns, before anything is saved.
  EXPECT_EQ(rs.Field("I").ToLong(), 7);
  EXPECT_EQ(rs.Field("S").ToText(), "既定");
  // Required, length and zero-length rules are checked by Update, not SetField. A refused Update
  // keeps the new row open, so the test mends one field after another and tries again.
  EXPECT_EQ(ErrorOf([&] { rs.Update(); }), 3314);
  EXPECT_EQ(DescriptionOf([&] { rs.Update(); }).find("'A'") != std::string::npos, true);
  rs.SetField("A", "123456");
  EXPECT_EQ(ErrorOf([&] { rs.Update(); }), 3163);
  // Length counts characters, not bytes: these five take 15 bytes in UTF-8.
  rs.SetField("A", "あいうえお");  // five characters fit five
  rs.SetField("Z", "");
  EXPECT_EQ(ErrorOf([&] { rs.Update(); }), 3315);
  rs.SetField("Z", "z");
  rs.Update();
  // The same rules hold for statements.
  EXPECT_EQ(ErrorOf([&] { db.Execute("INSERT INTO R (A) VALUES (NULL)", {}, jet::dbFailOnError); }), 3314);
  EXPECT_EQ(ErrorOf([&] { db.Execute("INSERT INTO R (A, Z) VALUES ('x', '')", {}, jet::dbFailOnError); }), 3315);
  EXPECT_EQ(ErrorOf([&] { db.Execute("INSERT INTO R (A) VALUES ('toolong')", {}, jet::dbFailOnError); }), 3163);
  // dbInteger has 16 bits and ends at 32767, so 40000 is out of range.
  EXPECT_EQ(ErrorOf([&] { db.Execute("INSERT INTO R (A, I) VALUES ('x', 40000)", {}, jet::dbFailOnError); }), 3349);
  EXPECT_EQ(ErrorOf([&] { db.Execute("INSERT INTO R (A, I) VALUES ('x', 'abc')", {}, jet::dbFailOnError); }), 3421);
  // Z is left out here, and the row is accepted: a Null is allowed where zero-length text is not.
  db.Execute("INSERT INTO R (A) VALUES ('x')", {}, jet::dbFailOnError);
  EXPECT_EQ(db.Select("SELECT I, S FROM R WHERE A = 'x'").rows[0][1].ToText(), "既定");
}

TEST_F(RecordsetTest, NullKeysAndDescendingOrder) {
  auto td = db.CreateTableDef("Q");
  td.AppendField(td.CreateField("A", jet::dbText, 10));
  td.AppendField(td.CreateField("B", jet::dbLong));
  auto ix = td.CreateIndex("Mixed");
  ix.AppendField(ix.CreateField("A"));
  auto b = ix.CreateField("B");
  // Only B runs downwards; A keeps its ascending order.
  b.SetAttributes(jet::dbDescending);
  ix.AppendField(b);
  td.AppendIndex(ix);
  auto nn = td.CreateIndex("NoNulls");
  nn.AppendField(nn.CreateField("A"));
  nn.SetIgnoreNulls(true);
  td.AppendIndex(nn);
  db.AppendTableDef(td);
  const std::vector<std::pair<jet::Value, jet::Value>> rows = {
      {"x", 1}, {"x", 3}, {jet::Value::Null(), 5}, {"y", jet::Value::Null()}, {"x", 2}, {"y", 9}};
  for (const auto& [a, bv] : rows) db.Execute("INSERT INTO Q (A, B) VALUES (?, ?)", {a, bv});
  auto rs = db.OpenRecordset("Q");
  rs.SetIndex("Mixed");
  std::vector<std::string> order;
  for (; !rs.Eof(); rs.MoveNext())
    order.push_back((rs.Field("A").IsNull() ? "-" : rs.Field("A").ToText()) + rs.Field("B").ToText());
  // Null sorts lowest. In ascending A it comes first, as "-5"; in descending B it comes last, so
  // "y" with no number follows "y9".
  EXPECT_EQ(order, (std::vector<std::string>{"-5", "x3", "x2", "x1", "y9", "y"}));
  std::vector<std::string> back;
  for (rs.MoveLast(); !rs.Bof(); rs.MovePrevious())
    back.push_back((rs.Field("A").IsNull() ? "-" : rs.Field("A").ToText()) + rs.Field("B").ToText());
  EXPECT_EQ(back, (std::vector<std::string>{"y", "y9", "x1", "x2", "x3", "-5"}));
  rs.Seek("=", {"x"});
  // Three rows have "x"; the first in index order is the one with the largest B.
  EXPECT_EQ(rs.Field("B").ToLong(), 3);
  rs.SetIndex("NoNulls");
  EXPECT_EQ(Walk(rs, "B").size(), 5u);  // the row without A is not in this index
  // RecordCount counts the rows of the table, not the entries of the index: 6 against the 5 just
  // walked.
  EXPECT_EQ(rs.RecordCount(), 6);

  // The walk in one read gives the rows of the walk by moves, with bookmarks
  // that make each the current row again.
  for (const char* index : {"Mixed", "NoNulls"}) {
    rs.SetIndex(index);
    std::vector<std::string> moved, read;
    for (; !rs.Eof(); rs.MoveNext()) moved.push_back(rs.Field("A").ToText() + rs.Field("B").ToText());
    std::vector<long long> bookmarks;
    // The values arrive in the order the fields were asked for, not the order in the table, so
    // v[1] is A.
    rs.ReadAll({"B", "A"}, [&](const std::vector<jet::Value>& v, long long bookmark) {
      read.push_back(v[1].ToText() + v[0].ToText());
      bookmarks.push_back(bookmark);
    });
    EXPECT_EQ(read, moved) << index;
    EXPECT_TRUE(rs.Eof());  // the position stays
    // Entry 1 is the second row of each index, which leaves a third row for the move that follows.
    rs.SetBookmark(bookmarks[1]);
    EXPECT_EQ(rs.Field("A").ToText() + rs.Field("B").ToText(), moved[1]);
    EXPECT_EQ(rs.Bookmark(), bookmarks[1]);
    rs.MoveNext();  // on in index order from there
    EXPECT_EQ(rs.Field("A").ToText() + rs.Field("B").ToText(), moved[2]);
  }
  EXPECT_EQ(ErrorOf([&] { rs.ReadAll({"Nope"}, [](const std::vector<jet::Value>&, long long) {}); }), 3265);
  // The rows so far were added by statements; nothing was saved through rs itself, so it has no
  // last change to point to.
  EXPECT_EQ(ErrorOf([&] { rs.LastModified(); }), 3021);
  rs.AddNew();
  rs.SetField("A", "z");
  rs.Update();
  // After AddNew the current row is not the saved one, so this bookmark is the way to reach it.
  const long long added = rs.LastModified();
  rs.SetBookmark(added);
  EXPECT_EQ(rs.Field("A").ToText(), "z");
  rs.Delete();
  // A bookmark outlives its row, but going to it then raises the error of a deleted record.
  EXPECT_EQ(ErrorOf([&] { rs.SetBookmark(added); }), 3167);
}

}  // namespace
}  // namespace qxd::test
