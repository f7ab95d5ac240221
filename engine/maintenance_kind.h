// The kinds of maintenance data as detection records them (their bits and
// the folders where it found them; the kinds' table is log/maintenance_kinds.h),
// and the name patterns of the additional-data folders.
#pragma once

#include <array>
#include <string>

#include "log/maintenance_kinds.h"

namespace qxd {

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
