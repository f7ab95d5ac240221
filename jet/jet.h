// The database engine: workgroup, workspaces, databases, table definitions,
// recordsets, containers and documents, with the engine's errors.
#pragma once

#include "jet/constants.h"
#include "jet/database.h"
#include "jet/engine.h"
#include "jet/errors.h"
#include "jet/properties.h"
#include "jet/recordset.h"
#include "jet/security.h"
#include "jet/tabledef.h"
#include "jet/value.h"
