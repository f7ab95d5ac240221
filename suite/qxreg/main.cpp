// qxreg: the administrator's tool for the settings hives, as a registry editor
// on the command line: query, add, delete a value, delete a key, in the user
// hive or the machine hive.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "settings/hive.h"
#include "settings/hive_locations.h"

namespace {

constexpr int kOk = 0;
constexpr int kNotFound = 1;
constexpr int kUsage = 2;
constexpr int kHiveError = 3;

constexpr const char* kHelp =
    "使い方: qxreg [--user | --machine | --hive ファイル] コマンド 引数...\n"
    "\n"
    "設定ハイブ (ユーザー設定とマシン設定) を読み書きします。\n"
    "\n"
    "コマンド:\n"
    "  query KEY [NAME]             KEY の値とサブキーの一覧、または値 NAME のデータだけを表示\n"
    "  add KEY NAME DATA [--type T] 値を書き込む (キーは必要なら作成)。T は REG_SZ (既定) か\n"
    "                               REG_DWORD (0 から 4294967295、10 進または 0x で始まる 16 進)\n"
    "  add KEY                      キーだけを作成\n"
    "  delete-value KEY NAME        値 NAME を削除\n"
    "  delete-key KEY               KEY をサブキーと値ごと削除\n"
    "\n"
    "ハイブ:\n"
    "  --user      ユーザー設定 (既定)。$QXD_USER_HIVE、なければ\n"
    "              ${XDG_CONFIG_HOME:-~/.config}/tallyra/user-hive.db\n"
    "  --machine   マシン設定。$QXD_MACHINE_HIVE、なければ /etc/tallyra/machine-hive.db\n"
    "  --hive F    ファイル F\n"
    "\n"
    "KEY はレジストリのパスで、区切りは \\ です (例: \"Software\\VB and VBA Program Settings\\QX\\Mainte\")。\n"
    "キー名と値の名前は大文字と小文字を区別しません。NAME に \"\" を渡すとキーの既定の値です。\n"
    "-- 以降の引数はオプションとして扱いません。\n"
    "\n"
    "終了コード: 0 成功、1 キーまたは値がない、2 引数の誤り、3 ハイブを読み書きできない\n"
    "\n"
    "例:\n"
    "  qxreg --machine add 'SOFTWARE\\norvale\\QX\\INI' ﾒﾝﾃﾅﾝｽ実行 1\n"
    "  qxreg query 'Software\\VB and VBA Program Settings\\QX\\Mainte' Mainte.log\n";

int Usage(const std::string& problem) {
  std::cerr << "qxreg: " << problem << "\n詳しくは qxreg --help を参照してください。\n";
  return kUsage;
}

bool ParseNumber(const std::string& text, std::uint32_t& out) {
  if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFULL) return false;
  // "010" would be octal to strtoull; a leading zero is decimal here.
  if (text.size() > 1 && text[0] == '0' && text[1] != 'x' && text[1] != 'X') {
    v = std::strtoull(text.c_str(), &end, 10);
    if (*end != '\0' || v > 0xFFFFFFFFULL) return false;
  }
  out = static_cast<std::uint32_t>(v);
  return true;
}

const char* KindName(qxd::HiveKind kind) { return kind == qxd::HiveKind::Number ? "REG_DWORD" : "REG_SZ"; }

std::string ShownName(const std::string& name) { return name.empty() ? "(既定)" : name; }

std::string ShownData(const qxd::HiveValue& v) {
  if (v.kind != qxd::HiveKind::Number) return v.text;
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08x", static_cast<unsigned>(v.number));
  return std::string(hex) + " (" + std::to_string(v.number) + ")";
}

int Query(qxd::Hive& hive, const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) return Usage("query には KEY と、必要なら NAME を指定します。");
  const std::string& key = args[0];
  if (args.size() == 2) {
    auto v = hive.Read(key, args[1]);
    if (!v) {
      std::cerr << "qxreg: 値がありません: " << key << " : " << ShownName(args[1]) << "\n";
      return kNotFound;
    }
    std::cout << v->DataText() << "\n";
    return kOk;
  }
  if (!hive.KeyExists(key)) {
    std::cerr << "qxreg: キーがありません: " << key << "\n";
    return kNotFound;
  }
  std::string spelled = hive.KeySpelling(key);
  if (!spelled.empty()) std::cout << spelled << "\n";
  for (const auto& v : hive.Values(key))
    std::cout << "    " << ShownName(v.name) << "    " << KindName(v.kind) << "    " << ShownData(v) << "\n";
  for (const auto& sub : hive.SubKeys(key)) std::cout << (spelled.empty() ? sub : spelled + "\\" + sub) << "\n";
  return kOk;
}

int Add(qxd::Hive& hive, const std::vector<std::string>& args, const std::string& type) {
  if (args.size() == 1) {
    if (!type.empty()) return Usage("--type は値を書き込むときだけ指定できます。");
    hive.CreateKey(args[0]);
    return kOk;
  }
  if (args.size() != 3) return Usage("add には KEY NAME DATA を指定します。");
  if (type.empty() || type == "REG_SZ") {
    hive.WriteText(args[0], args[1], args[2]);
  } else if (type == "REG_DWORD") {
    std::uint32_t n = 0;
    if (!ParseNumber(args[2], n)) return Usage("REG_DWORD のデータは 0 から 4294967295 の数です: " + args[2]);
    hive.WriteNumber(args[0], args[1], n);
  } else {
    return Usage("型は REG_SZ か REG_DWORD です: " + type);
  }
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  enum class Which { User, Machine, File } which = Which::User;
  std::string hivePath, type;
  std::vector<std::string> positional;
  bool optionsDone = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (!optionsDone && a.size() > 1 && a[0] == '-') {
      if (a == "--") {
        optionsDone = true;
      } else if (a == "--help" || a == "-h") {
        std::cout << kHelp;
        return kOk;
      } else if (a == "--user") {
        which = Which::User;
      } else if (a == "--machine") {
        which = Which::Machine;
      } else if (a == "--hive") {
        if (++i >= argc) return Usage("--hive にはファイルを指定します。");
        which = Which::File;
        hivePath = argv[i];
      } else if (a == "--type") {
        if (++i >= argc) return Usage("--type には REG_SZ か REG_DWORD を指定します。");
        type = argv[i];
      } else {
        return Usage("不明なオプションです: " + a);
      }
    } else {
      positional.push_back(a);
    }
  }
  if (positional.empty()) return Usage("コマンドを指定してください。");
  std::string command = positional.front();
  std::vector<std::string> args(positional.begin() + 1, positional.end());
  if (command != "query" && command != "add" && command != "delete-value" && command != "delete-key")
    return Usage("不明なコマンドです: " + command);
  if (!type.empty() && command != "add") return Usage("--type は add だけのオプションです。");

  qxd::HiveOptions options;
  options.readOnly = command == "query";
  if (which == Which::User) hivePath = qxd::UserHivePath();
  if (which == Which::Machine) {
    hivePath = qxd::MachineHivePath();
    // Programs read the machine hive without write access to its folder.
    options.wal = false;
  }
  try {
    if (command == "delete-value" || command == "delete-key") {
      std::size_t want = command == "delete-value" ? 2 : 1;
      if (args.size() != want)
        return Usage(command == "delete-value" ? "delete-value には KEY NAME を指定します。"
                                               : "delete-key には KEY を指定します。");
      if (qxd::NormalizeKeyPath(args[0]).empty()) return Usage("最上位のキーは削除できません。");
    }
    qxd::Hive hive(hivePath, options);
    if (command == "query") return Query(hive, args);
    if (command == "add") return Add(hive, args, type);
    if (command == "delete-value") {
      if (hive.DeleteValue(args[0], args[1])) return kOk;
      std::cerr << "qxreg: 値がありません: " << args[0] << " : " << ShownName(args[1]) << "\n";
      return kNotFound;
    }
    if (hive.DeleteKey(args[0])) return kOk;
    std::cerr << "qxreg: キーがありません: " << args[0] << "\n";
    return kNotFound;
  } catch (const qxd::RuntimeError& e) {
    std::cerr << "qxreg: " << e.Description() << " [" << e.Number() << "]\n";
    return e.Number() == qxd::err::kInvalidCall ? kUsage : kHiveError;
  }
}
