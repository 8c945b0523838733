#pragma once

// Reader of a style's network section: the attributes directions read (with default, value map
// and origin) and the routing plug-ins.

#include "config/CDirConfigNetworkI.h"
#include "parser/CDirConfigDOMParserIm.h"

#include <cstdint>

class CDirNetworkReader
{
  public:
    explicit CDirNetworkReader(CDirConfigDOMParserIm& parser) noexcept;

    // The section; fails only by throwing (a missing or repeated Attributes, a repeated Plugins,
    // an Attribute without name, a Pair without key or value).
    void ReadNetwork(const QXML::CXmlElement* network, CMyUnkPtr<CDirConfigNetworkI>& out);
    void ReadAttributes(const QXML::CXmlElement* attributes, CMyUnkPtr<CDirConfigAttributesI>& out);
    // The first ValueMap child of an Attribute; 0 when there is none.
    std::uint32_t ReadValueMap(const QXML::CXmlElement* attribute, CMyUnkPtr<CDirValueMapI>& out);
    // The origin of an Attribute: 1 with name and kind for a "source." or "network." prefix,
    // else 0.
    static std::uint32_t
    ReadOrigin(const QXML::CXmlElement* attribute, const char16_t*& name, std::uint32_t& kind);
    // The plug-ins of a Plugins element; an empty list for none.
    void ReadPlugins(const QXML::CXmlElement* plugins, CMyUnkPtr<CDirConfigPluginsI>& out);
    // Item reader: 1 with id and sensitivity (0.5 when absent), 0 when the plug-in was dropped.
    std::uint32_t ReadPlugin(const QXML::CXmlElement* plugin, CMyString& id, double& sensitivity);

  private:
    CDirConfigDOMParserIm& m_parser;
};
