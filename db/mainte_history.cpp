#include "db/mainte_history.h"

#include "db/session.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace qxd {

namespace {

// Folders compare with "/" whichever separator the list was written with.
std::string Lowered(jet::Recordset& rs, const std::string& field) {
  const std::string text = rs.Field(field).ToText();
  return LCase(field == "M014" ? SlashPath(text) : text);
}

void StampEvent(const std::string& name, VbDate when) {
  jet::Recordset& events = OpenTableInSlot(92, 92, "T001", "Key00");
  bool found = false;
  for (; !events.Eof(); events.MoveNext())
    if (events.Field("A000").ToText() == name) {
      found = true;
      break;
    }
  const std::string text = FormatGeneral(when);
  if (found) {
    events.Edit();
  } else {
    events.AddNew();
    events.SetField("A000", name);
  }
  events.SetField("D000", text);
  events.Update();
  ReleaseRecordset(92);
}

}  // namespace

VbDate& MainteListStartTime() {
  static VbDate start = 0;
  return start;
}

VbDate& MainteEndTime() {
  static VbDate end = 0;
  return end;
}

void MainteHistoryPut(const std::string& folderGiven, const std::string& file) {
  const std::string folder = LCase(SlashPath(folderGiven));
  jet::Recordset& source = OpenTableInSlot(91, 91, "T000", "Key00");
  for (; !source.Eof(); source.MoveNext()) {
    if (Lowered(source, "M014") != folder || Lowered(source, "M013") != file) continue;
    const std::string sourceFolder = Lowered(source, "M014"), sourceFile = Lowered(source, "M013");

    jet::Recordset& installed = OpenTableInSlot(92, 92, "T000", "Key00");
    bool found = false;
    for (; !installed.Eof(); installed.MoveNext())
      if (Lowered(installed, "M014") == sourceFolder && Lowered(installed, "M013") == sourceFile) {
        found = true;
        break;
      }
    if (found) {
      installed.Edit();
      for (const char* f : {"D000", "D001", "L001", "L002"}) installed.SetField(f, source.Field(f));
      installed.SetField("D002", jet::Value::Date(TheClock().Now()));
      installed.Update();
    } else {
      long long sequence = 1;
      if (installed.RecordCount() > 0) {
        installed.MoveLast();
        sequence = installed.Field("L000").ToLong() + 1;
      }
      installed.AddNew();
      for (const std::string& f : source.FieldNames()) installed.SetField(f, source.Field(f));
      installed.SetField("L000", sequence);
      installed.SetField("D002", jet::Value::Date(TheClock().Now()));
      installed.Update();
    }
    ReleaseRecordset(92);
  }
  ReleaseRecordset(91);

  MainteEndTime() = TheClock().Now();
  StampEvent("メンテナンス開始", MainteListStartTime());
  StampEvent("メンテナンス終了", MainteEndTime());
}

}  // namespace qxd
