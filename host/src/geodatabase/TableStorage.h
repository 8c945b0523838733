#pragma once

// The host faces of a geodatabase are written once, over what a storage of rows gives them. Two
// storages implement them: the GeoPackage one (Gpkg*.cpp: rows read and written through GDAL) and
// the memory one (Memory*.cpp: rows kept in field tables and row pools). What really differs
// between them (how rows are read, stored and inserted; transactions, the spatial index, feature
// datasets and domains of the GeoPackage) stays in the storage.
//
// Which face lives where:
// - TableFace (TableFace.h): tables and feature classes (ITable, IFeatureClass and the dataset,
//   load and random-access faces), with what both storages do before they store: the field
//   layout and lookup, the check of a value (CheckValue) and of a shape (ShapeToStore), what a
//   filter asks (ReadFilterParts; FilterHits in FilterParts.h puts the selected rows in cursor
//   order), the index listing over the indexes the storage keeps (StoredIndexes). GpkgTable and
//   MemoryTable derive from it, answer its storage hooks (the storage interface), and keep the
//   face whose work is their own (the GeoPackage's feature dataset).
// - TableRow (TableRow.h): rows, features and buffers. Each storage derives its row (Row,
//   MemoryRow), holding the row's content in its own form (a GDAL feature; values converted as
//   the memory tables keep them) and answering TableRow's content hooks.
// - TableCursor (TableCursor.h): the search and insert cursors of both storages, over
//   TableFace's hooks and the storage's RowReader.
// - WorkspaceFace (WorkspaceFace.h): workspaces (IWorkspace, IFeatureWorkspace, IDataset).
//   GpkgWorkspace and MemoryWorkspace derive from it and keep their dataset listings; the
//   GeoPackage also its feature datasets, domains and class container. The fields of a new class
//   are read and checked once for both (ClassSchema.h).
// - A face may stand for another table (TableFace::StandFor and Served): the solver's classes
//   (host/src/solver/SolverClassObject.h) are TableFaces whose storage hooks go to the class they
//   stand for, and whose rows and cursors are that class's.
//
// A third storage derives its table from TableFace (answering the hooks, with a RowReader of its
// own), its rows from TableRow and its workspace from WorkspaceFace; the cursors come with
// TableFace. It calls LayOut once its fields are made (the shape's kind is read from the shape
// field's definition), and overrides the defaults where it has more: ChangeLoadMode
// (transactions), get_FeatureDataset and the feature dataset faces of WorkspaceFace. The faces it
// writes itself run in the boundary every face runs in (GdbSupport.h): GuardOut for a face with an
// out-parameter, GuardObject for one that hands out an object, PutOut for a plain answer.

#include "GdbSupport.h"
#include "host/geodatabase/Tables.h"
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <vector>

namespace rovadel::host::gdb
{
class TableRow;

// The rows of a search cursor, read by its storage.
class RowReader
{
  public:
    explicit RowReader(std::vector<std::int64_t> ids) : m_ids(std::move(ids)) {}
    virtual ~RowReader() = default;
    // The row object of the next id that still has a stored row (ids whose rows were deleted
    // since the search are passed over); null past the last id. With recycled (an object this
    // reader handed out before), that object refilled with the row instead of a new one.
    ComPtr<TableRow> Next(TableRow* recycled);

  protected:
    const std::vector<std::int64_t>& Ids() const noexcept { return m_ids; }
    // The row of the id at that place of the list as Next hands it out; null when the id has no
    // stored row. Called for each place in order.
    virtual ComPtr<TableRow> ReadAt(std::size_t at, TableRow* recycled) = 0;

  private:
    std::vector<std::int64_t> m_ids;
    std::size_t m_next = 0;
};

// A reader that reads each row by a function of the id and the object to recycle (a storage with
// nothing to read ahead).
template <class Read> class RowReaderOf final : public RowReader
{
  public:
    RowReaderOf(std::vector<std::int64_t> ids, Read read)
        : RowReader(std::move(ids)), m_read(std::move(read))
    {
    }

  protected:
    ComPtr<TableRow> ReadAt(std::size_t at, TableRow* recycled) override
    {
        return m_read(Ids()[at], recycled);
    }

  private:
    Read m_read;
};

} // namespace rovadel::host::gdb
