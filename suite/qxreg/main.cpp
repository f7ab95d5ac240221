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
#include "qxd_version.h"
#include "platform/text.h"
#include "settings/hive.h"
#include "settings/hive_locations.h"

namespace {

// These are the process's exit statuses, and kHelp lists the same numbers for scripts to rely on,
// so the two change together.
constexpr int kOk = 0;
constexpr int kNotFound = 1;
constexpr int kUsage = 2;
constexpr int kHiveError = 3;

constexpr const char* kHelp =
    "qxreg - reads and writes the settings hives (user settings and machine settings)\n"
    "\n"
    "usage: qxreg [--user | --machine | --hive FILE] COMMAND ARGUMENTS...\n"
    "\n"
    "commands:\n"
    "  query KEY [NAME]             the values and sub-keys of KEY, or only the data of value NAME\n"
    "  add KEY NAME DATA [--type T] writes a value (making the key when needed); T is REG_SZ (the\n"
    "                               default) or REG_DWORD (0 to 4294967295, decimal or 0x... hex)\n"
    "  add KEY                      makes the key only\n"
    "  delete-value KEY NAME        deletes value NAME\n"
    "  delete-key KEY               deletes KEY with its sub-keys and values\n"
    "\n"
    "hives (one of them):\n"
    "  --user      the user settings (the default): $QXD_USER_HIVE, else\n"
    "              ${XDG_CONFIG_HOME:-~/.config}/tallyra/user-hive.db\n"
    "  --machine   the machine settings: $QXD_MACHINE_HIVE, else /etc/tallyra/machine-hive.db\n"
    "  --hive F    the hive file F\n"
    "  --help      this text\n"
    "  --version   the version\n"
    "\n"
    "KEY is a registry path with \\ between its parts (\"Software\\VB and VBA Program Settings\\QX\\Mainte\").\n"
    "Names of keys and values compare without regard to case. NAME \"\" is the key's default value.\n"
    "No argument after -- is read as an option.\n"
    "\n"
    "exit status: 0 success, 1 key or value not found, 2 wrong arguments, 3 the hive cannot be read\n"
    "or written\n"
    "\n"
    "examples:\n"
    "  qxreg --machine add 'SOFTWARE\\norvale\\QX\\INI' ﾒﾝﾃﾅﾝｽ実行 1\n"
    "  qxreg query 'Software\\VB and VBA Program Settings\\QX\\Mainte' Mainte.log\n";

// Returns the status so that a caller can report and leave in one statement. The message goes to
// stderr, which keeps stdout for the data asked for.
int Usage(const std::string& problem) {
  std::cerr << "qxreg: " << problem << "\n(qxreg --help shows the usage)\n";
  return kUsage;
}

// Sets out only on success; on false the caller's variable is unchanged.
bool ParseNumber(const std::string& text, std::uint32_t& out) {
  // strtoull would take a minus sign and wrap the value round instead of failing, so signs are
  // refused before it sees them.
  if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
  // strtoull reports overflow through errno but never clears it, so an old error would otherwise
  // refuse a good number.
  errno = 0;
  char* end = nullptr;
  // Base 0 lets the prefix choose, so "0x10" gives 16. The result is wider than 32 bits, so
  // 4294967296 is caught by the comparison below instead of being cut to 0 by the cast.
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

// For display only: the empty name stands for the key's default value and would otherwise leave a
// gap in the line.
std::string ShownName(const std::string& name) { return name.empty() ? "(既定)" : name; }

// A number is shown in both notations, so 16 becomes "0x00000010 (16)"; text is shown as it is.
std::string ShownData(const qxd::HiveValue& v) {
  if (v.kind != qxd::HiveKind::Number) return v.text;
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08x", static_cast<unsigned>(v.number));
  return std::string(hex) + " (" + std::to_string(v.number) + ")";
}

// With NAME it prints the bare data, without name or type, which suits use in scripts. With KEY
// alone it prints the key, then its values, then its sub-keys.
int Query(qxd::Hive& hive, const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) return Usage("query takes KEY and, if wanted, NAME");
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
  // Tells a missing key, status 1, from a key that exists but holds nothing, which is a success.
  if (!hive.KeyExists(key)) {
    std::cerr << "qxreg: キーがありません: " << key << "\n";
    return kNotFound;
  }
  std::string spelled = hive.KeySpelling(key);
  if (!spelled.empty()) std::cout << spelled << "\n";
  for (const auto& v : hive.Values(key))
    std::cout << "    " << ShownName(v.name) << "    " << KindName(v.kind) << "    " << ShownData(v) << "\n";
  // Sub-keys are printed with their parent, so "Software" and "QX" give "Software\QX", which can
  // be passed back as KEY. With no parent spelling the name stands alone, without a leading
  // backslash.
  for (const auto& sub : hive.SubKeys(key)) std::cout << (spelled.empty() ? sub : spelled + "\\" + sub) << "\n";
  return kOk;
}

// An empty type means that --type was not given. One argument makes the key alone; three write a
// value.
int Add(qxd::Hive& hive, const std::vector<std::string>& args, const std::string& type) {
  if (args.size() == 1) {
    if (!type.empty()) return Usage("--type goes only with a value to write");
    hive.CreateKey(args[0]);
    return kOk;
  }
  if (args.size() != 3) return Usage("add takes KEY NAME DATA, or KEY alone");
  // Text is the default whatever the data looks like: "5" without --type is stored as the text
  // "5", not as a number.
  if (type.empty() || type == "REG_SZ") {
    hive.WriteText(args[0], args[1], args[2]);
  } else if (type == "REG_DWORD") {
    std::uint32_t n = 0;
    // The number is parsed before WriteNumber is called, so bad data leaves any earlier value in
    // place.
    if (!ParseNumber(args[2], n)) return Usage("REG_DWORD data is a number 0 to 4294967295, not " + args[2]);
    hive.WriteNumber(args[0], args[1], n);
  } else {
    return Usage("the type is REG_SZ or REG_DWORD, not " + type);
  }
  return kOk;
}

}  // namespace

// Options and positional arguments may be mixed, so --type can stand before or after the command.
// The loop only collects; the hive is chosen and opened after it, and one command is then run on
// it.
int main(int argc, char** argv) {
  enum class Which { User, Machine, File } which = Which::User;
  std::string hivePath, type;
  std::vector<std::string> positional;
  bool optionsDone = false, hiveChosen = false, typeGiven = false;
  // One hive per run: a second choice would silently win over the first.
  auto choose = [&](Which w) {
    if (hiveChosen) return false;
    hiveChosen = true;
    which = w;
    return true;
  };
  const char* const kOneHive = "--user, --machine and --hive choose one hive: give only one of them";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // A lone "-" and an empty argument count as positional; the empty one is needed as the NAME of
    // the default value. Data such as "-5" has to come after "--".
    if (!optionsDone && a.size() > 1 && a[0] == '-') {
      if (a == "--") {
        optionsDone = true;
      } else if (a == "--help" || a == "-h") {
        std::cout << kHelp;
        return kOk;
      } else if (a == "--version") {
        std::cout << "qxreg (qxd) " << kQxdVersion << "\n";
        return kOk;
      } else if (a == "--user") {
        if (!choose(Which::User)) return Usage(kOneHive);
      } else if (a == "--machine") {
        if (!choose(Which::Machine)) return Usage(kOneHive);
      } else if (a == "--hive") {
        // The step to the next argument comes first, so the FILE is consumed here and is not read
        // as an option or command.
        if (++i >= argc || !*argv[i]) return Usage("--hive needs a FILE");
        if (!choose(Which::File)) return Usage(kOneHive);
        hivePath = argv[i];
      } else if (a == "--type") {
        if (++i >= argc) return Usage("--type needs REG_SZ or REG_DWORD");
        if (typeGiven) return Usage("--type is given twice");
        typeGiven = true;
        type = argv[i];
        // From here on type is empty or one of the two names, so a misspelt type is refused before
        // any hive is opened.
        if (type != "REG_SZ" && type != "REG_DWORD") return Usage("the type is REG_SZ or REG_DWORD, not " + type);
      } else {
        return Usage("unknown option " + a);
      }
    } else {
      positional.push_back(a);
    }
  }
  if (positional.empty()) return Usage("no command given");
  std::string command = positional.front();
  std::vector<std::string> args(positional.begin() + 1, positional.end());
  // Because unknown commands end here, the last branch of the try block can treat what is left as
  // delete-key without testing for it.
  if (command != "query" && command != "add" && command != "delete-value" && command != "delete-key")
    return Usage("unknown command " + command);
  if (typeGiven && command != "add") return Usage("--type goes only with add");

  qxd::HiveOptions options;
  // Only query leaves the hive as it is; the other three commands write to it.
  options.readOnly = command == "query";
  if (which == Which::User) hivePath = qxd::UserHivePath();
  if (which == Which::Machine) {
    hivePath = qxd::MachineHivePath();
    // Programs read the machine hive without write access to its folder.
    options.wal = false;
  }
  // The number of arguments is checked before the hive is opened (or made).
  if (command == "query" && (args.empty() || args.size() > 2)) return Usage("query takes KEY and, if wanted, NAME");
  if (command == "add" && args.size() != 1 && args.size() != 3) return Usage("add takes KEY NAME DATA, or KEY alone");
  // The hive holds UTF-8 text; other bytes would be stored as they came and
  // read back as damaged text by every program of the suite.
  for (const auto& a : args)
    if (!qxd::IsValidUtf8(a)) return Usage("KEY, NAME and DATA must be UTF-8 text");
  try {
    if (command == "delete-value" || command == "delete-key") {
      std::size_t want = command == "delete-value" ? 2 : 1;
      if (args.size() != want)
        return Usage(command == "delete-value" ? "delete-value takes KEY NAME" : "delete-key takes KEY");
      // Applies to both delete commands: a KEY with nothing left after normalizing names the top
      // of the hive, and it is refused before the hive is opened.
      if (qxd::NormalizeKeyPath(args[0]).empty()) return Usage("the top of the hive cannot be deleted");
    }
    // Local to the try block, so the hive is destroyed on each return and also before the handler
    // below reports an error.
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
    // An invalid call is put down to the arguments and gives 2; other engine errors give 3, the
    // status for a hive that cannot be read or written.
    return e.Number() == qxd::err::kInvalidCall ? kUsage : kHiveError;
  }
}
