/*
 * Decides whether a standard revision still has something to bring to the installed standard
 * database. StandardRevisionNeeded takes level and year from the archive's marker and hands them
 * to DataLevelCheck, which compares the level with the installed one first and the years in the
 * table descriptions second. Database and recordset slot 0 are taken over for the check, so a
 * caller must keep nothing open there.
 */
#include "engine/data_level_check.h"

#include "db/session.h"
#include "db/snull.h"
#include "jet/jet.h"
#include "engine/detection.h"
#include "engine/engine_box.h"
#include "engine/maintenance_kind.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "sys/files.h"

namespace qxd {

namespace {

// The installed standard database carries the suite's standard data (letter A).
constexpr const char* kStandardLetter = "A";

// "2008" of a description "2008年度..." as a number; nothing when the first four
// characters are no number.
bool YearOf(const std::string& description, long& year) {
  const std::string head = Trim(Left(description, 4));
  // One sign may stand before the digits: "+200" is read as 200, while a lone "-" or an empty head
  // is refused.
  std::size_t i = (!head.empty() && (head[0] == '+' || head[0] == '-')) ? 1 : 0;
  if (i == head.size()) return false;
  for (; i < head.size(); ++i)
    if (head[i] < '0' || head[i] > '9') return false;
  year = ValInt(head);
  return true;
}

std::string Description(jet::TableDef& table) {
  try {
    return table.GetProperties().Item("Description").value.ToText();
  } catch (const RuntimeError& e) {
    // Empty text is refused by YearOf, so a table without description never counts against the
    // revision.
    if (e.Number() == jet::jerr::kPropertyNotFound) return {};
    throw;
  }
}

}  // namespace

bool DataLevelCheck(const std::string& dbPath, long level, long year, bool& failed) {
  failed = false;
  bool examining = false;
  bool needed = false;
  try {
    LdbWait(dbPath);  // its answer does not matter: the open is tried in any case
    Db().Databases[0] = Db().Workspace.OpenDatabase(dbPath, true, true, ConnectText(Dpwd(kStandardLetter)));
    jet::Recordset& data = OpenTableInSlot(0, 0, "data", "Key00");
    data.Seek("=", {"基本_標準"});
    const long installedLevel = data.NoMatch() ? 0 : static_cast<long>(Snull(0, "I000").ToLong());
    // An equal level still goes on to the years: 22 against an installed 22 examines the tables,
    // 21 against 22 answers false at once. A missing row counts as level 0.
    if (level >= installedLevel) {
      needed = true;
      examining = true;
      for (jet::TableDef& table : DatabaseAt(0).TableDefs()) {
        if (table.Attributes() & jet::dbSystemObject) continue;
        const std::string head = Left(table.Name(), 4);
        if (head == "Data" || head == "Lock") continue;
        long tableYear = 0;
        // One table is enough to refute the need: for year 2008 a description "2008年度..." ends the
        // search, one with 2007 does not.
        if (YearOf(Description(table), tableYear) && tableYear >= year) {
          needed = false;
          break;
        }
      }
      examining = false;
    }
  } catch (const RuntimeError& e) {
    EngineErrorBox(std::to_string(e.Number()) + ":" + e.Description());
    failed = true;
    needed = examining;
  }
  // Reached after a caught error too, so the slots are given back on both ways out.
  ReleaseRecordset(0);
  ReleaseDatabase(0);
  return needed;
}

bool StandardRevisionNeeded(HanCall& call, bool& failed) {
  const std::string archive = call.dataFolder + kStandardFolder + kStandardArchive;
  long level = kDefaultLevel, year = kDefaultYear;
  const ArchiveMarker marker = ReadStandardMarker(call, archive, level, year);
  const bool needed = DataLevelCheck(call.stdDbPath, level, year, failed);
  if (marker == ArchiveMarker::kUnreadable && !needed && !failed)
    throw RuntimeError(err::kDeviceIo, "書庫ファイルが壊れているか途中で切れているため読めません。(" + ResolvePath(archive) + ")");
  return needed;
}

}  // namespace qxd
