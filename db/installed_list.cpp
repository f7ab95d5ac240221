#include "db/installed_list.h"

#include "db/session.h"
#include "db/snull.h"
#include "platform/text.h"
#include "sys/files.h"

namespace qxd {

namespace {

// The structure of one table of Databases(1) made again in Databases(2).
void CopyTable(const std::string& name) {
  jet::Database& source = DatabaseAt(1);
  jet::Database& target = DatabaseAt(2);
  jet::TableDef from = source.GetTableDef(name);
  jet::TableDef to = target.CreateTableDef(name);

  for (const jet::Index& sourceIndex : from.Indexes()) {
    jet::Index index = to.CreateIndex(sourceIndex.Name());
    for (const jet::Field& f : sourceIndex.Fields()) index.AppendField(index.CreateField(f.Name()));
    index.SetPrimary(sourceIndex.Primary());
    index.SetRequired(sourceIndex.Required());
    index.SetUnique(sourceIndex.Unique());
    index.SetIgnoreNulls(sourceIndex.IgnoreNulls());
    to.AppendIndex(index);
  }
  for (const jet::Field& f : from.Fields()) {
    jet::Field field = to.CreateField(f.Name(), f.Type(), f.Size());
    if (f.Type() == jet::dbText || f.Type() == jet::dbMemo) field.SetAllowZeroLength(f.AllowZeroLength());
    field.SetRequired(f.Required());
    field.SetDefaultValue(f.DefaultValue());
    to.AppendField(field);
  }
  target.AppendTableDef(to);

  for (const jet::Field& f : from.Fields()) {
    for (const jet::Property& p : f.GetProperties()) {
      if (p.name != "Description") continue;
      to.GetField(f.Name()).GetProperties().Append(jet::CreateProperty("Description", jet::dbText, p.value));
      break;
    }
  }
  const jet::Value description = from.GetProperties().Item("Description").value;  // 3270 when it has none
  to.GetProperties().Append(jet::CreateProperty("Description", jet::dbText, description));
}

}  // namespace

void RestrictListRights(jet::Database& db) {
  for (const jet::Container& container : db.Containers()) {
    if (container.Name() == "Databases") continue;
    for (jet::Document doc : container.Documents()) {
      if (container.Name() == "Tables" && Left(doc.Name(), 4) == "MSys") continue;
      doc.SetPermissions(jet::kUsersGroup, jet::dbSecNoAccess);
      doc.SetPermissions(jet::kAdminsGroup, jet::dbSecFullAccess);
      doc.SetOwner(jet::kAdminsGroup);
      doc.SetPermissions(jet::kAdminUser, jet::dbSecNoAccess);
      doc.SetPermissions(kWorkgroupUser, jet::dbSecNoAccess);
    }
  }
}

void InstalledListCreate(const std::string& listPath, const std::string& newPath) {
  auto& s = Db();
  const std::string password = Dpwd("W");
  LdbWait(listPath);
  s.Databases[1] = s.Workspace.OpenDatabase(listPath, true, true, ConnectText(password));

  OpenTableInSlot(1, 1, "Data", "Key00");
  jet::Value level = 0;
  if (MoveFirstByNo(1) == 0) level = Snull(1, "I000");
  ReleaseRecordset(1);

  s.Databases[2] =
      s.Workspace.CreateDatabase(newPath, std::string(jet::dbLangJapanese) + ";PWD=" + password, jet::dbVersion40);
  CopyTable("Data");
  CopyTable("Lock");

  jet::Recordset& data = OpenTableInSlot(2, 2, "data", "");
  data.AddNew();
  data.SetField("A000", "download");
  data.SetField("A001", "");
  data.SetField("I000", level);
  data.SetField("M000", "");
  data.Update();
  ReleaseRecordset(2);

  CopyTable("T000");
  CopyTable("T001");
  RestrictListRights(DatabaseAt(2));

  ReleaseDatabase(2);
  ReleaseDatabase(1);
}

}  // namespace qxd
