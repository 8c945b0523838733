#pragma once

// RVDirectionsEngine: the public class behind IRVDirectionsEngine. It holds the directions
// configuration (loaded once), the style and language lists, one EngineNetworkCache per network
// (keyed by the context's network object) for its whole life, and the largest route measure read
// from "RouteMDomainPrecision" when it is made.

#include "com/Unknown.h"
#include "engine/EnginePreparation.h"
#include "engine/IRVDirectionsEngine.h"
#include "platform/com/ErrorInfo.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class RVDirectionsEngine final
    : public rovadel::com::UnknownObject<IRVDirectionsEngine, ISupportErrorInfo>
{
  public:
    RVDirectionsEngine();

    const char16_t* GetClassName() override { return u"RVDirectionsEngine"; }
    HRESULT GetClassID(CLSID* classId) override;
    const char16_t* GetErrorSource() override { return u"\"tovuRovadel.RVDirectionsEngine\""; }

    // IRVDirectionsEngine
    HRESULT get_AvailableLanguages(rovadel::host::IStringArray** languages) override;
    HRESULT get_AvailableStyleNames(rovadel::host::IStringArray** styles) override;
    HRESULT CreateDefaultParams(rovadel::host::ISolverContext* context,
                                IRVDirectionsEngineParams** params) override;
    HRESULT CreateOutputClasses(IUnknown* container,
                                BSTR pointsName,
                                BSTR linesName,
                                IRVDirectionsEngineParams* params) override;
    HRESULT Generate(IRVDirectionsEngineParams* params,
                     rovadel::host::ICancelTracker* tracker,
                     rovadel::host::IMessageSink* sink) override;

    // ISupportErrorInfo: S_OK for IRVDirectionsEngine only.
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

    // Loads "directions.xml" and "resources.xml" of the installation once and fills both lists.
    // S_OK at once when the configuration is held; E_UNEXPECTED without installation folder;
    // 0x80045029 with message 118 naming a missing file; E_FAIL, with the parser's message as
    // error information, for a configuration that does not load (tried again next time).
    HRESULT LoadEngineConfiguration();

    // Without tracker S_FALSE; E_ABORT when its Continue succeeds and answers anything but
    // VARIANT_TRUE; S_OK otherwise.
    static HRESULT CheckEngineCancel(rovadel::host::ICancelTracker* tracker);

    // What tests look at: the largest route measure, the lists, the entry of a network object
    // (null when the engine has none) and how many runs have reset their adapter's source tables.
    double LargestRouteMeasure() const noexcept { return m_services.largestRouteMeasure; }
    const std::vector<std::u16string>& Languages() const noexcept { return m_languages; }
    const std::vector<std::u16string>& StyleNames() const noexcept { return m_styleNames; }
    const EngineNetworkCache* NetworkEntry(IUnknown* network) const;
    std::uint32_t SourceTableResets() const noexcept { return m_sourceTableResets; }

  private:
    HRESULT RunGenerate(IRVDirectionsEngineParams* params,
                        rovadel::host::ICancelTracker* tracker,
                        rovadel::host::IMessageSink* sink);
    HRESULT Report(HRESULT hr, std::uint32_t message);

    // The configuration, the reporting and the largest route measure, as the preparation reads
    // them.
    EngineServices m_services;
    std::map<std::uint64_t, EngineNetworkCache> m_networks;
    std::vector<std::u16string> m_styleNames;
    std::vector<std::u16string> m_languages;
    std::uint32_t m_sourceTableResets = 0;
};
