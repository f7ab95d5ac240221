// The sample maintenance data folder: its list database read through the
// tool's session, its files and its archives read back.
#include <filesystem>
#include <set>

#include "platform/paths.h"
#include "platform/text.h"
#include "tests/suite/qxsample/sample_fixture.h"

namespace qxd::test {
namespace {

namespace fs = std::filesystem;

// Writes sample data folders with WriteSampleCd and checks them from two sides: the rows of the
// list database and the files on disk. A test usually makes an installation first, because the
// list is locked with a password from that installation's secrets, then writes the folder, starts
// the session and reads the list into Row values. ListRows depends on that session for its
// workspace and password. Folders written without a list need neither installation nor session.
struct Row {
  long sequence;
  std::string folder, name;
  VbDate date;
  long size;
};

std::vector<Row> ListRows(const std::string& listPath) {
  // Call StartSession first: the workspace comes from the session, and Dpwd needs the secrets it
  // loads. The list is opened exclusively and read-only.
  jet::Database db = Db().Workspace.OpenDatabase(listPath, true, true, ConnectText(Dpwd("W")));
  jet::Recordset rs = db.OpenRecordset("T000");
  // Reading by index gives the rows a fixed order, which the comparison of whole path lists relies
  // on.
  rs.SetIndex("Key00");
  std::vector<Row> rows;
  for (; !rs.Eof(); rs.MoveNext())
    rows.push_back({static_cast<long>(rs.Field("L000").ToLong()), rs.Field("M014").ToText(), rs.Field("M013").ToText(),
                    rs.Field("D000").ToDate(), static_cast<long>(rs.Field("L001").ToLong())});
  return rows;
}

// A missing file gives -1, which no listed size equals, so one comparison checks both that the
// file exists and that it has the right size.
long DiskSize(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? -1 : static_cast<long>(size);
}

// Every list row names a file of the folder ("\" in the list, "/" on disk) of its listed size.
void ExpectRowsMatchFiles(const std::vector<Row>& rows, const std::string& cdDir) {
  std::set<long> sequences;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.folder + r.name);
    // insert reports false for a value already in the set, so a repeated sequence number fails
    // here.
    EXPECT_TRUE(sequences.insert(r.sequence).second);
    // This has to stop the function, because back() on an empty string is undefined.
    ASSERT_FALSE(r.folder.empty());
    EXPECT_EQ(r.folder.back(), '\\');
    EXPECT_EQ(r.folder.find('/'), std::string::npos);
    // ResolvePath also finds a file whose name differs in case, so a folder written in capitals
    // would still match its list.
    EXPECT_EQ(DiskSize(ResolvePath(cdDir + "/" + SlashPath(r.folder) + r.name)), r.size);
  }
}

TEST_F(SampleTest, ListOpensWithTheListPasswordAndDescribesEveryFile) {
  for (int edition : {0, 9}) {
    SCOPED_TRACE(edition);
    // The second round needs its own session; the one from the first round still belongs to the
    // other installation.
    ResetDbSession();
    sample::InstallSpec spec;
    spec.dir = dir / ("suite" + std::to_string(edition));
    spec.edition = edition;
    spec.customerNo = 123;
    const auto install = Install(spec);
    sample::CdSpec cd;
    cd.dir = dir / ("cd" + std::to_string(edition));
    cd.edition = edition;
    cd.customerNo = 123;
    cd.addFolders = 3;
    cd.diffNumbers = {"0412", "sys1204"};
    cd.regions = {"関東", "九州"};
    cd.upDateFolder = true;
    const auto shipped = Cd(cd, install);
    // The customer number is padded to six digits: 123 gives 000123.mdb.
    EXPECT_EQ(shipped.listPath, cd.dir + "/000123.mdb");

    StartSession(install, edition);
    const auto rows = ListRows(shipped.listPath);
    std::vector<std::string> paths;
    for (const Row& r : rows) {
      paths.push_back(r.folder + r.name);
      EXPECT_EQ(r.date, sample::SampleDate());
    }
    // Eleven rows: one standard archive, three 追加 folders numbered 00 to 02, one unit price file,
    // two differentials, the updater twice because upDateFolder adds a second copy, and two
    // regions. A differential's name is used as given, so "sys1204" gets no special form.
    EXPECT_EQ(paths,
              (std::vector<std::string>{"qx\\標準\\qx標準.lzh", "追加\\00\\基礎単価00.mdb", "追加\\01\\基礎単価01.mdb",
                                        "追加\\02\\基礎単価02.mdb", "基礎単価\\00\\2009年度基礎単価.mdb",
                                        "差分\\0412.lzh", "差分\\sys1204.lzh", "qx\\update\\QXU.exe", "UpDate\\QXU.exe",
                                        "地区\\関東.mdb", "地区\\九州.mdb"}));
    ExpectRowsMatchFiles(rows, cd.dir);
    EXPECT_EQ(rows.size(), shipped.files.size());
    EXPECT_EQ(DiskSize(cd.dir + "/追加/01/基礎単価01.mdb"), 2048);
    // The updater is started from the CD.
    EXPECT_NE(fs::status(cd.dir + "/qx/update/QXU.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
  }
}

TEST_F(SampleTest, ArchivesReadBackWithTheirMarker) {
  const auto install = Install();
  sample::CdSpec cd;
  cd.level = 23;
  cd.year = 2009;
  Cd(cd, install);
  bool complete = false;
  auto entries = ReadArchive(dir / "cd/qx/標準/qx標準.lzh", complete);
  EXPECT_TRUE(complete);
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  // The marker comes first, and its name is the level in four digits followed by the year: level
  // 23 and 2009 give 00232009.txt.
  EXPECT_EQ(names, (std::vector<std::string>{"00232009.txt", "標準データ.mdb", "単価データ.mdb"}));
  // The count must hold before entries[1] is read.
  ASSERT_EQ(entries.size(), 3u);
  // Filler gives the same bytes for the same name and size, so the expected content can be made
  // again here instead of being stored.
  EXPECT_EQ(entries[1].data, sample::Filler("標準データ", 2048));

  entries = ReadArchive(dir / "cd/差分/0412.lzh", complete);
  EXPECT_TRUE(complete);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "0412.mdb");

  // With no list there is no password to supply, so this folder is written directly and not
  // through Cd, which would take one from an installation.
  sample::CdSpec plain;
  plain.dir = dir / "plain";
  plain.noList = true;
  plain.marker = false;
  plain.kinds = sample::kStandard;
  sample::WriteSampleCd(plain);
  EXPECT_FALSE(fs::exists(dir / "plain/000000.mdb"));
  names.clear();
  for (const auto& e : ReadArchive(dir / "plain/qx/標準/qx標準.lzh", complete)) names.push_back(e.name);
  EXPECT_TRUE(complete);
  EXPECT_EQ(names, (std::vector<std::string>{"標準データ.mdb", "単価データ.mdb"}));
  // A kind left out leaves no empty folder behind.
  EXPECT_FALSE(fs::exists(dir / "plain/差分"));
}

TEST_F(SampleTest, FilesDifferFromTheListAsAsked) {
  const auto install = Install();
  sample::CdSpec cd;
  cd.genericList = true;
  cd.truncated = {"qx/標準/qx標準.lzh", "地区/関東.mdb"};
  cd.missing = {"差分/0412.lzh"};
  cd.fileDates = {{"基礎単価/00/2009年度基礎単価.mdb", MakeDate({2010, 3, 31})}};
  cd.upperCase = {"qx/update/QXU.exe"};
  const auto shipped = Cd(cd, install);
  StartSession(install, 0);
  // Keys use forward slashes, as the options do. Looking up an absent key would add an empty row
  // instead of failing, so the count is checked before the lookups start.
  std::map<std::string, Row> rows;
  for (const Row& r : ListRows(shipped.listPath)) rows[SlashPath(r.folder) + r.name] = r;
  ASSERT_EQ(rows.size(), 5u);

  const long archiveSize = rows["qx/標準/qx標準.lzh"].size;
  // Truncation halves the file on disk while the list keeps the full size: the region file below
  // is listed with 2048 bytes and has 1024.
  EXPECT_EQ(DiskSize(dir / "cd/qx/標準/qx標準.lzh"), archiveSize / 2);
  bool complete = true;
  ReadArchive(dir / "cd/qx/標準/qx標準.lzh", complete);
  EXPECT_FALSE(complete) << "an archive cut short";
  EXPECT_EQ(DiskSize(dir / "cd/地区/関東.mdb"), 1024);
  EXPECT_EQ(rows["地区/関東.mdb"].size, 2048);
  EXPECT_GT(rows["差分/0412.lzh"].size, 0);
  EXPECT_FALSE(fs::exists(dir / "cd/差分/0412.lzh"));
  // Leaving out a file still makes its folder, so a reader meets an existing folder without the
  // listed file.
  EXPECT_TRUE(fs::is_directory(dir / "cd/差分"));
  // fileDates sets the date in this file's list row.
  EXPECT_EQ(rows["基礎単価/00/2009年度基礎単価.mdb"].date, MakeDate({2010, 3, 31}));
  EXPECT_EQ(rows["qx/update/QXU.exe"].name, "QXU.exe");
  // upperCase changes just the name on disk; the list keeps QXU.exe, and ResolvePath has to bridge
  // the two.
  EXPECT_TRUE(fs::exists(dir / "cd/qx/update/QXU.EXE"));
  EXPECT_FALSE(fs::exists(dir / "cd/qx/update/QXU.exe"));
  EXPECT_EQ(ResolvePath(dir / "cd/qx/update/QXU.exe"), dir / "cd/qx/update/QXU.EXE");
}

TEST_F(SampleTest, ExtraRowsSpreadOverTheKindsFolders) {
  const auto install = Install();
  sample::CdSpec cd;
  cd.addFolders = 100;
  cd.extraRows = 1000;
  const auto shipped = Cd(cd, install);
  StartSession(install, 0);
  const auto rows = ListRows(shipped.listPath);
  // The sum is one standard archive, 100 追加 files, one file for each of the other four kinds, and
  // the 1000 extra rows: 1105.
  ASSERT_EQ(rows.size(), 1u + 100 + 1 + 1 + 1 + 1 + 1000);
  ExpectRowsMatchFiles(rows, dir / "cd");
  std::map<unsigned, int> perKind;
  std::set<std::string> names;
  for (const Row& r : rows) {
    ++perKind[sample::KindOfListFolder(r.folder)];
    EXPECT_TRUE(names.insert(r.folder + r.name).second) << r.folder + r.name;
    if (r.folder == "差分\\") {
      // CharCount counts characters and not bytes: four digits and ".lzh" make 8. Extra
      // differentials must keep this form.
      EXPECT_EQ(CharCount(r.name), 8u) << r.name;  // "####.lzh"
    }
  }
  // The 1000 extra rows are divided evenly among five kinds, 200 each. Standard has 1 + 100 + 200
  // = 301, because 追加 folders count as standard; the others have 1 + 200 = 201.
  EXPECT_EQ(perKind[sample::kStandard], 301);
  EXPECT_EQ(perKind[sample::kUnitPrice], 201);
  EXPECT_EQ(perKind[sample::kDifferential], 201);
  EXPECT_EQ(perKind[sample::kSystem], 201);
  EXPECT_EQ(perKind[sample::kRegion], 201);
  // Zero stands for a folder that belongs to no kind; no row may fall there.
  EXPECT_EQ(perKind.count(0), 0u);
  EXPECT_TRUE(fs::exists(dir / "cd/追加/99/基礎単価99.mdb"));
}

TEST_F(SampleTest, CopiesTheArchiveLibraryInstallerWithoutListingIt) {
  const auto install = Install();
  WriteFile(dir / "unlha/unlha32.exe", "installer");
  WriteFile(dir / "unlha/unlha32.so", "library");
  WriteFile(dir / "QXU.bin", "the real updater");
  sample::CdSpec cd;
  cd.unlhaDir = dir / "unlha";
  // The given program is stored under the name QXU.exe, whatever its own file is called.
  cd.systemProgram = dir / "QXU.bin";
  cd.kinds = sample::kSystem;
  const auto shipped = Cd(cd, install);
  EXPECT_EQ(ReadFile(dir / "cd/qx/update/unlha32.exe"), "installer");
  EXPECT_EQ(ReadFile(dir / "cd/qx/update/unlha32.so"), "library");
  EXPECT_EQ(ReadFile(dir / "cd/qx/update/QXU.exe"), "the real updater");
  // With the system kind alone, the updater is the one listed file; the two library files lie
  // beside it on disk but get no row.
  ASSERT_EQ(shipped.files.size(), 1u);
  EXPECT_EQ(shipped.files[0].name, "QXU.exe");
}

TEST_F(SampleTest, RefusesOptionsThatNameNoFileOrLeaveTheFolder) {
  sample::CdSpec base;
  base.dir = dir / "cd";
  base.noList = true;
  std::vector<std::pair<std::string, sample::CdSpec>> cases;
  // Each case starts from a fresh copy of base and changes just what its name says, so the refusal
  // can be put down to that change. The parameter is auto because each lambda has its own type.
  auto add = [&](const std::string& what, auto change) {
    sample::CdSpec s = base;
    change(s);
    cases.emplace_back(what, s);
  };
  add("region ..", [](auto& s) { s.regions = {".."}; });
  add("region with a folder", [](auto& s) { s.regions = {"../../evil"}; });
  add("differential with a folder", [](auto& s) { s.diffNumbers = {"x/0412"}; });
  add("truncated file not in the sample", [](auto& s) { s.truncated = {"地区/沖縄.mdb"}; });
  // 差分/0412.lzh is a name the default sample does hold; it is refused here because the chosen
  // kinds no longer produce it.
  add("missing file of a kind left out", [](auto& s) {
    s.kinds = sample::kRegion;
    s.missing = {"差分/0412.lzh"};
  });
  // 100 folders are accepted in the test above and use up the two-digit numbers 00 to 99, so 101
  // is the first count refused.
  add("too many 追加 folders", [](auto& s) { s.addFolders = 101; });
  // The level has four digits in the marker's name, so 9999 is the highest that fits.
  add("level of five digits", [](auto& s) { s.level = 10000; });
  // base writes no list; switching the list on without setting listPassword is what makes this
  // case wrong.
  add("list without password", [](auto& s) { s.noList = false; });
  add("extra rows without kinds", [](auto& s) {
    s.kinds = 0;
    s.extraRows = 3;
  });
  for (const auto& [what, spec] : cases) {
    SCOPED_TRACE(what);
    EXPECT_THROW(sample::WriteSampleCd(spec), std::invalid_argument);
  }
  EXPECT_FALSE(fs::exists(dir / "evil.mdb"));
  EXPECT_FALSE(fs::exists(dir / "evil"));
}

}  // namespace
}  // namespace qxd::test
