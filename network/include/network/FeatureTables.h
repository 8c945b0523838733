#pragma once

// Tables over the host's tables and feature classes.

#include "core/CMyUnkPtr.h"
#include "network/CTableI.h"

#include <cstdint>

namespace rovadel::host
{
struct ITable;
}

// A table over a host table (or the table face of a feature class) whose class and source id is
// id. The field list is built on first use. Throws std::bad_alloc only.
CMyUnkPtr<CTableI> CreateFeatureTable(rovadel::host::ITable* table, std::uint32_t id = kNoTableId);
