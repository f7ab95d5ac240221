// A second process for the engine tests.
//   jet_probe open PATH EXCLUSIVE CONNECT   opens and prints the error number (0 when it opened)
//   jet_probe hold PATH EXCLUSIVE SECONDS   opens, prints "ready", keeps it open, exits
//   jet_probe write PATH                    adds rows to table "T" until killed
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "jet/jet.h"

using namespace qxd;

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string cmd = argv[1], path = argv[2];
  try {
    auto ws = jet::DBEngine().CreateWorkspace("P", "Admin", "");
    if (cmd == "open") {
      auto db = ws.OpenDatabase(path, argc > 3 && std::string(argv[3]) == "1", false, argc > 4 ? argv[4] : "");
      std::printf("0\n");
    } else if (cmd == "hold") {
      auto db = ws.OpenDatabase(path, argc > 3 && std::string(argv[3]) == "1", false);
      std::printf("ready\n");
      std::fflush(stdout);
      sleep(static_cast<unsigned>(argc > 4 ? std::atoi(argv[4]) : 2));
    } else if (cmd == "write") {
      auto db = ws.OpenDatabase(path);
      auto rs = db.OpenRecordset("T");
      std::printf("ready\n");
      std::fflush(stdout);
      for (long i = 0;; ++i) {
        db.BeginTrans();
        for (int j = 0; j < 20; ++j) {
          rs.AddNew();
          rs.SetField("K", "w" + std::to_string(i * 20 + j));
          rs.SetField("N", i);
          rs.SetField("M", std::string(2000, 'x'));
          rs.Update();
        }
        db.CommitTrans();
      }
    }
  } catch (const RuntimeError& e) {
    std::printf("%ld\n", e.Number());
  }
  return 0;
}
