#include "net/os_name.h"

namespace qxd {

std::string OsName() { return "不明"; }

}  // namespace qxd
