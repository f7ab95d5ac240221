// The kinds of maintenance data and the one table of what each kind is called
// and numbered as across the tool: its bit in the detection and selection
// words, its continuation digit, its controls on the selection form, its name
// and its folder. Numbers are read and written only at the edges (settings
// values, command texts, result codes); everything else goes through here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>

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
                     // the detail-settings program's "c<digit>" and "s<digit>"
  int checkBox;      // the selection form's Check0 index
  int detailButton;  // the selection form's VSEBtn index beside the box, 0 for none
  const char* name;  // in the selection's traces and the detail-settings messages
  int folder;        // the slot of the kind's folder among the detected folders, -1 for none
};

// In the order of the bits.
inline constexpr std::array<KindRow, 6> kKindTable = {{
    {MaintenanceKind::StandardRevision, 1, 1, 0, 10, "標準改訂", 1},
    {MaintenanceKind::UnitPriceRevision, 2, 2, 1, 11, "単価改訂", 2},
    {MaintenanceKind::DifferentialUpdate, 4, 0, 2, 12, "差分更新", 0},
    {MaintenanceKind::SystemUpdate, 8, 4, 3, 13, "システム更新", 4},
    {MaintenanceKind::AddinUpdate, 16, 5, 4, 0, "アドイン更新", -1},
    {MaintenanceKind::RegionDataUpdate, 32, 6, 5, 15, "地区更新", 6},
}};

constexpr const KindRow& RowOf(MaintenanceKind kind) { return kKindTable[static_cast<std::size_t>(kind)]; }
static_assert([] {
  for (std::size_t i = 0; i < kKindTable.size(); ++i)
    if (static_cast<std::size_t>(kKindTable[i].kind) != i || kKindTable[i].bit != 1L << i) return false;
  return true;
}());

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

}  // namespace qxd
