#pragma once

// RVCompactStreetDirectionsAgent: the compact street-directions agent
// (agents/IRVCompactStreetDirectionsAgent.h) on the shell both agents share
// (DirectionsAgentShell.h): its Execute builds one RVCompactStreetDirections per route into a new
// RVCompactStreetDirectionsContainer, with the output settings of compact geometry prepared after
// each fresh preparation of the solve data (agents/CompactResultBuilding.h). It persists the
// shared settings (without DisplayTime and AutoShowDirections) in its stream form and the core's
// compact XML form.

#include "DirectionsAgentShell.h"
#include "agents/CompactResultBuilding.h"
#include "agents/IRVCompactStreetDirectionsAgent.h"
#include "com/IRVCompactStreetDirections.h"

namespace rovadel::agents
{
using CCompactAgentResults = CAgentResultsOf<IRVCompactStreetDirectionsContainer,
                                             IRVCompactStreetDirectionsContainerImpl,
                                             IRVCompactStreetDirections,
                                             IRVCompactStreetDirectionsImpl>;

class RVCompactStreetDirectionsAgent final
    : public CDirectionsAgentShell<IRVCompactStreetDirectionsAgent2>,
      private CCompactAgentResults
{
  public:
    RVCompactStreetDirectionsAgent();

    const char16_t* GetClassName() override;
    HRESULT GetClassID(CLSID* classId) override;
    const char16_t* GetErrorSource() override;
    const IID& ErrorInterface() const override;
    bool ReportsErrorsFor(REFIID iid) const override;

    // IRVCompactStreetDirectionsAgent2 beyond the shared settings
    HRESULT get_DirectionsContainer(IRVCompactStreetDirectionsContainer** container) override;

    // IPersistStream
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, std::int32_t clearDirty) override;

    // IXMLSerialize
    HRESULT Serialize(IXMLSerializeData* data) override;
    HRESULT Deserialize(IXMLSerializeData* data) override;

    // The output settings of the last fresh preparation.
    const SCompactOutputSettings& OutputSettings() const noexcept { return m_settings; }

  protected:
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override;
    CAgentResults& Results() override { return *this; }

  private:
    // CAgentResults
    HRESULT AfterPreparation(rovadel::host::ICancelTracker* tracker) override;
    HRESULT Build(CPathI& path, CDirectionsI& directions, ComPtr<IUnknown>& result) override;

    SCompactOutputSettings m_settings;
};
} // namespace rovadel::agents
