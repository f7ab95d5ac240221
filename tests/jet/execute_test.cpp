// Statements with parameters, the fail-on-error option and transactions.
#include "tests/jet/jet_fixture.h"

namespace qxd::test {
namespace {

// Every test starts from the rows "a" with N 1 and "b" with N 2. M and D stay Null, because AddRow
// fills only K and N.
class ExecuteTest : public JetTest {
 protected:
  // The base SetUp has to run first: NewDb creates the file through ws, which is set there.
  void SetUp() override {
    JetTest::SetUp();
    db = NewDb();
    MakeTable(db);
    AddRow(db, "a", 1);
    AddRow(db, "b", 2);
  }
  jet::Database db;
};

TEST_F(ExecuteTest, ParametersAreBoundNotPasted) {
  const std::string tricky = "O'Neil\"; DELETE FROM T; --";
  // The text holds both kinds of quote and a second statement. Pasted into the SQL it would end
  // the literal early; bound, it is stored as it stands.
  EXPECT_EQ(db.Execute("UPDATE T SET M = ? WHERE K = ?", {tricky, "a"}, jet::dbFailOnError), 1);
  EXPECT_EQ(db.RecordsAffected(), 1);
  EXPECT_EQ(db.Select("SELECT M FROM T WHERE K = ?", {"a"}).rows[0][0].ToText(), tricky);
  // As a key the same text matches no row, which counts as 0 rows and is no error.
  EXPECT_EQ(db.Execute("UPDATE T SET N = N + 1 WHERE K = ?", {tricky}), 0);
  EXPECT_EQ(db.Select("SELECT count(*) FROM T").rows[0][0].ToLong(), 2);
  // Only "a" got a memo above, so the count is 1 and not 2.
  EXPECT_EQ(db.Execute("UPDATE T SET M = Null WHERE M IS NOT NULL", {}, jet::dbFailOnError), 1);
}

TEST_F(ExecuteTest, FailOnErrorDecidesWhetherARowFailureRaises) {
  // K is the primary key: "a" may keep its value, but giving it to "b" as well makes a duplicate.
  EXPECT_EQ(ErrorOf([&] { db.Execute("UPDATE T SET K = 'a'", {}, jet::dbFailOnError); }), 3022);
  // Without the option the same failure is silent, and RecordsAffected is what tells the caller
  // that no row was changed.
  EXPECT_EQ(ErrorOf([&] { db.Execute("UPDATE T SET K = 'a'"); }), 0);
  EXPECT_EQ(db.RecordsAffected(), 0);
  EXPECT_EQ(db.Select("SELECT count(*) FROM T WHERE K = 'b'").rows[0][0].ToLong(), 1);  // nothing changed
}

TEST_F(ExecuteTest, StatementErrorsAreTheEngineErrors) {
  struct Case {
    std::string sql;
    std::vector<jet::Value> params;
    long number;
  } cases[] = {
      {"UPDATE Nope SET N = 1", {}, 3078},
      {"UPDATE T SET Nope = 1", {}, 3061},
      {"UPDATE T SET N = ? WHERE K = ?", {1}, 3061},
      {"UPDATE T SET N = ?", {1, 2}, 3001},
      {"UPDATE T SET", {}, 3144},
      {"INSERT INTO T VALUES", {}, 3134},
      {"SELECT * FROM T", {}, 3065},
      {"UPDATE T SET N = 1; DELETE FROM T", {}, 3129},
      {"CREATE TABLE X (A)", {}, 3219},
      {"DROP TABLE T", {}, 3219},
      {"PRAGMA journal_mode = OFF", {}, 3219},
      {"ATTACH DATABASE 'x' AS y", {}, 3219},
      {"UPDATE MSysObjects SET Owner = 'me'", {}, 3027},
      {"DELETE FROM MSysACEs", {}, 3027},
      {"BEGIN", {}, 3219},
  };
  // Too few parameters give the number of an unknown field, 3061, while one too many gives 3001.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(ErrorOf([&] { db.Execute(c.sql, c.params, jet::dbFailOnError); }), c.number);
  }
  EXPECT_EQ(DescriptionOf([&] { db.Execute("UPDATE Nope SET N = 1"); }),
            "入力テーブルまたはクエリ 'Nope' "
            "が見つかりませんでした。テーブルまたはクエリが存在するかどうか、名前のつづりが正しいかどうかを確認してくだ"
            "さい。");
  EXPECT_EQ(ErrorOf([&] { db.Select("SELECT * FROM MSysJet"); }), 3112);
  EXPECT_EQ(ErrorOf([&] { db.Select("UPDATE T SET N = 1"); }), 3219);
  EXPECT_EQ(db.Select("SELECT count(*) FROM MSysObjects WHERE Name = 'T'").rows[0][0].ToLong(), 1);
}

TEST_F(ExecuteTest, TransactionsKeepOrUndoTogether) {
  db.BeginTrans();
  db.Execute("UPDATE T SET N = 10");
  AddRow(db, "c", 3);
  db.Rollback();
  // The sum is 1 + 2 again; had the update and the new row stayed, it would be 10 + 10 + 3 = 23.
  EXPECT_EQ(db.Select("SELECT sum(N), count(*) FROM T").rows[0][0].ToLong(), 3);
  db.BeginTrans();
  // The inner commit does not make the row permanent: the rollback of the outer transaction still
  // removes it.
  db.BeginTrans();
  AddRow(db, "c", 3);
  db.CommitTrans();
  db.Rollback();
  EXPECT_EQ(db.Select("SELECT count(*) FROM T").rows[0][0].ToLong(), 2);
  // Both levels are closed by now, so there is nothing left to commit.
  EXPECT_EQ(ErrorOf([&] { db.CommitTrans(); }), 3034);
  // A table made inside a transaction that is undone is gone.
  db.BeginTrans();
  MakeTable(db, "U");
  db.Rollback();
  EXPECT_EQ(ErrorOf([&] { db.OpenRecordset("U"); }), 3078);
}

}  // namespace
}  // namespace qxd::test
