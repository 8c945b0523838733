#pragma once

// Every identifier of the host's object model, role by role: geometry and spatial references, and
// the geodatabase (tables, features, cursors, filters, workspaces).

#include "host/GeometryIds.h"

#if __has_include("host/GeodatabaseIds.h")
#include "host/GeodatabaseIds.h"
#endif
#include "host/SolverIds.h"
#include "host/NetworkIds.h"
#include "host/ArrayIds.h"
