/*
 * Pairs run-time error numbers with their Japanese descriptions and builds the exception that
 * carries both. The constructor that takes only a number looks its text up in the table and hands
 * it to the other one.
 */
#include "platform/error.h"

#include <map>

namespace qxd {

std::string ErrorDescription(long number) {
  static const std::map<long, std::string> table = {
      {3, "Return に対応する GoSub がありません。"},
      {5, "プロシージャの呼び出し、または引数が不正です。"},
      {6, "オーバーフローしました。"},
      {7, "メモリが不足しています。"},
      {9, "インデックスが有効範囲にありません。"},
      {11, "0 で除算しました。"},
      {13, "型が一致しません。"},
      {52, "ファイル名または番号が不正です。"},
      {53, "ファイルが見つかりません。"},
      {54, "ファイル モードが不正です。"},
      {55, "ファイルは既に開かれています。"},
      {57, "デバイス I/O エラーです。"},
      {58, "既に同名のファイルが存在しています。"},
      {61, "ディスクの空き容量が不足しています。"},
      {62, "ファイルにこれ以上データがありません。"},
      {67, "ファイルが多すぎます。"},
      {68, "デバイスが準備されていません。"},
      {70, "書き込みできません。"},
      {71, "ディスクが準備されていません。"},
      {75, "パス名が無効です。"},
      {76, "パスが見つかりません。"},
      {91, "オブジェクト変数または With ブロック変数が設定されていません。"},
      {94, "Null の使い方が不正です。"},
      {429, "ActiveX コンポーネントはオブジェクトを作成できません。"},
      {438, "オブジェクトは、このプロパティまたはメソッドをサポートしていません。"},
  };
  const auto it = table.find(number);
  // An empty result marks an unlisted number, which the constructor below relies on.
  return it == table.end() ? std::string() : it->second;
}

// Bases are initialised before members, so what() has its own copy of the text before description
// is moved away.
RuntimeError::RuntimeError(long number, std::string description)
    : std::runtime_error(description), number_(number), description_(std::move(description)) {}

// A number without an entry, such as 380, gets the general text, so the description is not left
// empty.
RuntimeError::RuntimeError(long number)
    : RuntimeError(number, ErrorDescription(number).empty() ? "アプリケーション定義またはオブジェクト定義のエラーです。"
                                                            : ErrorDescription(number)) {}

}  // namespace qxd
