// qxdb: the admin tool for the suite's databases.
#include <clocale>
#include <iostream>

#include "suite/qxdb/cli.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::vector<std::string> args(argv + 1, argv + argc);
  return qxd::admin::RunQxdb(args, std::cout, std::cerr);
}
