#pragma once

// A workspace of tables and feature classes kept in memory (MemoryTable.h): created and opened by
// name like a GeoPackage's, with no file behind it. Its path is empty. A workspace read from a
// file (ReadFrom) answers that file's path and reads each of its tables when first opened; it
// takes no new tables and its tables take no writes.

#include "MemoryTable.h"
#include "SqlitePages.h"
#include "WorkspaceFace.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace rovadel::host::gdb
{
class MemoryWorkspace;

// The tables of a file a memory workspace is read from.
class MemoryTableSource
{
  public:
    virtual ~MemoryTableSource() = default;
    // The tables and feature classes of the file, each with whether it is a feature class.
    virtual std::vector<std::pair<std::string, bool>> TableNames() = 0;
    // The table of that name (as TableNames gives it), read into a new table of the workspace:
    // in full, or with fields (names, without regard to case), the values of those fields, the
    // object ids and the shapes, the other values left for when a row is first asked for
    // (MemoryTable::DeferValues). textsFit: the caller knows that every text of the table fits
    // its field (its file says so), so the texts left for later are not looked at now; one that
    // does not fit is still refused, when its row is completed.
    virtual ComPtr<MemoryTable> ReadTable(MemoryWorkspace* workspace,
                                          const std::string& name,
                                          const std::vector<std::string>* fields = nullptr,
                                          bool textsFit = false) = 0;
    // The SQLite connection the tables are read through, open for reading as long as the source
    // lives, for a reader of the file's tables beside the workspace's (the network's stored
    // topology); null when there is none.
    virtual sqlite3* Connection() noexcept { return nullptr; }
    // A table of the file read straight from its pages under a read lock of the source's own,
    // without a statement: row(values) for each row in rowid order, values those of columns
    // (names, without regard to case) as SQLite reads them, valid during the call. 1 once read,
    // 0 when row answers false, -1 when the source does not read the table so (the schema has
    // changed since the catalogue was read, a column is missing, a record is out of shape): the
    // caller reads it through Connection().
    virtual int ReadStoredRows(std::string_view table,
                               const std::vector<std::string>& columns,
                               const std::function<bool(const std::vector<RecordValue>&)>& row)
    {
        return -1;
    }
    // The file's schema entries of that type ("table", "trigger", ...) as (name, sql), as the
    // catalogue read them; false when the source did not read them itself (the caller asks
    // Connection()).
    virtual bool SchemaEntries(std::string_view type,
                               std::vector<std::pair<std::string, std::string>>& entries)
    {
        return false;
    }
    // A hold of the source's read lock for as long as the hold lives: the reads of the file made
    // meanwhile share it (one lock for many reads; a writer of the file waits for its end). Null
    // when the source holds none so.
    virtual std::shared_ptr<void> HoldReads() { return nullptr; }
};

// The faces of WorkspaceFace over memory tables.
class MemoryWorkspace final : public WorkspaceFace<>
{
  public:
    // New feature classes of every feature type store simple features.
    MemoryWorkspace() noexcept : WorkspaceFace(false, false) {}
    ~MemoryWorkspace() override;

    // The face whose work is the memory's own: the tables listed (and no feature datasets).
    HRESULT get_Datasets(std::int32_t type, IEnumDataset** datasets) override;

    // A new feature class or table of that name with the schema of another (sharing its frozen
    // fields).
    ComPtr<MemoryTable> CreateLike(const std::string& name, const MemorySchema& schema);

    // Makes this (new, empty) workspace the one of the file at path, its tables read from source.
    void ReadFrom(std::string path, std::unique_ptr<MemoryTableSource> source);
    // The table or feature class of that name (ignoring case); null when none. A table not yet
    // read from the workspace's file is read with the values of those fields, its rows completed
    // when they are first asked for (MemoryTableSource::ReadTable, textsFit too).
    MemoryTable* OpenReading(std::string_view name,
                             const std::vector<std::string>& fields,
                             bool textsFit = false)
    {
        return Find(name, &fields, textsFit);
    }
    // The source's connection to the file (MemoryTableSource::Connection); null for a workspace
    // not read from a file.
    sqlite3* SourceConnection() const noexcept
    {
        return m_source ? m_source->Connection() : nullptr;
    }
    // The source the workspace's tables are read from; null for a workspace not read from a file.
    MemoryTableSource* Source() const noexcept { return m_source.get(); }

  protected:
    ComPtr<TableFace> OpenClass(std::string_view name) override;
    ComPtr<TableFace> CreateClass(const std::string& name,
                                  IFields* fields,
                                  bool feature,
                                  const std::string& shapeFieldName) override;

  private:
    // The table of that name (ignoring case), read from the source when first asked for; null
    // when none.
    MemoryTable* Find(std::string_view name,
                      const std::vector<std::string>* fields = nullptr,
                      bool textsFit = false);
    // Fails unless a new table of that name may be made: the workspace is not read from a file,
    // the name is usable and no table has it.
    void CheckNewName(const std::string& name);
    // Keeps a new table among the workspace's.
    ComPtr<MemoryTable> Keep(ComPtr<MemoryTable> table);

    std::vector<ComPtr<MemoryTable>> m_tables;
    std::unique_ptr<MemoryTableSource> m_source;
    std::vector<std::pair<std::string, bool>> m_sourceNames; // the source's tables
};
} // namespace rovadel::host::gdb
