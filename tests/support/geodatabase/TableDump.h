#pragma once

// Reading tables back through the host interfaces as canonical text, for tests that compare two
// stores of the same rows (row by row, every field and every vertex).
//
//   EXPECT_EQ(DumpTable(memoryTable), DumpTable(geoPackageTable));

#include "host/geodatabase/Tables.h"
#include "host/geodatabase/Workspace.h"

#include <string>
#include <vector>

namespace rovadel::test
{
// The table's fields (name and type) on the first line, then one line per row in cursor order:
// the values by position joined by "|" (numbers with 17 significant digits, texts as UTF-8, null
// as "null"), a shape as its type and its vertices part by part. Failures give a line starting
// with "error".
std::string DumpTable(host::ITable* table);

// The names of the workspace's tables and feature classes, in the workspace's order.
std::vector<std::string> TableNames(host::IWorkspace* workspace);

// Every table and feature class of the workspace, each as "# <name>" and its DumpTable.
std::string DumpWorkspace(host::IWorkspace* workspace);
} // namespace rovadel::test
