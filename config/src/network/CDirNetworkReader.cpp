#include "network/CDirNetworkReader.h"

#include "core/CMyUnkWrap.h"
#include "model/CDirValueMapIm.h"
#include "network/CDirConfigNetworkIm.h"

#include <array>
#include <string_view>

using rovadel::config::detail::ForEachChildElement;
using Scope = CDirConfigDOMParserIm::CPathScope;

namespace
{

constexpr double kDefaultSensitivity = 0.5;

} // namespace

CDirNetworkReader::CDirNetworkReader(CDirConfigDOMParserIm& parser) noexcept : m_parser(parser) {}

void CDirNetworkReader::ReadNetwork(const QXML::CXmlElement* network,
                                    CMyUnkPtr<CDirConfigNetworkI>& out)
{
    Scope scope(m_parser, u"Network");
    std::array<SDirConfigSection, 2> sections{{{u"Attributes"}, {u"Plugins"}}};
    m_parser.FindSections(network, sections.data(), sections.size());
    if (sections[0].element == nullptr)
        m_parser.RaiseError(u"Section \"Attributes\" is absent.");

    CMyUnkPtr<CDirConfigAttributesI> attributes;
    ReadAttributes(sections[0].element, attributes);
    CMyUnkPtr<CDirConfigPluginsI> plugins;
    ReadPlugins(sections[1].element, plugins);
    out = MakeMyUnk<CDirConfigNetworkIm>(attributes, plugins);
}

void CDirNetworkReader::ReadAttributes(const QXML::CXmlElement* element,
                                       CMyUnkPtr<CDirConfigAttributesI>& out)
{
    // Both names stay on the path for the whole list.
    Scope attributesScope(m_parser, u"Attributes");
    Scope attributeScope(m_parser, u"Attribute");
    CMyUnkPtr<CDirConfigAttributesIm> attributes = MakeMyUnk<CDirConfigAttributesIm>();
    ForEachChildElement(
        element, u"Attribute",
        [&](QXML::CXmlElement* attribute)
        {
            const std::int32_t index =
                attributes->AddAttribute(m_parser.RequireAttribute(attribute, u"name"));

            CMyUnkPtr<CDirValueMapI> map;
            if (ReadValueMap(attribute, map) != 0)
                attributes->SetValueMap(index, map);
            if (const char16_t* const value = GetDomAttributeValue(attribute, u"default"))
                attributes->SetDefault(index, value);
            const char16_t* origin = nullptr;
            std::uint32_t kind = 0;
            if (ReadOrigin(attribute, origin, kind) != 0)
                attributes->SetOrigin(index, origin, kind);
        });
    out = attributes;
}

std::uint32_t CDirNetworkReader::ReadValueMap(const QXML::CXmlElement* attribute,
                                              CMyUnkPtr<CDirValueMapI>& out)
{
    const QXML::CXmlElement* valueMap = nullptr;
    ForEachChildElement(attribute, u"ValueMap",
                        [&](QXML::CXmlElement* child)
                        {
                            if (valueMap == nullptr)
                                valueMap = child;
                        });
    if (valueMap == nullptr)
        return 0;

    Scope mapScope(m_parser, u"ValueMap");
    Scope pairScope(m_parser, u"Pair");
    CMyUnkPtr<CDirValueMapIm> map = MakeMyUnk<CDirValueMapIm>();
    ForEachChildElement(valueMap, u"Pair",
                        [&](QXML::CXmlElement* pair)
                        {
                            const char16_t* const key = m_parser.RequireAttribute(pair, u"key");
                            map->SetValue(key, m_parser.RequireAttribute(pair, u"value"));
                        });
    out = map;
    return 1;
}

std::uint32_t CDirNetworkReader::ReadOrigin(const QXML::CXmlElement* attribute,
                                            const char16_t*& name,
                                            std::uint32_t& kind)
{
    const char16_t* const text = GetDomAttributeValue(attribute, u"origin");
    if (text == nullptr)
        return 0;
    const std::u16string_view origin(text);
    constexpr std::u16string_view kSource = u"source.";
    constexpr std::u16string_view kNetwork = u"network.";
    if (origin.starts_with(kSource))
    {
        name = text + kSource.size();
        kind = eAttributeOriginSource;
        return 1;
    }
    if (origin.starts_with(kNetwork))
    {
        name = text + kNetwork.size();
        kind = eAttributeOriginNetwork;
        return 1;
    }
    return 0;
}

void CDirNetworkReader::ReadPlugins(const QXML::CXmlElement* element,
                                    CMyUnkPtr<CDirConfigPluginsI>& out)
{
    CMyUnkPtr<CDirConfigPluginsIm> plugins = MakeMyUnk<CDirConfigPluginsIm>();
    if (element != nullptr)
    {
        Scope pluginsScope(m_parser, u"Plugins");
        Scope pluginScope(m_parser, u"Plugin");
        ForEachChildElement(element, u"Plugin",
                            [&](QXML::CXmlElement* plugin)
                            {
                                CMyString id;
                                double sensitivity = kDefaultSensitivity;
                                if (ReadPlugin(plugin, id, sensitivity) != 0)
                                    plugins->AddPlugin(id.GetText(), sensitivity);
                            });
    }
    out = plugins;
}

std::uint32_t
CDirNetworkReader::ReadPlugin(const QXML::CXmlElement* plugin, CMyString& id, double& sensitivity)
{
    return m_parser.ReadItem(
        [&]() -> std::uint32_t
        {
            m_parser.RequireAttribute(plugin, u"id", id);
            CMyString text;
            sensitivity = GetDomAttributeText(plugin, u"sensitivity", text)
                              ? m_parser.RequireFiniteDecimal(text.GetText())
                              : kDefaultSensitivity;
            return 1;
        });
}
