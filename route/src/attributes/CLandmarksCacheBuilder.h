#pragma once

// The build of a route's landmark index: the landmark tables of the flag-0 landmark sources, the
// enumerators over their rows, the record evaluators that decide what a row is to an element,
// and CLandmarksCacheBuilder, which lives only while the index is built.

#include "core/CMyArray.h"
#include "core/CMyHashTable.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "route/CLandmarksCache.h"
#include "route/SourceClassTable.h"

#include <cstdint>

class CLandmarksSetupI;
class CPathI;
class CRecBrowserI;
class CTableI;

// "LMType" codes.
inline constexpr std::int32_t kLandmarkGuidance = 0;    // "JG"
inline constexpr std::int32_t kLandmarkPassage = 1;     // "PG"
inline constexpr std::int32_t kLandmarkPreposition = 2; // "RG"

// One row of a landmark table as read.
struct SLandmarkRow
{
    std::int32_t kind = 0;
    std::uint32_t associationId = 0;
    std::uint32_t importance = 0;
    CMyString name;
    CMyString preposition;
    std::uint32_t edgeObjectId = 0;
    std::uint32_t edgeClassId = 0;
    double from = 0.0;
    double to = 0.0;
    std::uint32_t tableId = 0;
};

// A guidance or passage landmark found on one element.
struct SLandmarkCandidate
{
    std::int32_t kind = 0;
    std::uint32_t associationId = 0;
    std::uint32_t tableId = 0;
    std::uint32_t elementIndex = 0;
    CMyString preposition;
    std::uint32_t importance = 0;
    CMyString name;
    double position = 0.0;
    std::uint32_t prepositionPathIndex = 0xFFFFFFFFu;
};

// A preposition row found on one element.
struct SPrepositionEntry
{
    std::uint32_t associationId = 0;
    std::uint32_t tableId = 0;
    std::uint32_t elementIndex = 0;
    CMyString preposition;
};

// What the record evaluators produce.
struct SLandmarkOutputs
{
    CMyVector<SLandmarkCandidate> guidance;
    CMyVector<SLandmarkCandidate> passage;
    CMyVector<SPrepositionEntry> prepositions;
};

// A landmark table with its nine fields, bound by name when opened.
class CLandmarkTable
{
  public:
    // Binds "LMType", "AssociationID", "CalcImportance", "Name0", "PrepositionCode", "EdgeFID",
    // "EdgeFCID", "EdgeFrmPos", "EdgeToPos"; a missing one throws "Generic exception".
    explicit CLandmarkTable(CMyUnkPtr<CTableI> table);
    CLandmarkTable(const CLandmarkTable&) = delete;
    CLandmarkTable& operator=(const CLandmarkTable&) = delete;

    CTableI& GetTable() const noexcept { return *m_table; }
    // Reads the browser's next row: false at the end. A value of another type, an unreadable
    // field or an "LMType" other than "JG", "PG" and "RG" (blanks around them allowed) throws
    // "Generic exception".
    bool ReadRow(CRecBrowserI& browser, SLandmarkRow& row);

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CLandmarkTable();

  private:
    CMyUnkPtr<CTableI> m_table;
    // In the order of the names above.
    std::uint32_t m_fields[9] = {};
};

// The rows of one landmark table that a selection found.
class CLandmarkTableRecordsEnumerator
{
  public:
    CLandmarkTableRecordsEnumerator(CMyUnkPtr<CLandmarkTable> table,
                                    CMyUnkPtr<CRecBrowserI> browser);
    CLandmarkTableRecordsEnumerator(const CLandmarkTableRecordsEnumerator&) = delete;
    CLandmarkTableRecordsEnumerator& operator=(const CLandmarkTableRecordsEnumerator&) = delete;

    CRecBrowserI& GetBrowser() const noexcept { return *m_browser; }
    bool ReadRow(SLandmarkRow& row) { return m_table->ReadRow(*m_browser, row); }

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CLandmarkTableRecordsEnumerator();

  private:
    CMyUnkPtr<CLandmarkTable> m_table;
    CMyUnkPtr<CRecBrowserI> m_browser;
};

// The rows of every landmark table in turn, each selected with one where clause.
class CLandmarkRecordsEnumerator
{
  public:
    CLandmarkRecordsEnumerator() = default;
    CLandmarkRecordsEnumerator(const CLandmarkRecordsEnumerator&) = delete;
    CLandmarkRecordsEnumerator& operator=(const CLandmarkRecordsEnumerator&) = delete;

    void AddTable(CMyUnkPtr<CLandmarkTable> table);
    std::int32_t GetTableCount() const noexcept { return m_tables.GetSize(); }
    // Sets the where clause and starts again before the first table.
    void Start(CMyString where);
    // Moves on to a table with rows left: the answer of the last browser opened (true while the
    // current one has rows). A refused selection throws "Generic exception".
    bool Advance();
    // The current table's next row: false when there is none.
    bool ReadRow(SLandmarkRow& row);

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CLandmarkRecordsEnumerator();

  private:
    CMyArray<CMyUnkPtr<CLandmarkTable>> m_tables;
    std::int32_t m_position = 0;
    CMyString m_where;
    CMyUnkPtr<CLandmarkTableRecordsEnumerator> m_current;
};

// What one row is to one route element. Evaluate sets the row and element, and adds the row's
// candidate or entry when the row's table is accepted and the row lies on the element as the
// kind requires.
class CLandmarkRecordEvaluator
{
  public:
    explicit CLandmarkRecordEvaluator(const CMyUnkPtr<CPathI>& path);
    CLandmarkRecordEvaluator(const CLandmarkRecordEvaluator&) = delete;
    CLandmarkRecordEvaluator& operator=(const CLandmarkRecordEvaluator&) = delete;
    virtual ~CLandmarkRecordEvaluator();

    void Evaluate(SLandmarkOutputs& outputs, const SLandmarkRow& row, std::uint32_t element);

  protected:
    virtual void Add(SLandmarkOutputs& outputs) = 0;
    virtual bool AcceptsTable() = 0;
    virtual bool IsOnElement() = 0;

    const SLandmarkRow& Row() const noexcept { return *m_row; }
    std::uint32_t Element() const noexcept { return m_element; }
    // The element's source from and to positions (fractions); an unreadable element throws
    // "Generic exception".
    void ElementSpan(double& from, double& to) const;
    // The element's span and the row's positions, snapped to it when closer than 1e-6.
    struct SSpans
    {
        double from = 0.0;
        double to = 0.0;
        double rf = 0.0;
        double rt = 0.0;
    };
    SSpans SnappedSpans() const;
    // The element's to position on its edge (fraction).
    double ElementEnd() const;
    SLandmarkCandidate MakeCandidate(double position) const;

  private:
    CMyUnkPtr<CPathI> m_path;
    const SLandmarkRow* m_row = nullptr;
    std::uint32_t m_element = 0xFFFFFFFFu;
};

// A set of landmark table ids.
using CLandmarkTableIdSet = CMyHashTable<std::uint8_t>;

class CGuidanceRecordEvaluator : public CLandmarkRecordEvaluator
{
  public:
    CGuidanceRecordEvaluator(const CMyUnkPtr<CPathI>& path, const CLandmarkTableIdSet& tables);

  protected:
    void Add(SLandmarkOutputs& outputs) override;
    bool AcceptsTable() override;
    bool IsOnElement() override;

  private:
    const CLandmarkTableIdSet& m_tables;
};

class CPassageRecordEvaluator : public CLandmarkRecordEvaluator
{
  public:
    CPassageRecordEvaluator(const CMyUnkPtr<CPathI>& path, const CLandmarkTableIdSet& tables);

  protected:
    void Add(SLandmarkOutputs& outputs) override;
    bool AcceptsTable() override;
    bool IsOnElement() override;

  private:
    // The row's position on the element's span, when it has one.
    bool PassagePoint(double& p) const;

    const CLandmarkTableIdSet& m_tables;
};

class CPrepositionRecordEvaluator : public CLandmarkRecordEvaluator
{
  public:
    using CLandmarkRecordEvaluator::CLandmarkRecordEvaluator;

  protected:
    void Add(SLandmarkOutputs& outputs) override;
    bool AcceptsTable() override { return true; }
    bool IsOnElement() override;
};

// The edge index key: (class id, object id), hashed over its eight bytes, class id first, each
// u32 least significant byte first: h = 0x0235FB79, then h = (h x 0x010549C7) XOR byte.
struct SLandmarkEdgeKeyHash
{
    std::uint32_t operator()(std::uint64_t key) const noexcept;
};
inline std::uint64_t LandmarkEdgeKey(std::uint32_t classId, std::uint32_t objectId) noexcept
{
    return (static_cast<std::uint64_t>(objectId) << 32) | classId;
}
using CLandmarkEdgeIndex =
    CMyHashTable<CMyVector<std::uint32_t>, std::uint64_t, SLandmarkEdgeKeyHash>;

class CLandmarksCacheBuilder
{
  public:
    // Opens the tables of the flag-0 landmark sources of setup (may be empty); a source whose
    // table cannot be opened is left out, one that lacks a landmark field throws
    // "Generic exception". classes give the class id of each network source's table.
    CLandmarksCacheBuilder(const CMyUnkPtr<CLandmarksSetupI>& setup,
                           const CSourceClassTable& classes);
    CLandmarksCacheBuilder(const CLandmarksCacheBuilder&) = delete;
    CLandmarksCacheBuilder& operator=(const CLandmarksCacheBuilder&) = delete;

    // Fills both (empty) maps from the landmark rows of the path's edges.
    void Build(const CMyUnkPtr<CPathI>& path,
               CMyHashTable<SElementLandmarks>& guidance,
               CMyHashTable<SElementLandmarks>& passage);

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CLandmarksCacheBuilder();

  private:
    void IndexEdges(CMyVector<std::uint32_t>& objectIds);

    CLandmarkTableIdSet m_guidanceTables{10, 0.9};
    CLandmarkTableIdSet m_passageTables{10, 0.9};
    CMyUnkPtr<CLandmarkRecordsEnumerator> m_records;
    CMyUnkPtr<CPathI> m_path;
    CSourceClassTable m_classes;
    CLandmarkEdgeIndex m_edges{10, 0.9};
    SLandmarkOutputs m_outputs;
};

namespace rovadel::route::detail
{
// Gives every candidate the nearest preposition entry of its landmark (same association and
// table) on the 1 to 7 elements after its own.
void AttachPrepositions(CMyVector<SLandmarkCandidate>& candidates,
                        const CMyVector<SPrepositionEntry>& prepositions);
// Orders candidates by importance, highest first, equal ones in their order.
void SortByImportance(CMyVector<SLandmarkCandidate>& candidates);
} // namespace rovadel::route::detail
