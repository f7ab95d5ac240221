// qxsample: writes sample maintenance data and a matching installation.
#include <clocale>
#include <iostream>

#include "suite/qxsample/cli.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::vector<std::string> args(argv + 1, argv + argc);
  return qxd::sample::RunQxsample(args, std::cout, std::cerr);
}
