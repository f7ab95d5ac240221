#include "forms/run_driver.h"

namespace qxd {

RunDriverFn& RunDriver() {
  static RunDriverFn driver;
  return driver;
}

void CallRunDriver(const std::string& folder) {
  // A copy: the driver may replace itself (a test, or start-up) while it runs.
  RunDriverFn driver = RunDriver();
  if (driver) driver(folder);
}

}  // namespace qxd
