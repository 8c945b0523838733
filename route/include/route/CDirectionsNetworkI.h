#pragma once

// CDirectionsNetworkI: the only door through which the generator, the text tokens, the
// evaluators and the route measures see the network. Elements are addressed by the u32 element
// index of the network's element index (the route's elements are 0 to n - 1 in path order,
// elements met later are appended behind them), attributes by the u32 index into the directions
// attribute collection.
//
// The interface is declared here, below the network subsystem, because the route model calls it
// as much as the network implements it; the network's adapter implements it.

#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "route/SNetworkElement.h"

#include <cstdint>

class CDirConfigNetworkI;
class CDirShapeI;
class CDistanceCalculatorI;
class CLandmarksSetupI;
class CNetworkAttributeI;
class CPathI;

// A forward cursor over element indices.
class CNetElementsBrowserI
{
  public:
    // The next element index: false at the end.
    virtual bool Next(std::uint32_t& element) = 0;
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CNetElementsBrowserI() = default;
    CNetElementsBrowserI(const CNetElementsBrowserI&) = default;
    CNetElementsBrowserI& operator=(const CNetElementsBrowserI&) = default;
    virtual ~CNetElementsBrowserI() = default;
};

// A forward cursor over adjacency pairs {adjacent edge, junction at its far end}.
class CAdjBrowserI
{
  public:
    // The next pair of element indices: false at the end.
    virtual bool Next(std::uint32_t& edge, std::uint32_t& junction) = 0;
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CAdjBrowserI() = default;
    CAdjBrowserI(const CAdjBrowserI&) = default;
    CAdjBrowserI& operator=(const CAdjBrowserI&) = default;
    virtual ~CAdjBrowserI() = default;
};

class CDirectionsNetworkI
{
  public:
    // Copies record i of the element index; i must be an index that the network gave out.
    virtual void GetRouteElement(std::uint32_t i, SNetworkElement& record) = 0;
    // The element index of record, appending it when the index holds no equal record; the
    // index is also written to index.
    virtual std::uint32_t FindElement(const SNetworkElement& record, std::uint32_t& index) = 0;
    // The number of directions attributes.
    virtual std::uint32_t GetAttributeCount() = 0;
    // Attribute a: false when a is not below the count.
    virtual bool GetAttribute(std::uint32_t a, CMyUnkPtr<CNetworkAttributeI>& attribute) = 0;
    // The index of the first attribute of that name, compared ignoring case: false when none
    // (a is then left alone).
    virtual bool FindAttribute(const char16_t* name, std::uint32_t& a) = 0;

    // The value requests: element i, attribute a, answered by the attribute's evaluator (whose
    // exceptions pass through).
    virtual double GetDoubleValue(std::uint32_t i, std::uint32_t a) = 0;
    // status 1: the element has no value.
    virtual std::int32_t
    GetNullableIntValue(std::uint32_t i, std::uint32_t a, std::uint32_t& status) = 0;
    virtual std::int32_t GetIntValue(std::uint32_t i, std::uint32_t a) = 0;
    // May be null or empty; valid until the next request; callers copy it at once.
    virtual const char16_t* GetStringValue(std::uint32_t i, std::uint32_t a) = 0;
    // An empty reference when the element has no shape.
    virtual CMyUnkPtr<CDirShapeI> GetShapeValue(std::uint32_t i, std::uint32_t a) = 0;
    virtual const CMyVector<double>* GetDoubleListValue(std::uint32_t i, std::uint32_t a) = 0;
    // The request that no evaluator answers: always throws "Not implemented".
    virtual void GetReservedValue(std::uint32_t i, std::uint32_t a) = 0;
    virtual const CMyVector<CMyString>* GetStringListValue(std::uint32_t i, std::uint32_t a) = 0;

    // The topology requests.
    // The element indices of edge i's from and to junctions.
    virtual void
    GetEdgeJunctions(std::uint32_t i, std::uint32_t& fromJunction, std::uint32_t& toJunction) = 0;
    // The edges adjacent at one end of route element i (atToEnd 1: its to end, 0: its from end),
    // with the solve's prohibiting restrictions applied when restricted is 1.
    virtual bool GetAdjacencies(std::uint32_t i,
                                std::uint32_t atToEnd,
                                std::uint32_t restricted,
                                CMyUnkPtr<CAdjBrowserI>& browser) = 0;
    // The same query built with a wanted source id.
    virtual bool GetAdjacenciesEx(std::uint32_t i,
                                  std::uint32_t sourceId,
                                  std::uint32_t atToEnd,
                                  std::uint32_t restricted,
                                  CMyUnkPtr<CAdjBrowserI>& browser) = 0;
    // The network elements that element i covers.
    virtual bool GetCoveredElements(std::uint32_t i, CMyUnkPtr<CNetElementsBrowserI>& browser) = 0;
    // The record of the larger edge that element i's edge is part of: false when it is no part.
    virtual bool ResolveElement(std::uint32_t i, SNetworkElement& record) = 0;
    // The turns that begin on edge i.
    virtual bool GetEdgeTurns(std::uint32_t i, CMyUnkPtr<CNetElementsBrowserI>& browser) = 0;

    // The landmark sources of the directions setup: false (or an empty reference) when none.
    virtual bool GetLandmarksSetup(CMyUnkPtr<CLandmarksSetupI>& setup) = 0;
    // The source tables through their distance-calculator face.
    virtual bool GetTables(CMyUnkPtr<CDistanceCalculatorI>& tables) = 0;

    // Resets the plug-ins, every evaluator's per-element cache and the element index.
    virtual void ResetCaches() = 0;
    // Applies a style's network section (builds the directions attributes and plug-ins).
    virtual void Configure(const CMyUnkPtr<CDirConfigNetworkI>& network) = 0;
    // Binds a route path: its elements take the indices 0 to n - 1.
    virtual void SetRoute(const CMyUnkPtr<CPathI>& path) = 0;
    // A number that stays the same while the elements, values and adjacencies the network
    // answers stay the same (within one route's run) and changes when they may not (a new route,
    // restrictions or configuration, the caches reset); 0 when the network does not tell, so
    // that a caller keeps no answer from one request for the next.
    virtual std::uint64_t GetAnswersStamp() { return 0; }
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CDirectionsNetworkI() = default;
    CDirectionsNetworkI(const CDirectionsNetworkI&) = default;
    CDirectionsNetworkI& operator=(const CDirectionsNetworkI&) = default;
    virtual ~CDirectionsNetworkI() = default;
};
