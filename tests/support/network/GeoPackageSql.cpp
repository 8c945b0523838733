/*
 * Runs one SQL statement on a GeoPackage through GDAL and prepares such statements by writing
 * values into their question marks. The two functions share no state: a caller binds first, then
 * executes the text.
 */
#include "support/network/GeoPackageSql.h"

#include <charconv>
#include <cpl_error.h>
#include <gdal_priv.h>
#include <memory>

namespace rovadel::test
{
std::string ExecuteGeoPackageSql(const std::string& path, const std::string& sql)
{
    GDALAllRegister();
    CPLPushErrorHandler(CPLQuietErrorHandler);
    CPLErrorReset();
    std::string error;
    {
        // The inner block closes the dataset before the error handler is popped, so messages from
        // closing stay quiet too.
        const char* const drivers[] = {"GPKG", nullptr};
        std::unique_ptr<GDALDataset> dataset(GDALDataset::Open(
            path.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, drivers, nullptr, nullptr));
        if (!dataset)
            error = "cannot open " + path;
        else
        {
            OGRLayer* result = dataset->ExecuteSQL(sql.c_str(), nullptr, nullptr);
            if (result != nullptr)
                dataset->ReleaseResultSet(result);
            // A null result is normal for a statement that yields no rows, so the error state
            // decides.
            if (CPLGetLastErrorType() >= CE_Failure)
                error = CPLGetLastErrorMsg();
        }
    }
    CPLPopErrorHandler();
    return error;
}

std::string BindSqlValues(const std::string& sql, const std::vector<std::string>& values)
{
    std::string out;
    std::size_t next = 0;
    for (const char c : sql)
    {
        // Question marks beyond the last value stay as they are.
        if (c != '?' || next >= values.size())
        {
            out += c;
            continue;
        }
        const std::string& value = values[next++];
        double number = 0.0;
        const auto [end, ec] =
            std::from_chars(value.data(), value.data() + value.size(), number);
        // "1-2" has only permitted characters, but parsing stops after the 1, so it becomes quoted
        // text.
        if (value == "NULL")
            out += "NULL";
        else if (!value.empty() && value.find_first_not_of("0123456789-.eE") == std::string::npos &&
                 end == value.data() + value.size() &&
                 (ec == std::errc() || ec == std::errc::result_out_of_range))
            out += value; // SQLite reads an out-of-range number as infinity
        else
        {
            out += '\'';
            for (const char t : value)
                out += t == '\'' ? std::string("''") : std::string(1, t);
            out += '\'';
        }
    }
    return out;
}
} // namespace rovadel::test
