#pragma once

// CMappedPathBrowser: maps each path element to the network elements that the directions
// network reports it to cover: pairs {path element index, mapped element index} in route order,
// one identity pair for an element that the filter refuses or that covers nothing, else one pair
// per covered element.
//
// A counted object without an interface of its own: create it with MakeMyUnk<CMappedPathBrowser>(),
// bind the network and the "ROADGROUP" attribute (it stays unbound when the attribute is missing)
// and install the element filter (NeedsMappingFilter or AcceptEveryElement).

#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CPathI.h"

#include <cstdint>

struct SMappedPair
{
    std::uint32_t pathElement = 0;
    std::uint32_t mappedElement = 0;
};

class CMappedPathBrowser
{
  public:
    // Decides whether element index of the browser's path is mapped.
    using ElementFilter = bool (*)(CMappedPathBrowser& browser, std::uint32_t element);

    CMappedPathBrowser() = default;
    CMappedPathBrowser(const CMappedPathBrowser&) = delete;
    CMappedPathBrowser& operator=(const CMappedPathBrowser&) = delete;

    // Holds the network and the index of its "ROADGROUP" attribute and marks the browser bound.
    void Bind(const CMyUnkPtr<CDirectionsNetworkI>& network, std::uint32_t roadGroupIndex);
    // Holds the network only (no "ROADGROUP" attribute): the browser stays unbound.
    void SetNetwork(const CMyUnkPtr<CDirectionsNetworkI>& network);
    // The filter; without one every element is mapped.
    void SetFilter(ElementFilter filter) noexcept { m_filter = filter; }
    bool IsBound() const noexcept { return m_bound != 0; }

    // Fills the pairs for path (see the class comment); answers the pair count. Exceptions of
    // the network pass through. Allocation failure throws std::bad_alloc.
    std::uint32_t Build(const CMyUnkPtr<CPathI>& path);
    std::uint32_t GetPairCount() const noexcept
    {
        return static_cast<std::uint32_t>(m_pairs.GetSize());
    }
    // Pair index; index must be below the pair count.
    const SMappedPair& GetPair(std::uint32_t index) const noexcept
    {
        return m_pairs[static_cast<std::int32_t>(index)];
    }
    // The path's element count at the last Build.
    std::uint32_t GetElementCount() const noexcept { return m_elementCount; }
    // The fraction at which the network element of pair index starts within its path element.
    double GetRelativePosition(std::uint32_t index);
    // True when the element's integer "ROADGROUP" value is 0 or 4; false while unbound.
    bool NeedsMapping(std::uint32_t element);

    // The two element filters that the facts setup installs.
    static bool NeedsMappingFilter(CMappedPathBrowser& browser, std::uint32_t element);
    static bool AcceptEveryElement(CMappedPathBrowser& browser, std::uint32_t element);

    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CMappedPathBrowser() = default;

  private:
    std::uint32_t m_bound = 0;
    ElementFilter m_filter = nullptr;
    CMyUnkPtr<CDirectionsNetworkI> m_network;
    std::uint32_t m_roadGroupIndex = 0xFFFFFFFFu;
    std::uint32_t m_elementCount = 0;
    CMyVector<SMappedPair> m_pairs;
};
