/*
 * Builds a sample maintenance data folder in two stages: a plan held in memory, then the writing
 * of it. Plan turns the spec into a folder, name and bytes for each file, and WriteSampleCd
 * resolves the per-file options to positions in that plan, so a bad option throws before the
 * folder is touched. The files are written next, some cut short, renamed or left out on request,
 * while the CdFile records keep the listed values. WriteList comes last and turns those records
 * into rows of the list database.
 */
#include "suite/qxsample/sample_cd.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "jet/jet.h"
#include "log/text_file.h"
#include "platform/text.h"
#include "suite/lzhwrite/lzh_writer.h"
#include "suite/qxdb/builders.h"

namespace qxd::sample {

namespace fs = std::filesystem;

VbDate SampleDate() {
  return MakeDate({2009, 4, 1});
}

std::string ListFolderText(const std::string& folder) {
  return ReplaceAll(folder, "/", "\\");
}

unsigned KindOfListFolder(const std::string& listFolder) {
  // Slashes and case are levelled first, so "UpDate/" and "update\" both give kSystem. The
  // prefixes end in the separator, so a folder such as "地区2\" matches none and yields 0.
  const std::string f = LCase(ReplaceAll(listFolder, "/", "\\"));
  auto starts = [&](const std::string& prefix) { return f.rfind(prefix, 0) == 0; };
  if (starts("qx\\標準\\") || starts("追加\\")) return kStandard;
  if (starts("基礎単価\\")) return kUnitPrice;
  if (starts("差分\\")) return kDifferential;
  if (starts("qx\\update\\") || starts("update\\")) return kSystem;
  if (starts("地区\\")) return kRegion;
  return 0;
}

namespace {

struct Planned {
  std::string folder, name, bytes;
  unsigned kind = 0;
  bool listed = true;
};

std::string TwoDigits(long n) {
  return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

std::string FourDigits(long n) {
  const std::string d = std::to_string(n);
  return std::string(d.size() < 4 ? 4 - d.size() : 0, '0') + d;
}

// A name the options give becomes one component of a path inside the data folder.
void CheckName(const std::string& what, const std::string& name) {
  // The cast keeps the bytes of multibyte characters, negative where char is signed, from counting
  // as control characters. The UTF-8 test comes before the CP932 one, so IsCp932Representable only
  // sees valid text.
  const bool bad = name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
                   std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }) ||
                   !IsValidUtf8(name) || !IsCp932Representable(name);
  if (bad) throw std::invalid_argument(what + " \"" + name + "\" is no file name");
}

std::string ReadWhole(const std::string& path) {
  const auto bytes = ReadFileBytes(path);
  if (!bytes) throw std::runtime_error(path + " を読み込めませんでした。");
  return *bytes;
}

// Order matters: the position in the returned vector identifies a file in WriteSampleCd and sets
// its row number in the list. Nothing is written here, but systemProgram and the unlha files are
// read in whole, so an unreadable program fails at this point.
std::vector<Planned> Plan(const CdSpec& spec) {
  std::vector<Planned> plan;
  auto add = [&](std::string folder, std::string name, std::string bytes, unsigned kind) {
    plan.push_back({std::move(folder), std::move(name), std::move(bytes), kind, true});
  };
  // Negative sizes become 0 before the cast, which would otherwise turn them into huge unsigned
  // values.
  const auto size = static_cast<std::size_t>(std::max(0L, spec.fileSize));
  const auto extraSize = static_cast<std::size_t>(std::max(0L, spec.extraSize));

  if (spec.kinds & kStandard) {
    // The marker's name holds each number in four digits.
    if (spec.level < 0 || spec.level > 9999 || spec.year < 0 || spec.year > 9999)
      throw std::invalid_argument("the marker's level and year are 0 to 9999");
    // The marker, when asked for, is the first entry; level 23 and year 2009 name it 00232009.txt.
    std::vector<lzh::Entry> entries;
    if (spec.marker)
      entries.push_back(
          {FourDigits(spec.level) + FourDigits(spec.year) + ".txt",
           ToCp932("標準データ レベル" + std::to_string(spec.level) + " " + std::to_string(spec.year) + "年度\r\n")});
    entries.push_back({"標準データ.mdb", Filler("標準データ", size)});
    entries.push_back({"単価データ.mdb", Filler("単価データ", size)});
    add("qx/標準/", "qx標準.lzh", lzh::ArchiveBytes(entries), kStandard);
    if (spec.addFolders < 0 || spec.addFolders > 100) throw std::invalid_argument("追加 folders are 0 to 100");
    for (int n = 0; n < spec.addFolders; ++n)
      add("追加/" + TwoDigits(n) + "/", "基礎単価" + TwoDigits(n) + ".mdb", Filler("追加" + TwoDigits(n), size),
          kStandard);
  }
  if (spec.kinds & kUnitPrice)
    add("基礎単価/00/", std::to_string(spec.unitPriceYear) + "年度基礎単価.mdb", Filler("基礎単価", size), kUnitPrice);
  if (spec.kinds & kDifferential) {
    for (const auto& number : spec.diffNumbers) {
      CheckName("differential", number);
      add("差分/", number + ".lzh", lzh::ArchiveBytes({{number + ".mdb", Filler("差分" + number, size)}}),
          kDifferential);
    }
  }
  if (spec.kinds & kSystem) {
    const std::string program = spec.systemProgram.empty()
                                    ? std::string("QXU.exe: placeholder of the system updater\r\n")
                                    : ReadWhole(spec.systemProgram);
    add("qx/update/", "QXU.exe", program, kSystem);
    if (spec.upDateFolder) add("UpDate/", "QXU.exe", program, kSystem);
  }
  if (spec.kinds & kRegion) {
    for (const auto& region : spec.regions) {
      CheckName("region", region);
      add("地区/", region + ".mdb", Filler("地区" + region, size), kRegion);
    }
  }

  std::vector<unsigned> order;
  for (unsigned k : {kStandard, kUnitPrice, kDifferential, kSystem, kRegion})
    if (spec.kinds & k) order.push_back(k);
  // An empty order would make the modulo in the loop below divide by zero.
  if (spec.extraRows > 0 && order.empty()) throw std::invalid_argument("extra rows need at least one kind");
  // Extra differentials count up from 1000 and skip numbers the spec already uses: with "1000" in
  // diffNumbers the first one is 1001.
  std::set<std::string> diffNames(spec.diffNumbers.begin(), spec.diffNumbers.end());
  long nextDiff = 1000;
  for (long k = 0; k < spec.extraRows; ++k) {
    // Extra files go round the chosen kinds in turn, and j counts the rounds. With all five kinds,
    // k = 7 gives index 2, a differential, and j = 1; k = 10 is standard again with j = 2.
    const unsigned kind = order[static_cast<std::size_t>(k) % order.size()];
    const long j = k / static_cast<long>(order.size());
    const std::string seed = "extra" + std::to_string(k);
    switch (kind) {
      case kStandard:
        // The round j picks the folder, so successive standard extras use successive folders: with
        // 3 folders, rounds 0 to 3 go to 00, 01, 02, 00. The file name takes k, which does not
        // repeat.
        if (spec.addFolders > 0)
          add("追加/" + TwoDigits(j % spec.addFolders) + "/", "基礎単価追加" + std::to_string(k) + ".mdb",
              Filler(seed, extraSize), kind);
        else
          add("qx/標準/", "標準追加" + std::to_string(k) + ".mdb", Filler(seed, extraSize), kind);
        break;
      case kUnitPrice:
        add("基礎単価/" + TwoDigits(j % 100) + "/",
            std::to_string(spec.unitPriceYear) + "年度基礎単価追加" + std::to_string(k) + ".mdb",
            Filler(seed, extraSize), kind);
        break;
      case kDifferential: {
        // Four-digit numbers as long as they last; later ones get more digits.
        while (diffNames.count(FourDigits(nextDiff))) ++nextDiff;
        const std::string number = FourDigits(nextDiff++);
        add("差分/", number + ".lzh", lzh::ArchiveBytes({{number + ".mdb", Filler(seed, extraSize)}}), kind);
        break;
      }
      case kSystem:
        add("qx/update/", "更新" + std::to_string(k) + ".dat", Filler(seed, extraSize), kind);
        break;
      default:
        add("地区/", "地区" + std::to_string(k) + ".mdb", Filler(seed, extraSize), kind);
        break;
    }
  }

  if (!spec.unlhaDir.empty()) {
    bool any = false;
    for (const char* name : {"unlha32.exe", "unlha32.so"}) {
      const std::string from = PathIn(spec.unlhaDir, name);
      if (!fs::exists(from)) continue;
      // Unlisted and of kind 0: the file goes to qx/update/ even when kSystem is not chosen, gets
      // no row in the list and cannot be named by a per-file option.
      plan.push_back({"qx/update/", name, ReadWhole(from), 0, false});
      any = true;
    }
    if (!any) throw std::invalid_argument(spec.unlhaDir + " holds neither unlha32.exe nor unlha32.so");
  }
  return plan;
}

// Rows are numbered from 1 in the order given. Size and date are the listed ones, so a truncated
// or missing file still has a row with its full size.
void WriteList(const CdSpec& spec, const std::string& path, const std::vector<CdFile>& files) {
  EngineWorkgroup engine("");  // the maker's own tools, not an installation's workgroup
  jet::Workspace ws = jet::DBEngine().CreateWorkspace("qxsample", jet::kAdminUser, "");
  std::error_code ec;
  fs::remove(path, ec);
  jet::Database db = admin::CreateListDatabase(ws, path, spec.listPassword);
  // I000 carries the level, which WriteInstalledList later reads from this row.
  admin::AddRow(db, "Data", {{"A000", "download"}, {"A001", "サンプル"}, {"I000", spec.level}, {"M000", ""}});
  db.BeginTrans();
  jet::Recordset rs = db.OpenRecordset("T000");
  long sequence = 0;
  for (const CdFile& f : files) {
    rs.AddNew();
    rs.SetField("L000", ++sequence);
    rs.SetField("M014", ListFolderText(f.folder));
    rs.SetField("M013", f.name);
    rs.SetField("D000", jet::Value::Date(f.date));
    rs.SetField("D001", jet::Value::Date(f.date));
    rs.SetField("L001", f.size);
    rs.SetField("L002", 1);
    rs.SetField("M000", "");
    rs.Update();
  }
  rs.Close();
  db.CommitTrans();
  db.Close();
}

}  // namespace

CdResult WriteSampleCd(const CdSpec& spec) {
  if (spec.dir.empty()) throw std::invalid_argument("no data folder");
  // ListPassword returns an empty string when the secrets lack the letter W; that is refused here
  // unless no list is wanted.
  if (!spec.noList && spec.listPassword.empty()) throw std::invalid_argument("the list database needs its password");
  std::vector<Planned> plan = Plan(spec);

  std::map<std::string, std::size_t> byPath;
  for (std::size_t i = 0; i < plan.size(); ++i)
    if (plan[i].listed) byPath[plan[i].folder + plan[i].name] = i;
  auto named = [&](const std::string& path) {
    const auto it = byPath.find(path);
    if (it == byPath.end()) throw std::invalid_argument("the sample holds no file " + path);
    return it->second;
  };
  std::map<std::size_t, VbDate> dates;
  std::set<std::size_t> truncated, missing, upper;
  for (const auto& [path, date] : spec.fileDates) dates[named(path)] = date;
  for (const auto& path : spec.truncated) {
    truncated.insert(named(path));
    // Truncation keeps half the bytes, rounded down: 2048 become 1024, and 1 becomes 0. An empty
    // file could not get shorter than its listed size.
    if (plan[named(path)].bytes.empty()) throw std::invalid_argument("an empty file cannot be cut short: " + path);
  }
  for (const auto& path : spec.missing) missing.insert(named(path));
  for (const auto& path : spec.upperCase) upper.insert(named(path));

  CdResult result;
  fs::create_directories(spec.dir);
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const Planned& p = plan[i];
    CdFile f;
    f.folder = p.folder;
    f.name = p.name;
    // Only the file name changes, not its folder, and only on disk: qx標準.lzh is written as
    // QX標準.LZH while the list keeps the lower case.
    f.diskName = upper.count(i) ? UCase(p.name) : p.name;
    f.size = static_cast<long>(p.bytes.size());
    f.date = dates.count(i) ? dates[i] : spec.date;
    f.kind = p.kind;
    const std::string diskPath = PathIn(spec.dir, p.folder + f.diskName);
    if (missing.count(i)) {
      // The folder is still made, and a copy left by an earlier run is removed so that the file is
      // really absent.
      fs::create_directories(PathIn(spec.dir, p.folder));
      std::error_code ec;
      fs::remove(diskPath, ec);
      f.diskSize = -1;
    } else {
      const std::string bytes = truncated.count(i) ? p.bytes.substr(0, p.bytes.size() / 2) : p.bytes;
      WriteBytes(diskPath, bytes);
      f.diskSize = static_cast<long>(bytes.size());
      // The updater and the library installer are started from the CD: they must be programs.
      if (p.name == "QXU.exe" || p.name == "unlha32.exe")
        fs::permissions(diskPath, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    }
    if (p.listed) result.files.push_back(f);
  }
  if (!spec.noList) {
    result.listPath = PathIn(spec.dir, ListDatabaseName(spec.customerNo, spec.edition, spec.genericList));
    WriteList(spec, result.listPath, result.files);
  }
  return result;
}

}  // namespace qxd::sample
