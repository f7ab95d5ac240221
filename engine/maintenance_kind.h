// The kinds of maintenance data, the folders where detection found them, and
// the name patterns of the additional-data folders.
#pragma once

#include <array>
#include <string>

namespace qxd {

namespace kind {
constexpr short kStandardRevision = 1;
constexpr short kUnitPriceRevision = 2;
constexpr short kDifferentialUpdate = 4;
constexpr short kSystemUpdate = 8;
constexpr short kAddinUpdate = 16;
constexpr short kRegionDataUpdate = 32;
}  // namespace kind

// Slot of each kind: standard 1, unit price 2, differential 0, system 4,
// region 6. A slot holds the sub-folder of the data folder ("/"-separated,
// ending in "/", or "" for the data folder itself).
using KindFolders = std::array<std::string, 8>;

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
