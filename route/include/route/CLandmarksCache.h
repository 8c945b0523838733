#pragma once

// CLandmarksCache: the route's landmark index. For every route element it holds a guidance record
// (landmarks at the element's end, where the next maneuver happens) and a passage record
// (landmarks passed along it), read from the landmark tables of the landmark sources that are
// read through the LANDMARK_* attributes (flag 0). The index is built on the first lookup after
// a bind; the seven LANDMARK_* attributes share one cache. Created with
// MakeMyUnk<CLandmarksCache>(setup, tables).

#include "core/CMyHashTable.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"

#include <cstdint>

class CLandmarksSetupI;
class CPathI;
class CTablesCollI;

// The landmarks of one element, one entry per landmark in all four lists.
struct SElementLandmarks
{
    CMyVector<CMyString> names;
    // Fractions of the element (guidance: the element's end).
    CMyVector<double> positions;
    // The attached preposition; "" when none.
    CMyVector<CMyString> prepositions;
    // The element carrying the attached preposition; 0xFFFFFFFF when none.
    CMyVector<std::uint32_t> pathIndexes;
};

enum class ELandmarkMap
{
    Guidance,
    Passage
};

class CLandmarksCache
{
  public:
    // setup may be empty (no landmarks); tables are the network's source tables.
    CLandmarksCache(CMyUnkPtr<CLandmarksSetupI> setup, CMyUnkPtr<CTablesCollI> tables);
    CLandmarksCache(const CLandmarksCache&) = delete;
    CLandmarksCache& operator=(const CLandmarksCache&) = delete;

    // Keeps the path (releasing the previous one), empties both maps and clears the loaded flag.
    void Bind(const CMyUnkPtr<CPathI>& path);
    // The record of element i in the chosen map (a shared empty record when it has none); builds
    // the index first when it is not loaded. Failures of the build pass through as exceptions
    // and leave the index unloaded: "Not implemented" for unreadable source tables,
    // "Generic exception" for a missing landmark field, a refused selection, an unreadable
    // element or a row value of another type or kind; std::bad_alloc.
    const SElementLandmarks& Lookup(ELandmarkMap which, std::uint32_t i);
    // Empties both maps and clears the loaded flag; the path stays.
    void Clear() noexcept;
    bool IsLoaded() const noexcept { return m_loaded != 0; }

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CLandmarksCache();

  private:
    CMyUnkPtr<CPathI> m_path;
    CMyHashTable<SElementLandmarks> m_guidance{10, 0.9};
    CMyHashTable<SElementLandmarks> m_passage{10, 0.9};
    CMyUnkPtr<CLandmarksSetupI> m_setup;
    CMyUnkPtr<CTablesCollI> m_tables;
    std::uint32_t m_loaded = 0;
};
