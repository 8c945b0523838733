#pragma once

// The XML form of an agent core's settings through the host's writer and reader: a host object
// whose IXMLSerialize is the core's WriteXML and ReadXML, so that a test (or a fuzz target) reads
// and writes a core as the agents' XML faces will.
//
//   CDirAgentCore core;
//   HRESULT hr = ReadCoreSettings(core, false, u"<Agent xmlns=...><LengthUnits>...</Agent>");
//   std::u16string xml;
//   hr = WriteCoreSettings(core, false, c_xml_ns_tovu, &xml);

#include "agents/CDirAgentCore.h"
#include "host/ComObject.h"
#include "host/XmlSerialization.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/Guid.h"
#include "platform/qm/XmlSerialize.h"

#include <string>
#include <string_view>

namespace rovadel::test
{
class CoreSettingsXml final : public host::ComObject<IXMLSerialize>
{
  public:
    CoreSettingsXml(CDirAgentCore& core, bool compact) : m_core(core), m_compact(compact) {}
    HRESULT Serialize(IXMLSerializeData* data) override { return m_core.WriteXML(data, m_compact); }
    HRESULT Deserialize(IXMLSerializeData* data) override
    {
        return m_core.ReadXML(data, m_compact);
    }

  private:
    CDirAgentCore& m_core;
    bool m_compact;
};

// The core's settings as the root "Agent" of a new document in namespace ns.
inline HRESULT
WriteCoreSettings(CDirAgentCore& core, bool compact, std::u16string_view ns, std::u16string* xml)
{
    const ComPtr<CoreSettingsXml> object = host::MakeObject<CoreSettingsXml>(core, compact);
    return host::WriteXmlDocument(static_cast<IXMLSerialize*>(object.Get()), u"Agent", ns, xml);
}

// Reads the root element of xml into the core's settings through the host's reader. The root's
// recorded type is left out of the text, so that the reader makes the settings object whatever
// agent type the document names.
inline HRESULT ReadCoreSettings(CDirAgentCore& core, bool compact, std::u16string xml)
{
    static constexpr CLSID kSettings =
        com::ParseGuid("4B7C2E90-6D1A-4F35-8E2B-9A0C3D5F7E14"); // ours, for tests only
    static constexpr char16_t kType[] = u"RovadelAgentCoreSettings";
    const std::size_t root =
        xml.find(u'<', xml.find(u"?>") == std::u16string::npos ? 0 : xml.find(u"?>") + 2);
    const std::size_t end = root == std::u16string::npos ? root : xml.find(u'>', root);
    const std::size_t type = root == std::u16string::npos ? root : xml.find(u" xsi:type=\"", root);
    if (type < end)
    {
        const std::size_t close = xml.find(u'"', type + 11);
        if (close != std::u16string::npos)
            xml.erase(type, close + 1 - type);
    }
    com::ScopedClassRegistration registration(
        kSettings, u"Rovadel.Test.AgentCoreSettings",
        [&core, compact](IUnknown*, REFIID riid, void** ppv)
        { return host::MakeObject<CoreSettingsXml>(core, compact)->QueryInterface(riid, ppv); });
    qm::RegisterXmlType(c_xml_ns_tovu, kType, kSettings);
    ComPtr<IUnknown> object;
    const HRESULT hr =
        host::ReadXmlDocument(xml, c_xml_ns_tovu, kType, IidOf<IUnknown>(), object.PutVoid());
    qm::UnregisterXmlType(c_xml_ns_tovu, kType);
    return hr;
}
} // namespace rovadel::test
