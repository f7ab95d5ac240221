/*
 * Checks how a field is read when Null has to become a usable default, chosen by the first letter
 * of the field's name. The fixture puts a small table into slot 5, with one row of Nulls and one
 * of values. A test moves the recordset with Seek and then calls Snull, which reads the current
 * row, so the Seek has to come first. Failures don't throw: they show a box, collected in
 * dialogs.boxes, and give an Empty value.
 */
#include "db/snull.h"

#include "tests/db/db_fixture.h"

namespace qxd::test {
namespace {

class SnullTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    auto db = ws.CreateDatabase(dir / "n.mdb", jet::dbLangJapanese);
    admin::CreateTable(db, {"N",
                            "",
                            {{"K", jet::dbText, 10, "", true, false, ""},
                             {"A011", jet::dbText, 10, "", false, true, ""},
                             {"E000", jet::dbText, 10, "", false, true, ""},
                             {"M000", jet::dbMemo, 0, "", false, true, ""},
                             {"I011", jet::dbInteger, 0, "", false, false, ""},
                             {"L000", jet::dbLong, 0, "", false, false, ""},
                             {"D001", jet::dbDate, 0, "", false, false, ""},
                             {"X001", jet::dbText, 10, "", false, true, ""},
                             {"x002", jet::dbText, 10, "", false, true, ""}},
                            {"K"}});
    // Only the key is given, so the other fields of this row are Null.
    admin::AddRow(db, "N", {{"K", "null"}});
    admin::AddRow(db, "N", {{"K", "set"}, {"A011", 5}, {"I011", 7}, {"D001", "2009/04/01"}, {"X001", "x"}});
    // The database must be in its slot before the table is opened, since OpenTableInSlot finds it
    // by number. Key00 is set because Seek needs an index.
    Db().Databases[5] = db;
    OpenTableInSlot(5, 5, "N", "Key00");
  }
};

TEST_F(SnullTest, NullGivesTheDefaultOfTheFirstLetter) {
  Db().Recordsets[5].Seek("=", {"null"});
  EXPECT_EQ(Snull(5, "A011"), jet::Value(""));
  EXPECT_EQ(Snull(5, "E000"), jet::Value(""));
  EXPECT_EQ(Snull(5, "M000"), jet::Value(""));
  EXPECT_EQ(Snull(5, "I011"), jet::Value(0));
  EXPECT_EQ(Snull(5, "L000"), jet::Value(0));
  // The default for D is the current day, taken from the fake clock so that the result is fixed.
  EXPECT_EQ(Snull(5, "D001"), jet::Value(FormatDay(clock.Now())));
  EXPECT_TRUE(dialogs.boxes.empty());
  // No default exists for X: a box appears, and the Empty result still reads as "" and 0, so the
  // caller can carry on.
  const jet::Value other = Snull(5, "X001");
  EXPECT_TRUE(other.IsEmpty());
  EXPECT_EQ(other.ToText(), "");
  EXPECT_EQ(other.ToLong(), 0);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].box.text, "予期しない select 文です。[qxdglob] 2 (snull) left$(txt, 1) = X");
  Snull(5, "x002");  // letters compare exactly: lower case is another letter
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[1].box.text, "予期しない select 文です。[qxdglob] 2 (snull) left$(txt, 1) = x");
}

TEST_F(SnullTest, StoredValueComesBackUnchanged) {
  Db().Recordsets[5].Seek("=", {"set"});
  EXPECT_EQ(Snull(5, "A011"), jet::Value("5"));  // a text, although it holds digits
  EXPECT_EQ(Snull(5, "I011"), jet::Value(7));
  EXPECT_EQ(Snull(5, "D001").GetKind(), jet::Value::Kind::Date);
  EXPECT_EQ(Snull(5, "D001").ToText(), "2009/04/01");
  // The letter matters for Null only. A stored value in X001 comes back without a box.
  EXPECT_EQ(Snull(5, "X001"), jet::Value("x"));
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(SnullTest, FailuresShowTheErrorBoxAndGiveEmpty) {
  Db().Recordsets[5].Seek("=", {"set"});
  struct Case {
    int slot;
    const char* field;
    std::string text;
  } cases[] = {
      {5, "Nope", "コレクションにアイテムが見つかりません。"},
      {6, "A011", "オブジェクト変数または With ブロック変数が設定されていません。"},
      {2000, "A011", "インデックスが有効範囲にありません。"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that the count of 1 below belongs to this call alone.
    dialogs.boxes.clear();
    EXPECT_TRUE(Snull(c.slot, c.field).IsEmpty());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].box.text, c.text);
    EXPECT_EQ(dialogs.boxes[0].box.title, "確認[QXD]");
    EXPECT_TRUE(dialogs.boxes[0].beeped);
  }
  // No row has this key, so the Seek leaves the recordset without a current row.
  Db().Recordsets[5].Seek("=", {"none"});
  dialogs.boxes.clear();
  EXPECT_TRUE(Snull(5, "A011").IsEmpty());
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].box.text, "カレント レコードがありません。");
}

}  // namespace
}  // namespace qxd::test
