/*
 * Turns a command line into options, checks them and runs one command on a database. RunQxdb
 * answers the version, passes init on, and otherwise calls Parse and then Run, which logs on with
 * the result of Passwords and uses the builders or SQL. Parse has to come first: later code reads
 * positional arguments and converted numbers without checking them again. Wrong arguments and
 * engine errors travel as exceptions to RunQxdb, which turns them into exit statuses 2 and 1.
 */
#include "suite/qxdb/cli.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string_view>

#include "db/locks.h"
#include "db/session.h"
#include "log/run_state.h"
#include "platform/text.h"
#include "settings/secrets.h"
#include "settings/secrets_file.h"
#include "qxd_version.h"
#include "suite/qxdb/builders.h"
#include "suite/qxdb/init_command.h"

namespace qxd::admin {

namespace {

// RunQxdb looks for the heading "commands:" with its line end to insert the help of init below it,
// so that heading must stay as it is.
constexpr const char* kHelp = R"(qxdb - creates, fills and inspects the suite's databases

usage: qxdb [options] COMMAND ARGUMENTS...
       qxdb init APPDIR --edition N --customer N [init options]

commands:
  create-workgroup FILE [--admin-password P] [--group NAME]... [--account NAME:PASSWORD[:GROUP,...]]...
                          a workgroup file with its users and groups (every user is in "Users");
                          with --secrets APPDIR also "QXﾕｰｻﾞｰ" in "Admins" with the workgroup
                          password; without --admin-password "Admin" gets a random password
  create-system FILE [--lock NAME]...
                          the system database: "S000", "S100", "Lock" with a free row per lock name
  create-list FILE        a list database: "Data", "Lock", "T000", "T001" with descriptions
  create-standard FILE --level N [--table NAME:DESCRIPTION]...
                          an installed standard database: "data" with the row "基本_標準"
                          (I000 = N) and one table per --table (the description begins with its year)
  create-empty FILE [--locale japanese|general]
  add FILE TABLE FIELD=VALUE...
                          adds one row (a FIELD without "=" is Null; values are converted to the field types)
  dump FILE TABLE [--index NAME]
                          the rows of a table, in the order of an index
  tables FILE             tables, fields, indexes and descriptions
  rights FILE             owners and rights of the documents
  exec FILE SQL [VALUE]...
                          an UPDATE, INSERT or DELETE statement; each VALUE is bound to one "?"
  select FILE SQL [VALUE]...
                          the rows of a SELECT statement
  lock FILE NAME HOLDER   makes HOLDER the holder of the lock NAME when it is free (as another program
                          would): prints 1 when taken, 0 when another holds it; a lock NAME without a row
                          is an error
  unlock FILE NAME HOLDER frees the lock NAME when HOLDER holds it: prints 1 when freed, else 0

options:
  --workgroup FILE        workgroup file of the workspace (without it: the engine's "Admin")
  --user NAME             user of the workspace (default "Admin")
  --user-password P       its password
  --password P            the database password (for opening and for creating)
  --secrets APPDIR        passwords from APPDIR/QXsecret.ini: the workgroup APPDIR/QXSYS.MDW, the user
                          "QXﾕｰｻﾞｰ" with the workgroup password, and the database password of --letter
  --letter X              database letter whose password --secrets gives (A-F, H, L, S, W; default S)
  --edition N             edition number 0-19 for letter W (3, 9, 15, 18 take the VQ-maintenance password)
  --exclusive, --read-only
                          how the database is opened
  --help                  this text
  --version               the version

Passwords given with options are visible to other users of this machine while
the command runs; on a shared machine use --secrets.

exit status: 0 success, 1 an engine error (its number and description), 2 wrong arguments.
)";

// The options that may be given more than once.
bool Repeatable(const std::string& option) {
  // Parse refuses a second use of any other option, so a repeated password or file cannot silently
  // replace the first.
  return option == "--lock" || option == "--table" || option == "--account" || option == "--group";
}

// The positional arguments of each command after its name: at least, at most
// (-1: no limit).
struct Arity {
  // The counts leave out the command itself, and names is the text shown in the error message.
  const char* command;
  int least, most;
  const char* names;
};
// A new command needs an entry here as well as a branch in Run. Without one Parse checks no count,
// and Run would read beyond the end of the positional arguments when the file is left out.
constexpr Arity kArities[] = {
    {"create-workgroup", 1, 1, "FILE"}, {"create-system", 1, 1, "FILE"}, {"create-list", 1, 1, "FILE"},
    {"create-standard", 1, 1, "FILE"},  {"create-empty", 1, 1, "FILE"},  {"add", 2, -1, "FILE TABLE"},
    {"dump", 2, 2, "FILE TABLE"},       {"tables", 1, 1, "FILE"},         {"rights", 1, 1, "FILE"},
    {"exec", 2, -1, "FILE SQL"},        {"select", 2, -1, "FILE SQL"},    {"lock", 3, 3, "FILE NAME HOLDER"},
    {"unlock", 3, 3, "FILE NAME HOLDER"},
};

// The command is positional[0] and its file positional[1]. The keys of values include the dashes,
// as in "--lock".
struct Options {
  std::vector<std::string> positional;
  std::map<std::string, std::vector<std::string>> values;
  bool exclusive = false, readOnly = false, help = false;

  // The fallback stands in for a missing option only. An option given with empty text returns that
  // empty text.
  std::string One(const std::string& key, const std::string& fallback = {}) const {
    const auto it = values.find(key);
    return it == values.end() || it->second.empty() ? fallback : it->second.back();
  }
  const std::vector<std::string>& All(const std::string& key) const {
    // Static, because the function returns a reference, and a local vector would be gone when the
    // caller reads it.
    static const std::vector<std::string> none;
    const auto it = values.find(key);
    return it == values.end() ? none : it->second;
  }
  bool Has(const std::string& key) const { return values.count(key) > 0; }
};

// Holds the message without the program name, which RunQxdb puts in front.
struct UsageError {
  std::string text;
};

// A whole number in decimal with an optional sign, within 32 bits.
std::optional<long> WholeNumber(const std::string& text) {
  // A sign counts only when something follows it. A lone "-" is therefore tested as a digit below
  // and refused, and empty text is refused by the next line.
  std::size_t at = text.size() > 1 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  // Ten digits are enough for 32 bits and keep stoll from overflowing. Leading zeros count, so
  // eleven digits are refused whatever their value.
  if (at == text.size() || text.size() - at > 10) return std::nullopt;
  for (std::size_t i = at; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  const long long n = std::stoll(text);
  // Ten digits can still be too large: 2147483648 passes the length test and is refused here. The
  // test is made in long long, because long may have only 32 bits.
  if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
  return static_cast<long>(n);
}

// Options may stand before, between or after the positional arguments. The checks of values follow
// once everything is collected, so their result does not depend on the order given.
Options Parse(const std::vector<std::string>& args) {
  static const std::vector<std::string> withValue = {"--workgroup", "--user",           "--user-password", "--password",
                                                     "--secrets",   "--letter",         "--edition",       "--index",
                                                     "--lock",      "--table",          "--level",         "--account",
                                                     "--group",     "--admin-password", "--locale"};
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--exclusive") {
      o.exclusive = true;
    } else if (a == "--read-only") {
      o.readOnly = true;
    } else if (a.rfind("--", 0) == 0 && a.size() > 2) {
      // Only arguments of three or more characters starting with two dashes get here. A lone "--"
      // and texts such as "-5" are positional.
      bool known = false;
      for (const auto& k : withValue) known = known || k == a;
      if (!known) throw UsageError{"unknown option " + a};
      if (i + 1 >= args.size()) throw UsageError{a + " needs a value"};
      if (o.Has(a) && !Repeatable(a)) throw UsageError{a + " is given twice"};
      // Takes the next argument whatever it looks like, so a password may begin with dashes. The
      // increment keeps the loop from reading the value again as an argument.
      o.values[a].push_back(args[++i]);
    } else {
      o.positional.push_back(a);
    }
  }
  // Exactly one character is required, because Passwords looks up the first character of the
  // letter.
  if (o.Has("--letter")) {
    const std::string letter = o.One("--letter");
    if (letter.size() != 1 || std::string_view("ABCDEFHLSW").find(letter[0]) == std::string_view::npos)
      throw UsageError{"--letter takes one of A-F, H, L, S, W, not " + letter};
  }
  // Passwords dereferences this number without a test of its own, so anything that is not a number
  // has to be stopped here.
  if (o.Has("--edition")) {
    const auto edition = WholeNumber(o.One("--edition"));
    if (!edition || *edition < 0 || *edition > 19) throw UsageError{"--edition takes a number 0-19"};
  }
  if (o.Has("--level") && !WholeNumber(o.One("--level"))) throw UsageError{"--level takes a whole number"};
  if (!o.positional.empty()) {
    const std::string& cmd = o.positional[0];
    // The command is not counted: "add FILE TABLE" gives 2, the least that add accepts. A most of
    // -1 skips the upper limit, so add can take further fields.
    const int given = static_cast<int>(o.positional.size()) - 1;
    for (const Arity& a : kArities) {
      if (cmd != a.command) continue;
      if (given < a.least) throw UsageError{cmd + " needs " + a.names};
      if (a.most >= 0 && given > a.most) throw UsageError{cmd + " takes " + a.names + ", not " + o.positional.back()};
    }
  }
  return o;
}

// Without any options this is the engine's "Admin" with no workgroup file and no passwords.
struct Access {
  std::string workgroup, user = jet::kAdminUser, userPassword, password;
};

// The secrets are filled in first and the single options after them, so an option given on the
// command line wins over the secrets. The letter and the edition matter only together with
// --secrets.
Access Passwords(const Options& o) {
  Access a;
  if (o.Has("--secrets")) {
    const std::string appDir = o.One("--secrets");
    std::string error;
    // Secrets that cannot be loaded count as a wrong argument, so the command ends with status 2
    // before anything is opened.
    if (!LoadSecrets(appDir, error)) throw UsageError{error};
    const auto& s = TheSecrets();
    a.workgroup = appDir + "/" + kWorkgroupFileName;
    a.user = kWorkgroupUser;
    a.userPassword = s.WorkgroupPassword;
    const std::string letter = o.One("--letter", "S");
    // Only letter W looks at the edition. With --edition 9 it takes the VQ-maintenance password,
    // with 4 or no edition the password of W itself.
    if (letter == "W" && IsVqMaintenanceEdition(*WholeNumber(o.One("--edition", "0")))) {
      a.password = s.VqMaintenancePassword;
    } else {
      const auto it = s.DbPassword.find(letter[0]);
      // A letter without an entry gives an empty password rather than an error here; whether the
      // database opens with it is left to the engine.
      a.password = it == s.DbPassword.end() ? std::string() : it->second;
    }
  }
  if (o.Has("--workgroup")) a.workgroup = o.One("--workgroup");
  if (o.Has("--user")) a.user = o.One("--user");
  if (o.Has("--user-password")) a.userPassword = o.One("--user-password");
  if (o.Has("--password")) a.password = o.One("--password");
  return a;
}

// Groups and users go into one list, which CreateWorkgroupFile sorts out by the group flag.
std::vector<Account> Accounts(const Options& o) {
  std::vector<Account> out;
  for (const auto& g : o.All("--group")) out.push_back({g, {}, {}, true});
  for (const auto& spec : o.All("--account")) {
    Account a;
    // Splits at the first two colons. In "u1:pw:Staff,Sales" they are at 2 and 5, so the password
    // is the 2 characters from 3 and the rest is the group list. A password given this way cannot
    // contain a colon.
    const auto first = spec.find(':');
    a.name = spec.substr(0, first);
    // A text without a colon is a user with an empty password and no groups of its own.
    if (first != std::string::npos) {
      const auto second = spec.find(':', first + 1);
      a.password = spec.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
      if (second != std::string::npos) {
        std::string groups = spec.substr(second + 1);
        std::size_t pos = 0;
        // Empty names between commas are skipped: "A,,B" gives A and B. The test allows pos to
        // equal the length, so a trailing comma leads to one more empty name and then to the
        // break.
        while (pos <= groups.size()) {
          const auto comma = groups.find(',', pos);
          const std::string g = groups.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
          if (!g.empty()) a.groups.push_back(g);
          if (comma == std::string::npos) break;
          pos = comma + 1;
        }
      }
    }
    out.push_back(a);
  }
  return out;
}

// The password is neither printed nor kept by the command, so a new workgroup file made this way
// has no usable logon as "Admin" until its password is reset.
std::string RandomPassword() {
  std::random_device random;
  std::string p;
  // The remainder runs from 0 to 35, which covers the 36 characters and never reaches the zero
  // that ends the literal.
  for (int i = 0; i < 24; ++i) p += "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[random() % 36];
  return p;
}

// The values go on as text in the order given, one for each "?" of the statement.
std::vector<jet::Value> Values(const Options& o, std::size_t from) {
  std::vector<jet::Value> out;
  for (std::size_t i = from; i < o.positional.size(); ++i) out.emplace_back(o.positional[i]);
  return out;
}

int Run(const Options& o, std::ostream& out, std::ostream& err) {
  const std::string& cmd = o.positional[0];
  // Handled before the logon below, because this command makes the workgroup file that a logon
  // would need. For it --secrets only supplies one more user, not the access.
  if (cmd == "create-workgroup") {
    std::vector<Account> accounts = Accounts(o);
    if (o.Has("--secrets")) {
      std::string error;
      if (!LoadSecrets(o.One("--secrets"), error)) throw UsageError{error};
      accounts.push_back({kWorkgroupUser, TheSecrets().WorkgroupPassword, {jet::kAdminsGroup}, false});
    }
    // "Admin" is in "Admins": without a password of its own, nobody may log on as it.
    CreateWorkgroupFile(o.positional[1], o.Has("--admin-password") ? o.One("--admin-password") : RandomPassword(),
                        accounts);
    return 0;
  }
  const Access access = Passwords(o);
  // Set before the workspace is created, because the logon checks the user and password against
  // this workgroup file.
  jet::DBEngine().SetSystemDB(access.workgroup);
  jet::Workspace ws = jet::DBEngine().CreateWorkspace("qxdb", access.user, access.userPassword);
  // Called only in the branches that work on an existing database; the create commands must not
  // try to open a file that is yet to be made.
  auto open = [&] {
    return ws.OpenDatabase(o.positional[1], o.exclusive, o.readOnly, ConnectText(access.password));
  };
  if (cmd == "create-system") {
    CreateSystemDatabase(ws, o.positional[1], access.password, o.All("--lock")).Close();
  } else if (cmd == "create-list") {
    CreateListDatabase(ws, o.positional[1], access.password).Close();
  } else if (cmd == "create-standard") {
    // Parse checks the form of --level only when it is given. This test makes sure it is there, so
    // the dereference below always finds a number.
    if (!o.Has("--level")) throw UsageError{"create-standard needs --level"};
    std::vector<std::pair<std::string, std::string>> tables;
    for (const auto& t : o.All("--table")) {
      // Splits at the first colon, so the description may contain further colons but the table
      // name may not.
      const auto colon = t.find(':');
      if (colon == std::string::npos) throw UsageError{"--table takes NAME:DESCRIPTION"};
      tables.emplace_back(t.substr(0, colon), t.substr(colon + 1));
    }
    CreateStandardDatabase(ws, o.positional[1], access.password, *WholeNumber(o.One("--level")), tables).Close();
  } else if (cmd == "create-empty") {
    const std::string locale = o.One("--locale", "japanese");
    if (locale != "japanese" && locale != "general") throw UsageError{"--locale is japanese or general"};
    // The password is part of the locale text, as in the builders, and is added only when there is
    // one.
    std::string text = locale == "japanese" ? jet::dbLangJapanese : jet::dbLangGeneral;
    if (!access.password.empty()) text += ";PWD=" + access.password;
    ws.CreateDatabase(o.positional[1], text).Close();
  } else if (cmd == "add") {
    std::vector<std::pair<std::string, jet::Value>> values;
    // Fields start at 3, after the command, the file and the table. The first "=" separates:
    // "A001=x=y" stores "x=y", "A001=" stores empty text and "A001" alone stores Null.
    for (std::size_t i = 3; i < o.positional.size(); ++i) {
      const std::string& v = o.positional[i];
      const auto eq = v.find('=');
      if (eq == std::string::npos)
        values.emplace_back(v, jet::Value::Null());
      else
        values.emplace_back(v.substr(0, eq), jet::Value(v.substr(eq + 1)));
    }
    auto db = open();
    AddRow(db, o.positional[2], values);
  } else if (cmd == "dump") {
    auto db = open();
    DumpTable(db, o.positional[2], o.One("--index"), out);
  } else if (cmd == "tables") {
    auto db = open();
    DescribeDatabase(db, out);
  } else if (cmd == "rights") {
    auto db = open();
    DescribeRights(db, out);
  } else if (cmd == "exec") {
    auto db = open();
    // With dbFailOnError a statement that fails raises an error, which ends in status 1, instead
    // of passing over the rows it could not change.
    out << db.Execute(o.positional[2], Values(o, 3), jet::dbFailOnError) << "\n";
  } else if (cmd == "select") {
    auto db = open();
    PrintSnapshot(db.Select(o.positional[2], Values(o, 3)), out);
  } else if (cmd == "lock" || cmd == "unlock") {
    auto db = open();
    const std::string& name = o.positional[2];
    // Without its row a lock can be neither taken nor freed; 0 would read as "held by another".
    if (db.Select("SELECT A000 FROM Lock WHERE A000 = ?", {name}).rows.empty()) {
      err << "qxdb: the lock " << name << " has no row in Lock\n";
      return 1;
    }
    // Taken or not, the exit status is 0, so a script has to read the printed 1 or 0 to know the
    // outcome.
    const long changed = cmd == "lock" ? LockRowTake(db, name, o.positional[3]) : LockRowRelease(db, name, o.positional[3]);
    out << changed << "\n";
  } else {
    // Reached only after the logon, so with wrong access data the engine error is reported instead
    // of the unknown command.
    throw UsageError{"unknown command " + cmd};
  }
  return 0;
}

}  // namespace

// The version and init are recognised only as the first argument; anywhere else they are treated
// like other arguments.
int RunQxdb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty() && args[0] == "--version") {
    out << "qxdb (qxd) " << kQxdVersion << "\n";
    return 0;
  }
  // init has options of its own that Parse would refuse, so it gets the remaining arguments
  // unparsed. With --help it goes on to Parse instead, so that the common help is printed.
  if (!args.empty() && args[0] == "init" && std::find(args.begin(), args.end(), "--help") == args.end())
    return RunInit({args.begin() + 1, args.end()}, out, err);
  try {
    const Options o = Parse(args);
    if (o.help) {
      const std::string help = kHelp;
      // Ten is the length of "commands:" with its line end, so the text is cut just below the
      // heading and the help of init comes first in the list.
      const std::size_t commands = help.find("commands:\n") + 10;
      out << help.substr(0, commands) << kInitHelp << help.substr(commands);
      return 0;
    }
    if (o.positional.empty()) throw UsageError{"no command"};
    return Run(o, out, err);
  } catch (const UsageError& e) {
    err << "qxdb: " << e.text << "\n(qxdb --help shows the commands)\n";
    return 2;
  } catch (const RuntimeError& e) {
    err << "qxdb: エラー " << e.Number() << ": " << e.Description() << "\n";
    return 1;
  }
}

}  // namespace qxd::admin
