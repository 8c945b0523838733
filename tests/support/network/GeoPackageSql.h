#pragma once

// Test support for damaging a stored network the way a hand, a tool or a bad disk would: one SQL
// statement run on a GeoPackage (SQLite's dialect, with GDAL's GeoPackage functions, so that the
// spatial-index triggers of a feature class run).
//
//   EXPECT_EQ(ExecuteGeoPackageSql(path, "UPDATE Streets SET Minutes = 'abc'"), "");

#include <string>
#include <vector>

namespace rovadel::test
{
// Runs the statement on the GeoPackage at path (a file or a /vsimem/ path), opened for update and
// closed again. Answers the empty text on success, else GDAL's message.
std::string ExecuteGeoPackageSql(const std::string& path, const std::string& sql);

// sql with each '?' replaced by the next of values as an SQL literal: a number where the whole
// value reads as one (so "1e20" stays a number and "9e999" is infinity), NULL for "NULL", else a
// quoted text.
std::string BindSqlValues(const std::string& sql, const std::vector<std::string>& values);
} // namespace rovadel::test
