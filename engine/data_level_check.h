// Whether a standard revision of a data level and year is still needed by the
// installed standard database.
#pragma once

#include <string>

#include "engine/han_call.h"

namespace qxd {

// True when level is not below the installed level (I000 of the row "基本_標準"
// of table "data") and no data table of the database is described with a year
// of at least year. The database is opened exclusively and read-only through
// Databases(0) and Recordsets(0), which are released again.
// On an error (other than a table without description) the error box is shown
// and failed is set; the answer is then true when the error came while the
// tables were examined, false when it came before (nothing was learnt).
bool DataLevelCheck(const std::string& dbPath, long level, long year, bool& failed);

// The level check of the standard-revision archive of the call's data folder:
// DataLevelCheck with the archive's marker, or with 22 and 0 without one.
// An archive that lies there but cannot be read says nothing of its level: when
// the check would then take the revision for installed, that is an error
// naming the file (57), not a revision without marker.
bool StandardRevisionNeeded(HanCall& call, bool& failed);

}  // namespace qxd
