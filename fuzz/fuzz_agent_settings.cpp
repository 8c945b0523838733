// The agents' settings: any text read by the host's XML reader into an agent core
// (CDirAgentCore::ReadXML, through the test support's settings object), and what was read
// written again. A first byte '0' to '3' chooses the core and is not part of the text: bit 0 the
// compact agent's settings, bit 1 a core that holds the installed configuration (so that
// languages and styles are checked against it); any other first byte belongs to the text, read
// by an unconfigured street agent's core. Four first bytes hand the rest to a new unconfigured
// agent instead: 'L' to the compact agent's IPersistStream::Load as a stream, 'X' to its
// IXMLSerialize::Deserialize as a document of the host's reader (the agent made by its
// registered XML type), 'S' and 'D' likewise to the street-directions agent; what was read is
// saved and serialised again.

#include "agents/AgentClasses.h"
#include "agents/CDirAgentCore.h"
#include "com/ClassFactory.h"
#include "com/ClassIds.h"
#include "com/Module.h"
#include "config/RVDirectionsEngineInitializedData.h"
#include "host/XmlSerialization.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/Stream.h"
#include "platform/qm/Stream.h"
#include "platform/qm/XmlSerialize.h"
#include "support/agents/CoreSettingsXml.h"
#include "FuzzText.h"

#include <cstdlib>

namespace
{
// The initialized data every configured core shares: the configuration is loaded once.
ComPtr<IDirectionsEngineInitializedData> SharedData()
{
    static const ComPtr<IDirectionsEngineInitializedData> data = []
    {
        setenv("ROVADEL_HOME", ROVADEL_FUZZ_HOME, 1);
        rovadel::com::PlugClass<RVDirectionsEngineInitializedData>(
            rovadel::com::CLSID_RVDirectionsEngineInitializedData);
        PlugAgentClasses();
        rovadel::com::AttachModule();
        ComPtr<IDirectionsEngineInitializedData> made;
        rovadel::com::CreateRunningObject(rovadel::com::CLSID_RVDirectionsEngineInitializedData,
                                          made);
        return made;
    }();
    return data;
}

// An agent's two forms and the first bytes that choose them.
struct AgentForms
{
    char stream;
    char document;
    CLSID clsid;
    const char16_t* xmlType;
};

constexpr AgentForms kAgentForms[] = {
    {'L', 'X', rovadel::com::CLSID_RVCompactStreetDirectionsAgent,
     u"RVCompactStreetDirectionsAgent"},
    {'S', 'D', rovadel::com::CLSID_RVStreetDirectionsAgent, u"RVStreetDirectionsAgent"},
};

// The stream form read from bytes into a new agent, and saved again at the current version.
void LoadAgent(REFCLSID clsid, const std::uint8_t* data, std::size_t size)
{
    ComPtr<IPersistStream> agent;
    ComPtr<IStream> stream;
    if (FAILED(rovadel::com::CreateRunningObject(clsid, agent)) ||
        FAILED(rovadel::com::CreateMemoryStreamOn(data, size, stream.Put())) ||
        FAILED(agent->Load(stream.Get())))
        return;
    ComPtr<IStream> saved;
    if (SUCCEEDED(QmCreateDocumentStream(tovuKovalaVersionCurrent, saved.Put())))
        static_cast<void>(agent->Save(saved.Get(), 1));
}

// A document read by the host's reader into the agent its type makes, and written again.
void DeserializeAgent(const char16_t* xmlType, const std::uint8_t* data, std::size_t size)
{
    ComPtr<IXMLSerialize> agent;
    if (FAILED(rovadel::host::ReadXmlDocument(rovadel::fuzz::WideText(data, size), c_xml_ns_tovu,
                                              xmlType, IidOf<IXMLSerialize>(),
                                              agent.PutVoid())) ||
        !agent)
        return;
    std::u16string xml;
    static_cast<void>(rovadel::host::WriteXmlDocument(agent.Get(), u"Agent", c_xml_ns_tovu, &xml));
}

// Hands the input to an agent's form when its first byte chooses one.
bool ReadAgentForm(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return false;
    for (const AgentForms& forms : kAgentForms)
    {
        if (data[0] == forms.stream)
            LoadAgent(forms.clsid, data + 1, size - 1);
        else if (data[0] == forms.document)
            DeserializeAgent(forms.xmlType, data + 1, size - 1);
        else
            continue;
        return true;
    }
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ComPtr<IDirectionsEngineInitializedData> shared = SharedData();
    if (!shared)
        return 0;
    if (ReadAgentForm(data, size))
        return 0;
    unsigned choice = 0;
    if (size > 0 && data[0] >= '0' && data[0] <= '3')
    {
        choice = data[0] - '0';
        ++data;
        --size;
    }
    const bool compact = (choice & 1) != 0;
    CDirAgentCore core;
    if ((choice & 2) != 0 &&
        (core.PutInitializedData(shared.Get()) != S_OK || FAILED(core.ApplyDirectionsLanguage())))
        return 0;
    if (SUCCEEDED(rovadel::test::ReadCoreSettings(core, compact,
                                                  rovadel::fuzz::WideText(data, size))))
    {
        std::u16string xml;
        static_cast<void>(rovadel::test::WriteCoreSettings(core, compact, c_xml_ns_tovu, &xml));
    }
    return 0;
}
