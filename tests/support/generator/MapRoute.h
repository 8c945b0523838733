#pragma once

// MapRoute: a route over a NetworkBuilder map as the generator sees it. The map's network is
// opened, a directions network (CRVDirNetwork) is built over it, its attributes are loaded and it
// is configured with the Network section of a style (StyleBuilder syntax; by default "NAME" from
// the streets' "Name" field, the network's ROADGROUP, valencies and CURVE_ANGLE, TURNANGLE, SHAPE
// and LENGTH). Walk then makes the path along given letters and hands it to the network; Element
// finds an element of that path by its letters.
//
//   NetworkBuilder net;
//   net.Map("a--b--c", 100.0);
//   net.Way("abc", Tags().Name(u"Main Street"));
//   MapRoute route(net);
//   route.Walk("ab|c");                     // a-b in stop leg 0, b-c in leg 1
//   std::uint32_t i = route.Element('b', 'c');

#include "config/CDirConfigNetworkI.h"
#include "config/CNamesSetupI.h"
#include "core/CMyUnkPtr.h"
#include "host/network/NetworkDataset.h"
#include "host/solver/SolverContext.h"
#include "network/CRVDirNetwork.h"
#include "platform/com/ComPtr.h"
#include "route/CPathIm.h"
#include "support/network/NetworkBuilder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CDirStopsCollIm;

namespace rovadel::test
{
class MapRoute
{
  public:
    static constexpr const char* kDefaultNetwork =
        R"(<Attributes><Attribute name="NAME" origin="source.Name"/>)"
        R"(<Attribute name="ROADGROUP"/><Attribute name="FROMVALENCY"/>)"
        R"(<Attribute name="TOVALENCY"/><Attribute name="CURVE_ANGLE"/>)"
        R"(<Attribute name="TURNANGLE"/><Attribute name="SHAPE"/><Attribute name="LENGTH"/>)"
        R"(</Attributes>)";
    // The default network with the bearings at the ends of every road and the Attribute
    // elements of extra.
    static std::string NetworkWithAzimuths(const std::string& extra = "")
    {
        return R"(<Attributes><Attribute name="NAME" origin="source.Name"/>)"
               R"(<Attribute name="ROADGROUP"/><Attribute name="FROMVALENCY"/>)"
               R"(<Attribute name="TOVALENCY"/><Attribute name="CURVE_ANGLE"/>)"
               R"(<Attribute name="TURNANGLE"/><Attribute name="SHAPE"/><Attribute name="LENGTH"/>)"
               R"(<Attribute name="FROMAZIMUTH"/><Attribute name="TOAZIMUTH"/>)" +
               extra + "</Attributes>";
    }

    // Builds and configures the network; failures are reported with ADD_FAILURE (IsReady false).
    // The restriction attributes named in avoided count as avoided by the solve, so the
    // directions network lists them (usage kind restriction); the others are prohibited and left
    // out, as for a solve that obeyed them. Those named in prohibited are listed as the solve's
    // prohibiting restrictions, which the restricted adjacency queries obey (a one-way road then
    // leads into a junction only along its direction).
    explicit MapRoute(NetworkBuilder& net,
                      const std::string& networkChildren = kDefaultNetwork,
                      const std::vector<std::u16string>& avoided = {},
                      const std::vector<std::u16string>& prohibited = {});
    // The same with a Network section that is already parsed (a style of a loaded configuration);
    // the route sets its locale and configures the network with it.
    MapRoute(NetworkBuilder& net,
             CMyUnkPtr<CDirConfigNetworkI> section,
             const std::vector<std::u16string>& avoided = {},
             const std::vector<std::u16string>& prohibited = {});

    bool IsReady() const noexcept { return m_ready; }

    // The path through the letters in order, each pair of neighbours a stretch of a way: an edge
    // element per stretch (element id the network's edge, travel direction, source id, object id
    // and positions on the feature), the junctions at the letters. A "|" after a letter ends a
    // stop leg there. The path's stops are named by their letters: the first letter, each letter
    // before a "|" and the last letter ("ab|c" has the stops a, b and c). The path is handed to
    // the network (SetRoute).
    const CMyUnkPtr<CPathIm>& Walk(std::string_view letters);

    // The path of route 1 of a route solve over the map with a stop at each letter, in order
    // (each named by its letter), read through the route input (agents/RouteInput.h) with its
    // stops, handed to the network. Element
    // then finds an element by the stretch of the edge it travels (in full or in part).
    const CMyUnkPtr<CPathIm>& Solve(std::string_view stops);

    // The index of the path element travelling from a to b; fails the test when there is none.
    std::uint32_t Element(char a, char b) const;

    CRVDirNetwork& Network() const { return *m_network; }
    // The configured network section and its road-name setup (empty when it fails to build).
    const CMyUnkPtr<CDirConfigNetworkI>& Section() const noexcept { return m_section; }
    CMyUnkPtr<CNamesSetupI> Names() const;
    const CMyUnkPtr<CRVDirNetwork>& NetworkPtr() const noexcept { return m_network; }
    const CMyUnkPtr<CPathIm>& Path() const noexcept { return m_path; }
    host::INetworkDataset* Dataset() const { return m_dataset.Get(); }
    const NetworkLookup& Lookup() const { return *m_lookup; }

  private:
    static void AddStop(CDirStopsCollIm& stops, char letter);

    NetworkBuilder& m_net;
    ComPtr<host::INetworkDataset> m_dataset;
    std::optional<NetworkLookup> m_lookup;
    CMyUnkPtr<CRVDirNetwork> m_network;
    CMyUnkPtr<CDirConfigNetworkI> m_section;
    CMyUnkPtr<CPathIm> m_path;
    std::vector<std::string> m_stretches;
    ComPtr<host::ISolverContext> m_solverContext;
    bool m_ready = false;
};
} // namespace rovadel::test
