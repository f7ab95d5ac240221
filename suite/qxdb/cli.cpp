#include "suite/qxdb/cli.h"

#include <map>
#include <random>

#include "db/locks.h"
#include "db/session.h"
#include "log/run_state.h"
#include "platform/text.h"
#include "settings/secrets.h"
#include "settings/secrets_file.h"
#include "suite/qxdb/builders.h"

namespace qxd::admin {

namespace {

constexpr const char* kHelp = R"(qxdb - creates, fills and inspects the suite's databases

usage: qxdb [options] COMMAND ARGUMENTS...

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
  lock FILE NAME HOLDER   makes HOLDER the holder of the lock NAME when it is free (as another program would)
  unlock FILE NAME HOLDER frees the lock NAME when HOLDER holds it

options:
  --workgroup FILE        workgroup file of the workspace (without it: the engine's "Admin")
  --user NAME             user of the workspace (default "Admin")
  --user-password P       its password
  --password P            the database password (for opening and for creating)
  --secrets APPDIR        passwords from APPDIR/QXsecret.ini: the workgroup APPDIR/QXSYS.MDW, the user
                          "QXﾕｰｻﾞｰ" with the workgroup password, and the database password of --letter
  --letter X              database letter whose password --secrets gives (A-F, H, L, S, W; default S)
  --edition N             edition number for letter W (3, 9, 15, 18 take the VQ-maintenance password)
  --exclusive, --read-only
                          how the database is opened
  --help                  this text

Passwords given with options are visible to other users of this machine while
the command runs; on a shared machine use --secrets.
)";

struct Options {
  std::vector<std::string> positional;
  std::map<std::string, std::vector<std::string>> values;
  bool exclusive = false, readOnly = false, help = false;

  std::string One(const std::string& key, const std::string& fallback = {}) const {
    const auto it = values.find(key);
    return it == values.end() || it->second.empty() ? fallback : it->second.back();
  }
  const std::vector<std::string>& All(const std::string& key) const {
    static const std::vector<std::string> none;
    const auto it = values.find(key);
    return it == values.end() ? none : it->second;
  }
  bool Has(const std::string& key) const { return values.count(key) > 0; }
};

struct UsageError {
  std::string text;
};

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
      bool known = false;
      for (const auto& k : withValue) known = known || k == a;
      if (!known) throw UsageError{"unknown option " + a};
      if (i + 1 >= args.size()) throw UsageError{a + " needs a value"};
      o.values[a].push_back(args[++i]);
    } else {
      o.positional.push_back(a);
    }
  }
  return o;
}

struct Access {
  std::string workgroup, user = jet::kAdminUser, userPassword, password;
};

Access Passwords(const Options& o) {
  Access a;
  if (o.Has("--secrets")) {
    const std::string appDir = o.One("--secrets");
    std::string error;
    if (!LoadSecrets(appDir, error)) throw UsageError{error};
    const auto& s = TheSecrets();
    a.workgroup = appDir + "/" + kWorkgroupFileName;
    a.user = kWorkgroupUser;
    a.userPassword = s.WorkgroupPassword;
    const std::string letter = o.One("--letter", "S");
    if (letter.size() != 1) throw UsageError{"--letter takes one letter"};
    if (letter == "W" && IsVqMaintenanceEdition(ValInt(o.One("--edition", "0")))) {
      a.password = s.VqMaintenancePassword;
    } else {
      const auto it = s.DbPassword.find(letter[0]);
      a.password = it == s.DbPassword.end() ? std::string() : it->second;
    }
  }
  if (o.Has("--workgroup")) a.workgroup = o.One("--workgroup");
  if (o.Has("--user")) a.user = o.One("--user");
  if (o.Has("--user-password")) a.userPassword = o.One("--user-password");
  if (o.Has("--password")) a.password = o.One("--password");
  return a;
}

std::vector<Account> Accounts(const Options& o) {
  std::vector<Account> out;
  for (const auto& g : o.All("--group")) out.push_back({g, {}, {}, true});
  for (const auto& spec : o.All("--account")) {
    Account a;
    const auto first = spec.find(':');
    a.name = spec.substr(0, first);
    if (first != std::string::npos) {
      const auto second = spec.find(':', first + 1);
      a.password = spec.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
      if (second != std::string::npos) {
        std::string groups = spec.substr(second + 1);
        std::size_t pos = 0;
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

std::string RandomPassword() {
  std::random_device random;
  std::string p;
  for (int i = 0; i < 24; ++i) p += "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[random() % 36];
  return p;
}

void Need(const Options& o, std::size_t count, const std::string& what) {
  if (o.positional.size() < count + 1) throw UsageError{o.positional[0] + " needs " + what};
}

std::vector<jet::Value> Values(const Options& o, std::size_t from) {
  std::vector<jet::Value> out;
  for (std::size_t i = from; i < o.positional.size(); ++i) out.emplace_back(o.positional[i]);
  return out;
}

int Run(const Options& o, std::ostream& out) {
  const std::string& cmd = o.positional[0];
  if (cmd == "create-workgroup") {
    Need(o, 1, "FILE");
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
  jet::DBEngine().SetSystemDB(access.workgroup);
  jet::Workspace ws = jet::DBEngine().CreateWorkspace("qxdb", access.user, access.userPassword);
  auto open = [&] {
    Need(o, 1, "FILE");
    return ws.OpenDatabase(o.positional[1], o.exclusive, o.readOnly, ConnectText(access.password));
  };
  if (cmd == "create-system") {
    Need(o, 1, "FILE");
    CreateSystemDatabase(ws, o.positional[1], access.password, o.All("--lock")).Close();
  } else if (cmd == "create-list") {
    Need(o, 1, "FILE");
    CreateListDatabase(ws, o.positional[1], access.password).Close();
  } else if (cmd == "create-standard") {
    Need(o, 1, "FILE");
    if (!o.Has("--level")) throw UsageError{"create-standard needs --level"};
    std::vector<std::pair<std::string, std::string>> tables;
    for (const auto& t : o.All("--table")) {
      const auto colon = t.find(':');
      if (colon == std::string::npos) throw UsageError{"--table takes NAME:DESCRIPTION"};
      tables.emplace_back(t.substr(0, colon), t.substr(colon + 1));
    }
    CreateStandardDatabase(ws, o.positional[1], access.password, ValInt(o.One("--level")), tables).Close();
  } else if (cmd == "create-empty") {
    Need(o, 1, "FILE");
    const std::string locale = o.One("--locale", "japanese");
    if (locale != "japanese" && locale != "general") throw UsageError{"--locale is japanese or general"};
    std::string text = locale == "japanese" ? jet::dbLangJapanese : jet::dbLangGeneral;
    if (!access.password.empty()) text += ";PWD=" + access.password;
    ws.CreateDatabase(o.positional[1], text).Close();
  } else if (cmd == "add") {
    Need(o, 2, "FILE TABLE");
    std::vector<std::pair<std::string, jet::Value>> values;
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
    Need(o, 2, "FILE TABLE");
    auto db = open();
    DumpTable(db, o.positional[2], o.One("--index"), out);
  } else if (cmd == "tables") {
    auto db = open();
    DescribeDatabase(db, out);
  } else if (cmd == "rights") {
    auto db = open();
    DescribeRights(db, out);
  } else if (cmd == "exec") {
    Need(o, 2, "FILE SQL");
    auto db = open();
    out << db.Execute(o.positional[2], Values(o, 3), jet::dbFailOnError) << "\n";
  } else if (cmd == "select") {
    Need(o, 2, "FILE SQL");
    auto db = open();
    PrintSnapshot(db.Select(o.positional[2], Values(o, 3)), out);
  } else if (cmd == "lock" || cmd == "unlock") {
    Need(o, 3, "FILE NAME HOLDER");
    auto db = open();
    const long changed = cmd == "lock" ? LockRowTake(db, o.positional[2], o.positional[3])
                                       : LockRowRelease(db, o.positional[2], o.positional[3]);
    out << changed << "\n";
  } else {
    throw UsageError{"unknown command " + cmd};
  }
  return 0;
}

}  // namespace

int RunQxdb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    const Options o = Parse(args);
    if (o.help) {
      out << kHelp;
      return 0;
    }
    if (o.positional.empty()) throw UsageError{"no command"};
    return Run(o, out);
  } catch (const UsageError& e) {
    err << "qxdb: " << e.text << "\n(qxdb --help shows the commands)\n";
    return 2;
  } catch (const RuntimeError& e) {
    err << "qxdb: エラー " << e.Number() << ": " << e.Description() << "\n";
    return 1;
  }
}

}  // namespace qxd::admin
