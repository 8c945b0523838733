#pragma once

// CDataNameGen: the road-name attributes of a route, four per road-name family (name, base name,
// type, direction), computed for the whole path at the first request: each element's source row
// gives every family a different name, slot 0 preferring the shield, and the names are then kept
// stable from element to element (a forward and a backward pass) and cleared of variants that
// only repeat an earlier slot. Create it with MakeMyUnk<CDataNameGen>() and Init it; the
// evaluators of the attributes (CConcreetNameAttrEvaluator) share it.

#include "core/CMyArray.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "names/CNamesCache.h"
#include "names/CNamesListReader.h"
#include "names/CRoadNameCompare.h"
#include "route/CNameGenI.h"

#include <cstdint>
#include <vector>

class CNamesSetupI;
class CDirSetupI;
class CDirSourceSetupI;
class CTablesCollI;
class CTableI;
class CNetworkSourceConvertorI;
class CPathI;

class CDataNameGen
{
  public:
    CDataNameGen();
    CDataNameGen(const CDataNameGen&) = delete;
    CDataNameGen& operator=(const CDataNameGen&) = delete;

    // Keeps the tables and the convertor, takes the attribute names of every family of names
    // and makes a name generator, a comparer and a list reader for every edge or junction source
    // that has a source setup. A source table that cannot be obtained or a configured name field
    // that it lacks throws std::runtime_error ("Not implemented", "User erro."). One family is
    // enough; without any the source answers no attribute.
    void Init(CNamesSetupI& names,
              CDirSetupI& setup,
              const CMyUnkPtr<CTablesCollI>& tables,
              const CMyUnkPtr<CNetworkSourceConvertorI>& convertor);

    std::uint32_t GetFamilyCount() const noexcept { return m_families; }
    // 4 per family.
    std::uint32_t GetAttributeCount() const noexcept { return 4 * m_families; }
    const CMyString& GetAttributeName(std::uint32_t j) const
    {
        return m_attributeNames[static_cast<std::int32_t>(j)];
    }

    // The value of attribute j at element i ("" when empty); the first request after SetPath
    // evaluates the whole path.
    const char16_t* GetString(std::uint32_t i, std::uint32_t j);
    // Replaces the value of attribute j at element i; an element not evaluated yet throws
    // "Not implemented".
    void SetString(std::uint32_t i, std::uint32_t j, const char16_t* text);
    // Frees the values and binds the path's element count.
    void SetPath(const CMyUnkPtr<CPathI>& path);
    // Frees the values, forgets the path and empties the readers' pools.
    void Clear();

    // Sets the F names from names on and the comparer of the element of the source object (left
    // as they are, empty as the route lists start, when no source with that id fetches the row).
    void ReadElementNames(std::uint32_t sourceId,
                          std::uint32_t objectId,
                          CMyUnkPtr<CRoadNameI>* names,
                          CMyUnkPtr<CRoadNameCompare>& comparer);
    // Evaluates every element of the bound path.
    void EvaluatePath();

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CDataNameGen();

  private:
    struct SSource
    {
        std::uint32_t sourceId = 0;
        CMyUnkPtr<CNameGenI> generator;
        CMyUnkPtr<CRoadNameCompare> comparer;
        CMyUnkPtr<CNamesListReader> reader;
    };
    // An element's names, one per slot, as the passes move them.
    using SNames = CMyArray<CMyUnkPtr<CRoadNameI>>;

    void AddSource(std::uint32_t sourceId,
                   const CMyUnkPtr<CDirSourceSetupI>& sourceSetup,
                   const CMyUnkPtr<CTableI>& table);
    // Reads the names and comparer of element i of the path into entry e of the route lists
    // (left empty when its source is unknown); once: those of an earlier entry of the same
    // source row when there is one.
    void ReadElement(std::uint32_t i, std::uint32_t e, bool once);
    // The first entry of the route lists that read the row, e when none did (e is then noted).
    std::uint32_t FindOrAddRow(std::uint32_t sourceId, std::uint32_t objectId, std::uint32_t e);
    // Empties the route lists and sizes them for elements.
    void SizeRouteLists(std::uint32_t elements);
    // The first slot 1 to F - 1 of element e whose name grades 1 or 2 with a; -1 when none.
    std::int32_t FindMatchingSlot(CRoadNameI* a, std::uint32_t e) const;
    CRoadNameI* Slot(std::uint32_t e, std::uint32_t s) const
    {
        return m_routeNames[static_cast<std::int32_t>(e * m_families + s)].Get();
    }
    CMyUnkPtr<CRoadNameI>& SlotRef(std::uint32_t e, std::uint32_t s)
    {
        return m_routeNames[static_cast<std::int32_t>(e * m_families + s)];
    }
    const CRoadNameCompare* ComparerOf(std::uint32_t e) const
    {
        return m_routeComparers[static_cast<std::int32_t>(e)].Get();
    }
    void SwapSlots(std::uint32_t e, std::uint32_t s, std::uint32_t t);
    // Drops a later slot that is only a variant of an earlier one of element e.
    void CleanVariants(std::uint32_t e);
    // Writes the 4F values of element i from its slots at element e of the route lists, into a
    // new row when i has none.
    void WriteValues(std::uint32_t i, std::uint32_t e);
    void FreeValues() noexcept;

    std::uint32_t m_initialized = 0;
    CMyUnkPtr<CTablesCollI> m_tables;
    CMyUnkPtr<CNetworkSourceConvertorI> m_convertor;
    CMyArray<SSource> m_sources;
    CMyArray<CMyString> m_attributeNames;
    std::uint32_t m_families = 0;
    std::uint32_t m_count = 0;
    // Whether the route has been evaluated since SetPath.
    std::uint32_t m_evaluated = 0;
    // The row of each element's values, 1-based; 0 when not evaluated.
    CMyArray<std::uint32_t> m_rowOf;
    std::uint32_t m_rowCount = 0;
    // The 4F values of each evaluated element, a row each: texts of m_texts (the names' texts are
    // the pool's, and a value set is put into it), null when empty; valid while the pool lives.
    CMyArray<const char16_t*> m_values;
    CMyUnkPtr<CNamesCache> m_texts;
    // The names and comparers of the elements being evaluated, F names per element.
    SNames m_routeNames;
    CMyArray<CMyUnkPtr<CRoadNameCompare>> m_routeComparers;
    // The source rows the route's elements read (source id, object id), open-addressed, and the
    // first entry of each, 1-based (0 for a free slot).
    std::vector<std::uint64_t> m_rowKeys;
    std::vector<std::uint32_t> m_rowElements;
};
