// Run-time errors: one exception type carrying the number and the Japanese
// description of the run-time or the database engine.
#pragma once

#include <stdexcept>
#include <string>

namespace qxd {

class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(long number, std::string description);
  // An error with the standard description of its number.
  explicit RuntimeError(long number);

  long Number() const { return number_; }
  const std::string& Description() const { return description_; }

 private:
  long number_;
  std::string description_;
};

// The standard description of a run-time error number ("" when it has none).
std::string ErrorDescription(long number);

// Frequent run-time error numbers.
namespace err {
constexpr long kInvalidCall = 5;        // プロシージャの呼び出し、または引数が不正です。
constexpr long kOverflow = 6;           // オーバーフローしました。
constexpr long kSubscript = 9;          // インデックスが有効範囲にありません。
constexpr long kTypeMismatch = 13;      // 型が一致しません。
constexpr long kBadFileName = 52;       // ファイル名または番号が不正です。
constexpr long kFileNotFound = 53;      // ファイルが見つかりません。
constexpr long kFileAlreadyOpen = 55;   // ファイルは既に開かれています。
constexpr long kDeviceIo = 57;          // デバイス I/O エラーです。
constexpr long kFileExists = 58;        // 既に同名のファイルが存在しています。
constexpr long kDiskFull = 61;          // ディスクの空き容量が不足しています。
constexpr long kPastEnd = 62;           // ファイルにこれ以上データがありません。
constexpr long kPermissionDenied = 70;  // 書き込みできません。
constexpr long kPathFileAccess = 75;    // パス名が無効です。
constexpr long kPathNotFound = 76;      // パスが見つかりません。
constexpr long kObjectNotSet = 91;      // オブジェクト変数または With ブロック変数が設定されていません。
}  // namespace err

}  // namespace qxd
