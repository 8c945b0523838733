// The network store's queries (SqliteQueries.h), in the host's SQLite part (SqlitePart.h).

#include "sqlite/SqlitePart.h"

#include <sqlite3.h>

namespace rovadel::host::detail
{
namespace
{
// Runs queries on a connection it either owns or borrows; m_owned decides whether the destructor
// closes it.
class Queries final : public SqliteQueries
{
  public:
    Queries(sqlite3* db, bool owned, std::vector<unsigned char> bytes) noexcept
        : m_bytes(std::move(bytes)), m_db(db), m_owned(owned)
    {
    }
    // The close runs before the members are destroyed, so m_bytes outlives the connection that
    // reads from it.
    ~Queries() override
    {
        if (m_owned)
            sqlite3_close(m_db);
    }
    Queries(const Queries&) = delete;
    Queries& operator=(const Queries&) = delete;

    // True only when the query ran to its last row. A stop asked for by read leaves step at
    // SQLITE_ROW and so gives false, as an error does; prepared tells a statement that did not
    // compile from either.
    bool Rows(const char* query, const RowFunction& read, bool* prepared) override
    {
        sqlite3_stmt* statement = nullptr;
        const bool takes = sqlite3_prepare_v2(m_db, query, -1, &statement, nullptr) == SQLITE_OK;
        if (prepared != nullptr)
            *prepared = takes;
        if (!takes)
        {
            sqlite3_finalize(statement);
            return false;
        }
        std::vector<gdb::RecordValue> values(
            static_cast<std::size_t>(sqlite3_column_count(statement)));
        int step = SQLITE_ROW;
        for (std::size_t i = 0; (step = sqlite3_step(statement)) == SQLITE_ROW; ++i)
        {
            // The same values are refilled for each row, and text and blobs point into SQLite's
            // memory until the next step, so read has to copy what it keeps.
            for (std::size_t c = 0; c < values.size(); ++c)
                values[c] = ValueOf(sqlite3_column_value(statement, static_cast<int>(c)));
            if (!read(values, i))
                break;
        }
        sqlite3_finalize(statement);
        return step == SQLITE_DONE;
    }

  private:
    static gdb::RecordValue ValueOf(sqlite3_value* v)
    {
        gdb::RecordValue value;
        // The type is taken first, since asking for a value in another form may convert it.
        value.type = sqlite3_value_type(v);
        switch (value.type)
        {
        case SQLITE_INTEGER:
            value.integer = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            value.real = sqlite3_value_double(v);
            break;
        case SQLITE_TEXT:
            value.bytes = sqlite3_value_text(v);
            // Asked after the text, so that the size is that of the UTF-8 form, without the
            // terminator.
            value.size = static_cast<std::size_t>(sqlite3_value_bytes(v));
            break;
        case SQLITE_BLOB:
            value.bytes = static_cast<const std::uint8_t*>(sqlite3_value_blob(v));
            value.size = static_cast<std::size_t>(sqlite3_value_bytes(v));
            break;
        // A NULL carries its type alone.
        default:
            break;
        }
        return value;
    }

    std::vector<unsigned char> m_bytes; // of a file of GDAL's memory, read by SQLite
    sqlite3* m_db;
    bool m_owned;
};
} // namespace

std::unique_ptr<SqliteQueries>
QueriesOf(const std::string& path, bool inMemory, std::vector<unsigned char> bytes)
{
    sqlite3* db = nullptr;
    const bool opened =
        inMemory
            ? sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                  sqlite3_deserialize(db, "main", bytes.data(),
                                      static_cast<sqlite3_int64>(bytes.size()),
                                      static_cast<sqlite3_int64>(bytes.size()),
                                      SQLITE_DESERIALIZE_READONLY) == SQLITE_OK
            : sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                              nullptr) == SQLITE_OK;
    if (!opened)
    {
        // A failed open can still leave a handle to be closed; closing null does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    // SQLite reads the deserialized bytes in place; moving the vector hands over its buffer
    // without changing the address SQLite holds.
    return std::make_unique<Queries>(db, true, std::move(bytes));
}

// The caller keeps the connection and must leave it open as long as the returned object is used.
std::unique_ptr<SqliteQueries> QueriesOn(sqlite3* db)
{
    return db != nullptr ? std::make_unique<Queries>(db, false, std::vector<unsigned char>())
                         : nullptr;
}
} // namespace rovadel::host::detail
