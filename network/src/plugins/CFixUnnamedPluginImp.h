#pragma once

// CFixUnnamedPluginImp: the "FixUnnamed" routing plug-in. A gap (elements after a named stretch
// whose names are missing in part or whole, none differing) between two stretches of the same
// names is filled with those names when it is short (below the gap limit) or short against both
// stretches (each longer than the ratio limit times the gap); an unnamed end of the route shorter
// than the tail limit takes the last names. Filling writes every road-name attribute of each
// family (name, base name, type, direction) of the element after the gap into each gap element.
// Create it with MakeMyUnk<CFixUnnamedPluginImp>() and Setup it.

#include "core/CMyArray.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "network/CRoutingPluginI.h"
#include "route/CAttributeEvalI.h"

#include <cstdint>

class CNetworkAttributeColl;
class CNamesSetupI;

class CFixUnnamedPluginImp : public CRoutingPluginI
{
  public:
    CFixUnnamedPluginImp();
    ~CFixUnnamedPluginImp() override;

    // Derives the limits from the sensitivity p: k = 0.5 / q with q = 1 - p above 0.5, else p;
    // gap limit 0.1 k, tail limit 0.00625 k, ratio limit 70 k. A sensitivity outside (0, 1)
    // (also a non-numeric one, read as 0) counts as 0.5. Takes the LENGTH evaluator and the four
    // road-name evaluators of every family; a missing one throws "Not implemented".
    void Setup(double sensitivity, CNetworkAttributeColl& attributes, CNamesSetupI& names);

    void Init(std::uint32_t count) override;
    void ProcessElement(std::uint32_t i) override;
    void Finish() override;

    double GetGapLimit() const noexcept { return m_gapLimit; }
    double GetTailLimit() const noexcept { return m_tailLimit; }
    double GetRatioLimit() const noexcept { return m_ratioLimit; }

  private:
    using SNames = CMyArray<CMyString>;

    // The names (field 0 of every family) of element e.
    void ReadNames(std::uint32_t e, SNames& names);
    static bool IsNamed(const SNames& names) noexcept;
    static bool HasNoName(const SNames& names) noexcept;
    // Whether b misses a name of a and has none that differs from a's.
    static bool IsGapElement(const SNames& a, const SNames& b) noexcept;
    // Whether some family's name differs between a and b, ignoring case (empty equals empty).
    static bool Differ(const SNames& a, const SNames& b) noexcept;
    double SumLength(std::uint32_t first, std::uint32_t last);
    // Writes every road-name attribute of element source into elements first to last.
    void Fill(std::uint32_t source, std::uint32_t first, std::uint32_t last);

    double m_gapLimit = 0.1;
    double m_tailLimit = 0.00625;
    double m_ratioLimit = 70.0;
    CMyUnkPtr<CAttributeEvalI> m_length;
    // Four evaluators per family: name, base name, type, direction.
    CMyArray<CMyUnkPtr<CAttributeEvalI>> m_names;
    std::uint32_t m_families = 0;
    std::uint32_t m_count = 0;
    std::uint32_t m_last = 0;  // P: the last examined element
    std::uint32_t m_start = 0; // S: the first element of the named stretch
    SNames m_a;
    SNames m_b;
    SNames m_c;
    std::uint32_t m_lastNamed = 0; // L
};
