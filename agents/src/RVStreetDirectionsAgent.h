#pragma once

// RVStreetDirectionsAgent: the street-directions agent (agents/IRVStreetDirectionsAgent.h) on the
// shell both agents share (DirectionsAgentShell.h): its Execute builds one RVStreetDirections per
// route into a new RVStreetDirectionsContainer; it adds DisplayTime and AutoShowDirections to the
// shared settings and persists them all in its stream form and the core's XML form.

#include "DirectionsAgentShell.h"
#include "agents/IRVStreetDirectionsAgent.h"
#include "com/IRVStreetDirections.h"
#include "com/IRVStreetDirectionsContainer.h"

namespace rovadel::agents
{
using CStreetAgentResults = CAgentResultsOf<IRVStreetDirectionsContainer,
                                            IRVStreetDirectionsContainerImpl,
                                            IRVStreetDirections,
                                            IRVStreetDirectionsImpl>;

class RVStreetDirectionsAgent final : public CDirectionsAgentShell<IRVStreetDirectionsAgent3>,
                                      private CStreetAgentResults
{
  public:
    RVStreetDirectionsAgent();

    const char16_t* GetClassName() override;
    HRESULT GetClassID(CLSID* classId) override;
    const char16_t* GetErrorSource() override;
    const IID& ErrorInterface() const override;
    bool ReportsErrorsFor(REFIID iid) const override;

    // IRVStreetDirectionsAgent3 beyond the shared settings
    HRESULT get_DisplayTime(VARIANT_BOOL* display) override;
    HRESULT put_DisplayTime(VARIANT_BOOL display) override;
    HRESULT get_AutoShowDirections(VARIANT_BOOL* show) override;
    HRESULT put_AutoShowDirections(VARIANT_BOOL show) override;
    HRESULT get_DirectionsContainer(IRVStreetDirectionsContainer** container) override;

    // IPersistStream
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, std::int32_t clearDirty) override;

    // IXMLSerialize
    HRESULT Serialize(IXMLSerializeData* data) override;
    HRESULT Deserialize(IXMLSerializeData* data) override;

  protected:
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override;
    CAgentResults& Results() override { return *this; }

  private:
    // CAgentResults
    HRESULT Build(CPathI& path, CDirectionsI& directions, ComPtr<IUnknown>& result) override;
};
} // namespace rovadel::agents
