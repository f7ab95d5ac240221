#include "db/mainte_history.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <functional>
#include <utility>
#include <vector>

#include "db/session.h"
#include "jet/detail.h"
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
std::string LoweredFolder(const jet::Value& v) { return LCase(SlashPath(v.ToText())); }

// A folder and a file name as one hash (the length first: any character may be in either).
std::size_t HashOf(const std::string& folder, const std::string& file) {
  return std::hash<std::string>{}(std::to_string(folder.size()) + ':' + folder + file);
}

struct Place {
  std::size_t hash;
  long long bookmark;
  bool operator<(const Place& o) const { return hash < o.hash; }
};

// The rows of each folder and file in both lists, by the hash of their names
// and bookmark, read once and kept while neither database changes other than
// through these calls: a program recording a whole kind calls once per file,
// and a walk of both lists for each call grows with the square of the list.
// A row found by its hash is read and its names compared before it counts.
struct Rows {
  std::weak_ptr<jet::detail::DatabaseImpl> list, installed;
  std::pair<std::uint64_t, long long> listMark, installedMark;
  std::vector<Place> source;    // by hash; the rows of one hash in index order
  std::vector<Place> recorded;  // the same for the installed list
  std::vector<Place> added;     // installed rows added since it was read
};

Rows& Kept() {
  static Rows rows;
  return rows;
}

std::vector<Place> PlacesOf(int slot) {
  std::vector<Place> places;
  jet::Recordset& rs = OpenTableInSlot(slot, slot, "T000", "Key00");
  rs.ReadAll({"M014", "M013"}, [&](const std::vector<jet::Value>& v, long long bookmark) {
    places.push_back({HashOf(LoweredFolder(v[0]), LCase(v[1].ToText())), bookmark});
  });
  ReleaseRecordset(slot);
  std::stable_sort(places.begin(), places.end());
  places.shrink_to_fit();
  return places;
}

bool Same(const std::weak_ptr<jet::detail::DatabaseImpl>& kept, const jet::Database& db) {
  return !kept.expired() && kept.lock() == db.Impl();
}

// The rows of both lists, read again when either database is another or changed.
Rows& Current() {
  Rows& k = Kept();
  jet::Database& list = DatabaseAt(91);
  jet::Database& installed = DatabaseAt(92);
  if (!Same(k.list, list) || k.listMark != list.ChangeMark()) {
    k.source = PlacesOf(91);
    k.list = list.Impl();
    k.listMark = list.ChangeMark();
  }
  if (!Same(k.installed, installed) || k.installedMark != installed.ChangeMark()) {
    k.recorded = PlacesOf(92);
    k.added.clear();
    k.installed = installed.Impl();
    k.installedMark = installed.ChangeMark();
  }
  return k;
}

// After a change made here what is kept is what the database holds, unless
// another writer committed meanwhile (only its commits move the second part).
void Changed(Rows& k) {
  const auto now = DatabaseAt(92).ChangeMark();
  k.installedMark = now.second == k.installedMark.second ? now : std::pair<std::uint64_t, long long>{};
}

// The bookmarks of the rows of a hash, in index order.
std::vector<long long> Candidates(const std::vector<Place>& places, std::size_t hash) {
  std::vector<long long> out;
  for (auto it = std::lower_bound(places.begin(), places.end(), Place{hash, 0}); it != places.end() && it->hash == hash;
       ++it)
    out.push_back(it->bookmark);
  return out;
}

// Whether the current row is of folder and file.
bool Names(jet::Recordset& rs, const std::string& folder, const std::string& file) {
  return Lowered(rs, "M014") == folder && Lowered(rs, "M013") == file;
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

namespace {

void Put(const std::string& folderGiven, const std::string& file) {
  const std::string folder = LCase(SlashPath(folderGiven));
  const std::size_t hash = HashOf(folder, file);
  for (const long long bookmark : Candidates(Current().source, hash)) {
    Rows& k = Current();
    jet::Recordset& source = OpenTableInSlot(91, 91, "T000", "Key00");
    source.SetBookmark(bookmark);
    if (!Names(source, folder, file)) continue;
    jet::Recordset& installed = OpenTableInSlot(92, 92, "T000", "Key00");
    bool found = false;
    std::vector<long long> recorded = Candidates(k.recorded, hash);
    for (const Place& p : k.added)
      if (p.hash == hash) recorded.push_back(p.bookmark);
    for (const long long at : recorded) {
      installed.SetBookmark(at);
      if ((found = Names(installed, folder, file))) break;
    }
    if (found) {
      installed.Edit();
      for (const char* f : {"D000", "D001", "L001", "L002"}) installed.SetField(f, source.Field(f));
      installed.SetField("D002", jet::Value::Date(TheClock().Now()));
      installed.Update();
    } else {
      long long sequence = 1;
      installed.SetIndex("Key00");
      if (!installed.Eof()) {
        installed.MoveLast();
        sequence = installed.Field("L000").ToLong() + 1;
      }
      installed.AddNew();
      for (const std::string& f : source.FieldNames()) installed.SetField(f, source.Field(f));
      installed.SetField("L000", sequence);
      installed.SetField("D002", jet::Value::Date(TheClock().Now()));
      installed.Update();
      k.added.push_back({hash, installed.LastModified()});
    }
    Changed(k);
    ReleaseRecordset(92);
  }
  ReleaseRecordset(91);

  MainteEndTime() = TheClock().Now();
  StampEvent("メンテナンス開始", MainteListStartTime());
  StampEvent("メンテナンス終了", MainteEndTime());
}

}  // namespace

// The rows and stamps of one call are one transaction (one write to disk
// instead of one per row); what was saved before an error is kept all the same.
void MainteHistoryPut(const std::string& folderGiven, const std::string& file) {
  jet::Database& installed = DatabaseAt(92);
  installed.BeginTrans();
  try {
    Put(folderGiven, file);
  } catch (...) {
    try {
      installed.CommitTrans();
    } catch (const std::exception&) {
      // The error of the call is the one to report.
    }
    throw;
  }
  installed.CommitTrans();
  Changed(Kept());
}

}  // namespace qxd
