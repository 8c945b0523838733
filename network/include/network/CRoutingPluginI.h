#pragma once

// Routing plug-ins: post-processors of a route's elements that run before any text of an element
// is read. The style's network section lists them with a sensitivity each; the directions
// network builds the collection when it is configured, starts it for each route and has every
// plug-in process an element the first time a text of it is read.
//
// The one plug-in is "FixUnnamed": it gives a short unnamed or partly named stretch between two
// stretches of the same name that name, writing it into the road-name evaluators.

#include "core/CMyArray.h"
#include "core/CMyBitSet.h"
#include "core/CMyUnkPtr.h"

#include <cstdint>

class CDirConfigNetworkI;
class CNamesSetupI;
class CNetworkAttributeColl;

class CRoutingPluginI
{
  public:
    // Starts a route of count elements.
    virtual void Init(std::uint32_t count) = 0;
    // Processes the route up to element i at least (elements already processed cost nothing).
    virtual void ProcessElement(std::uint32_t i) = 0;
    // Ends the route.
    virtual void Finish() = 0;
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CRoutingPluginI() = default;
    CRoutingPluginI(const CRoutingPluginI&) = default;
    CRoutingPluginI& operator=(const CRoutingPluginI&) = default;
    virtual ~CRoutingPluginI() = default;
};

// The plug-ins of one configuration. Create it with MakeMyUnk<CPluginCollection>().
class CPluginCollection
{
  public:
    CPluginCollection() = default;
    CPluginCollection(const CPluginCollection&) = delete;
    CPluginCollection& operator=(const CPluginCollection&) = delete;

    void Add(const CMyUnkPtr<CRoutingPluginI>& plugin);
    std::uint32_t GetCount() const noexcept
    {
        return static_cast<std::uint32_t>(m_plugins.GetSize());
    }
    // Starts a route of count elements: resets a started collection, starts every plug-in and
    // marks the collection started.
    void Start(std::uint32_t count);
    // Has every plug-in process element i the first time it is asked for within the route;
    // nothing before Start or for an element past the route.
    void ProcessElement(std::uint32_t i);
    // When started: finishes every plug-in, drops the processed-element bits and clears the
    // started flag.
    void Reset();
    bool IsStarted() const noexcept { return m_started != 0; }

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CPluginCollection() = default;

  private:
    std::uint32_t m_started = 0;
    CMyBitSet m_processed;
    CMyArray<CMyUnkPtr<CRoutingPluginI>> m_plugins;
};

// Builds the collection of the network section's plug-ins over the directions attributes and
// puts it into plugins (replacing what it held). A section without plug-in list or names setup
// throws std::runtime_error "Not implemented", as does a plug-in whose attributes are missing.
void BuildPluginCollection(CDirConfigNetworkI& network,
                           CNetworkAttributeColl& attributes,
                           CMyUnkPtr<CPluginCollection>& plugins);

// The plug-in of id (compared ignoring case) set up with sensitivity: true; false for an id that
// names no plug-in. "FixUnnamed" is the one known id.
bool CreateRoutingPlugin(const char16_t* id,
                         double sensitivity,
                         CNetworkAttributeColl& attributes,
                         CNamesSetupI& names,
                         CMyUnkPtr<CRoutingPluginI>& plugin);
