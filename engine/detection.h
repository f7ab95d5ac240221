// The two ways of finding the kinds of maintenance data in a data folder: by
// the list database shipped with the data, or by file names alone. Both set
// the detection word and the kinds' folders of the call.
#pragma once

#include "engine/han_call.h"
#include "sys/lzh.h"

namespace qxd {

// ListDatabase into Databases(91) and InstalledList into Databases(92), the
// comparisons, both closed again.
void DetectByList(HanCall& call);
void DetectByNames(HanCall& call);

// The standard revision's marker through the archive library; a missing
// library is installed once from the data folder's "qx/update" and the marker
// read again.
ArchiveMarker ReadStandardMarker(HanCall& call, const std::string& archive, long& first, long& second);

// Whether an error is the archive library missing.
bool IsArchiveLibraryMissing(long number, const std::string& description);

}  // namespace qxd
