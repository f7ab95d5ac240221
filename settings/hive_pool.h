// The connections of the process to its hive files: one per file, kept for the
// life of the process, since opening a hive (file checks, schema, journal mode)
// costs far more than the read it serves. Other programs of the suite write the
// same files meanwhile through their own connections; every read and write here
// is its own transaction, so each sees what they committed. A file replaced on
// disk (another inode), removed or created since is opened anew, and so is a
// connection whose process no longer holds its locks on the file (see
// hive_locks.h): other code of the process that opened and closed the file
// dropped them. For one thread: the connections have no mutex of their own.
#pragma once

#include <string>

#include "settings/hive.h"

namespace qxd {

// The connection to the hive at path. A read-only request is served by a
// writable connection when there is one; a writable request replaces a
// read-only one. Errors of the open are thrown as by the Hive constructor (and
// the failed connection is not kept).
Hive& PooledHive(const std::string& path, const HiveOptions& options = {});

// Closes every kept connection (for tests that change a file behind the pool's back).
void ClosePooledHives();

}  // namespace qxd
