// The authorizer that a database's connection runs its caller's statements
// under.
#pragma once

namespace qxd::jet::detail {

// Checks a caller's statement while it is prepared (an SQLite authorizer whose
// argument is the DatabaseImpl): rights on every table it touches, and nothing
// but reading and changing rows.
int Authorize(void* arg, int action, const char* a, const char* b, const char*, const char*);

}  // namespace qxd::jet::detail
