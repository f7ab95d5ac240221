// A second program of the database tests, working on an installation made by
// the test (passwords from its QXsecret.ini).
//   db_worker race APPDIR HOLDER
//       prints "ready", waits for a line on its input, takes the lock
//       "Maintenance" (as QXD with ProcessLock when HOLDER is "Maintenance", as
//       another program under HOLDER otherwise) and prints 1 when HOLDER holds it.
//   db_worker history APPDIR LIST INSTALLED
//       records files in the installed list again and again until killed.
//   db_worker create APPDIR LIST FOLDER
//       creates installed lists FOLDER/0.mdb, 1.mdb, ... until killed.
//   db_worker create-full APPDIR LIST NEW BYTES
//       creates the installed list NEW once with no file allowed to grow past
//       BYTES, as on a disk that is full there; exits 1 when the creation fails.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "db/installed_list.h"
#include "db/locks.h"
#include "db/mainte_history.h"
#include "db/session.h"
#include "log/run_state.h"
#include "settings/secrets_file.h"

using namespace qxd;

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string cmd = argv[1];
  Run().AppDir = argv[2];
  Run().LogDir = argv[2];
  std::string error;
  if (!LoadSecrets(argv[2], error)) {
    std::cerr << error << "\n";
    return 3;
  }
  std::string msg;
  if (const long erc = StartDatabaseSession(msg)) {
    std::cerr << erc << " " << msg << "\n";
    return 4;
  }
  try {
    if (cmd == "race" && argc > 3) {
      const std::string holder = argv[3];
      std::cout << "ready" << std::endl;
      std::string go;
      std::getline(std::cin, go);
      bool held;
      if (holder == "Maintenance") {
        held = ProcessLock("Maintenance");
      } else {
        try {
          LockRowTake(Db().Databases[1], "Maintenance", holder);
        } catch (const RuntimeError&) {
        }
        held = ProcessLockHeldBy("Maintenance", holder);
      }
      std::cout << (held ? 1 : 0) << std::endl;
    } else if (cmd == "history" && argc > 4) {
      Db().Databases[91] = Db().Workspace.OpenDatabase(argv[3], true, true, ConnectText(Dpwd("W")));
      Db().Databases[92] = Db().Workspace.OpenDatabase(argv[4], false, false, ConnectText(Dpwd("W")));
      std::cout << "ready" << std::endl;
      for (;;) {
        MainteHistoryPut("qx\\標準\\", "qx標準.lzh");
        MainteHistoryPut("差分\\", "0412.lzh");
      }
    } else if (cmd == "create-full" && argc > 5) {
      std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
      const rlim_t bytes = std::strtoull(argv[5], nullptr, 10);
      const rlimit limit{bytes, bytes};
      setrlimit(RLIMIT_FSIZE, &limit);
      std::cout << "ready" << std::endl;
      InstalledListCreate(argv[3], argv[4]);
    } else if (cmd == "create" && argc > 4) {
      std::cout << "ready" << std::endl;
      for (int i = 0;; ++i) InstalledListCreate(argv[3], std::string(argv[4]) + "/" + std::to_string(i) + ".mdb");
    }
  } catch (const RuntimeError& e) {
    std::cerr << e.Number() << " " << e.Description() << "\n";
    return 1;
  }
  return 0;
}
