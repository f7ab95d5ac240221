// The kinds of maintenance data and the one table of what each kind is called
// and numbered as across the tool: its bit in the detection and selection
// words, its continuation digit, its controls on the selection form, its names
// and its folder. Numbers are read and written only at the edges (settings
// values, command texts, result codes); everything else goes through here.
// Also the folders where detection found the kinds, and the name patterns of
// the additional-data folders.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

namespace qxd {

enum class MaintenanceKind : std::uint8_t {
  StandardRevision,
  UnitPriceRevision,
  DifferentialUpdate,
  SystemUpdate,
  AddinUpdate,
  RegionDataUpdate,
};

struct KindRow {
  MaintenanceKind kind;
  long bit;          // in the detection word, the selection word and the pending kinds
  short digit;       // the continuation digit: the handler's result, the completion step's mode,
                     // the detail-settings program's "c<digit>" and "s<digit>", its report "Mainte.End"
  int checkBox;      // the selection form's Check0 index
  int detailButton;  // the selection form's VSEBtn index beside the box, 0 for none
  const char* name;  // in the selection's traces and the detail-settings messages
  const char* caption;       // the selection form's check box
  const char* startName;     // in the completion step's "<kind>の起動に失敗しました。"
  const char* relaunchName;  // in the boxes of a relaunch of the detail-settings program, "" for none
  int folder;        // the slot of the kind's folder among the detected folders, -1 for none
};

// In the order of the bits.
inline constexpr std::array<KindRow, 6> kKindTable = {{
    {MaintenanceKind::StandardRevision, 1, 1, 0, 10, "標準改訂", "標準改訂", "標準改訂", "標準改訂", 1},
    {MaintenanceKind::UnitPriceRevision, 2, 2, 1, 11, "単価改訂", "単価改訂", "単価改訂", "単価改訂", 2},
    {MaintenanceKind::DifferentialUpdate, 4, 0, 2, 12, "差分更新", "差分更新", "差分更新", "差分更新", 0},
    {MaintenanceKind::SystemUpdate, 8, 4, 3, 13, "システム更新", "システム更新", "ｼｽﾃﾑ更新", "", 4},
    {MaintenanceKind::AddinUpdate, 16, 5, 4, 0, "アドイン更新", "アドイン更新", "Addin更新", "", -1},
    {MaintenanceKind::RegionDataUpdate, 32, 6, 5, 15, "地区更新", "地区ﾃﾞｰﾀ更新", "地区ﾃﾞｰﾀ更新", "地区改訂", 6},
}};

constexpr const KindRow& RowOf(MaintenanceKind kind) { return kKindTable[static_cast<std::size_t>(kind)]; }
static_assert([] {
  for (std::size_t i = 0; i < kKindTable.size(); ++i)
    if (static_cast<std::size_t>(kKindTable[i].kind) != i || kKindTable[i].bit != 1L << i) return false;
  return true;
}());

// The kind whose continuation digit is digit, none for another number.
constexpr std::optional<MaintenanceKind> KindOfDigit(long digit) {
  for (const KindRow& row : kKindTable)
    if (row.digit == digit) return row.kind;
  return std::nullopt;
}
// The kind whose detail button on the selection form is index, none for another index.
constexpr std::optional<MaintenanceKind> KindOfDetailButton(int index) {
  for (const KindRow& row : kKindTable)
    if (row.detailButton != 0 && row.detailButton == index) return row.kind;
  return std::nullopt;
}

// The kinds the detail-settings program prepares, in the order the selection
// starts it for them; a continuation run takes up the first of them pending.
inline constexpr std::array<MaintenanceKind, 4> kDetailedKinds = {
    MaintenanceKind::StandardRevision, MaintenanceKind::UnitPriceRevision, MaintenanceKind::DifferentialUpdate,
    MaintenanceKind::RegionDataUpdate};

class KindSet {
 public:
  constexpr KindSet() = default;
  constexpr KindSet(std::initializer_list<MaintenanceKind> kinds) {
    for (MaintenanceKind k : kinds) word_ |= RowOf(k).bit;
  }
  // The kinds whose bits word has; bits no kind has are left out.
  static constexpr KindSet FromWord(long word) {
    KindSet set;
    for (const KindRow& row : kKindTable)
      if (word & row.bit) set.word_ |= row.bit;
    return set;
  }
  constexpr long Word() const { return word_; }
  // word has exactly these kinds' bits and no other.
  constexpr bool IsWord(long word) const { return word == word_; }

  constexpr bool Has(MaintenanceKind kind) const { return (word_ & RowOf(kind).bit) != 0; }
  constexpr bool Empty() const { return word_ == 0; }
  constexpr int Count() const {
    int n = 0;
    for (const KindRow& row : kKindTable) n += (word_ & row.bit) ? 1 : 0;
    return n;
  }
  constexpr KindSet With(MaintenanceKind kind) const {
    KindSet set = *this;
    set.word_ |= RowOf(kind).bit;
    return set;
  }
  constexpr KindSet Without(MaintenanceKind kind) const {
    KindSet set = *this;
    set.word_ &= ~RowOf(kind).bit;
    return set;
  }
  // The first kind of order that the set has.
  template <typename Order>
  constexpr std::optional<MaintenanceKind> FirstOf(const Order& order) const {
    for (MaintenanceKind k : order)
      if (Has(k)) return k;
    return std::nullopt;
  }
  constexpr bool operator==(const KindSet&) const = default;

 private:
  long word_ = 0;
};

// The kinds' bits as the detection word holds them.
namespace kind {
constexpr short Bit(MaintenanceKind k) { return static_cast<short>(RowOf(k).bit); }
constexpr short kStandardRevision = Bit(MaintenanceKind::StandardRevision);
constexpr short kUnitPriceRevision = Bit(MaintenanceKind::UnitPriceRevision);
constexpr short kDifferentialUpdate = Bit(MaintenanceKind::DifferentialUpdate);
constexpr short kSystemUpdate = Bit(MaintenanceKind::SystemUpdate);
constexpr short kAddinUpdate = Bit(MaintenanceKind::AddinUpdate);
constexpr short kRegionDataUpdate = Bit(MaintenanceKind::RegionDataUpdate);
}  // namespace kind

// The folders where detection found the kinds, each at its kind's folder slot
// (standard 1, unit price 2, differential 0, system 4, region 6). A slot holds
// the sub-folder of the data folder ("/"-separated, ending in "/", or "" for
// the data folder itself).
using KindFolders = std::array<std::string, 8>;

// The folder found for kind ("" for a kind without a slot).
inline std::string FolderOf(const KindFolders& folders, MaintenanceKind kind) {
  const int slot = RowOf(kind).folder;
  return slot < 0 ? std::string() : folders[static_cast<std::size_t>(slot)];
}

// The twenty patterns tried, in this order, in each folder "追加/NN/".
inline constexpr std::array<const char*, 20> kAdditionPatterns = {
    "基礎単価*.mdb",          "単価表*.mdb",          "ﾕｰｻﾞｰ基礎単価*.mdb",      "ﾕｰｻﾞｰ単価表*.mdb",
    "対応ｺｰﾄﾞ基礎単価*.mdb",  "対応ｺｰﾄﾞ単価表*.mdb",  "帳票パターン*.mdb",      "コード付け替え定義*.mdb",
    "発注者*.mdb",            "単価地区対応表*.mdb",  "基礎単価*.lzh",          "単価表*.lzh",
    "ﾕｰｻﾞｰ基礎単価*.lzh",     "ﾕｰｻﾞｰ単価表*.lzh",     "対応ｺｰﾄﾞ基礎単価*.lzh",  "対応ｺｰﾄﾞ単価表*.lzh",
    "帳票パターン*.lzh",      "コード付け替え定義*.lzh", "発注者*.lzh",          "単価地区対応表*.lzh"};

// The unit-price patterns of the folders "追加/NN/", in order.
inline constexpr std::array<const char*, 6> kAdditionUnitPricePatterns = {
    "基礎単価*.mdb", "ﾕｰｻﾞｰ基礎単価*.mdb", "ﾕｰｻﾞｰ単価ﾊﾟﾀｰﾝ*.mdb",
    "基礎単価*.lzh", "ﾕｰｻﾞｰ基礎単価*.lzh", "ﾕｰｻﾞｰ単価ﾊﾟﾀｰﾝ*.lzh"};

// "NN" of the numbered folders: "00" .. "99".
std::string TwoDigits(int n);

// The archive of a standard revision and its folder.
inline constexpr const char* kStandardFolder = "qx/標準/";
inline constexpr const char* kStandardArchive = "qx標準.lzh";
// Level and year taken when the archive carries no marker.
inline constexpr long kDefaultLevel = 22;
inline constexpr long kDefaultYear = 0;

}  // namespace qxd
