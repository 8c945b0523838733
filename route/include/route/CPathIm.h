#pragma once

// CPathIm: the path that the route builders fill. Create it with MakeMyUnk<CPathIm>(); set its
// route id, name and stops, append its edge elements, one junction per edge start and one after
// the last edge, and the turns under the index of the edge they leave.

#include "core/CMyArray.h"
#include "core/CMyHashTable.h"
#include "core/CMyString.h"
#include "route/CPathI.h"

#include <cstdint>

class CPathIm : public CPathI
{
  public:
    CPathIm();

    std::uint32_t GetID() const override;
    const char16_t* GetName() const override;
    std::uint32_t GetElementCount() const override;
    bool GetElement(std::uint32_t index, CMyUnkPtr<CPathElementI>& element) const override;
    const CPathElementI* PeekElement(std::uint32_t index) const override;
    void GetJunctions(std::uint32_t index,
                      CMyUnkPtr<CPathElementI>& start,
                      CMyUnkPtr<CPathElementI>& end) const override;
    bool GetTurn(std::uint32_t index, CMyUnkPtr<CPathElementI>& turn) const override;
    bool GetStops(CMyUnkPtr<CDirStopsCollI>& stops) const override;
    bool GetOptionalValue(SNullableDouble& value) const override;
    const CMyUnkPtr<CDirectionsI>* GetDirections() const override;
    void SetDirections(CMyUnkPtr<CDirectionsI> directions) override;

    // The builders' setters. Allocation failure throws std::bad_alloc.
    void SetID(std::uint32_t id) noexcept { m_routeId = id; }
    // Null leaves the name absent.
    void SetName(const char16_t* name);
    void SetStops(CMyUnkPtr<CDirStopsCollI> stops) noexcept;
    void SetOptionalValue(double value) noexcept { m_optional = {value, 0}; }
    // Appends an edge element; answers its element index.
    std::uint32_t AddElement(const CMyUnkPtr<CPathElementI>& element);
    // Appends a junction entry: entry i is the junction at the start of edge element i.
    void AddJunction(const CMyUnkPtr<CPathElementI>& junction);
    // Records the turn under edge element index (a later turn under the same index replaces it).
    void SetTurn(std::uint32_t index, const CMyUnkPtr<CPathElementI>& turn);
    std::uint32_t GetJunctionCount() const noexcept;
    std::uint32_t GetTurnCount() const noexcept { return m_turns.GetCount(); }

  protected:
    ~CPathIm() override;

  private:
    // Declared in the model's order, so that destruction releases the directions, the stops, the
    // turns, the junctions and the edge elements in that order.
    std::uint32_t m_routeId = 0;
    CMyString m_name;
    CMyArray<CMyUnkPtr<CPathElementI>> m_elements;
    CMyArray<CMyUnkPtr<CPathElementI>> m_junctions;
    CMyHashTable<CMyUnkPtr<CPathElementI>> m_turns;
    CMyUnkPtr<CDirStopsCollI> m_stops;
    SNullableDouble m_optional;
    CMyUnkPtr<CDirectionsI> m_directions;
};
