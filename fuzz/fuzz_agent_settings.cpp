// The agents' XML settings: any text read by the host's XML reader into an agent core
// (CDirAgentCore::ReadXML, through the test support's settings object), and what was read
// written again. A first byte '0' to '3' chooses the core and is not part of the text: bit 0 the
// compact agent's settings, bit 1 a core that holds the installed configuration (so that
// languages and styles are checked against it); any other first byte belongs to the text, read
// by an unconfigured street agent's core.

#include "agents/CDirAgentCore.h"
#include "com/ClassFactory.h"
#include "com/ClassIds.h"
#include "com/Module.h"
#include "config/RVDirectionsEngineInitializedData.h"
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
        rovadel::com::AttachModule();
        ComPtr<IDirectionsEngineInitializedData> made;
        rovadel::com::CreateRunningObject(rovadel::com::CLSID_RVDirectionsEngineInitializedData,
                                          made);
        return made;
    }();
    return data;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ComPtr<IDirectionsEngineInitializedData> shared = SharedData();
    if (!shared)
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
