// OsName: the operating-system text of the user-information report. The
// version query knows no Windows platform here, so it is "不明" (unknown).
#pragma once

#include <string>

namespace qxd {

std::string OsName();

}  // namespace qxd
