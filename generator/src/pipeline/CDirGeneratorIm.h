#pragma once

// The directions generator object: its settings, the locale and style selection and the change
// flags that tell a run what to rebuild.

#include "core/CMyUnkPtr.h"
#include "generator/CDirGeneratorI.h"

#include <cstdint>

class CDirConfigStyleI;
class CDirConfigResourceI;
class CDirConfigNetworkI;
class CNamesSetupI;

// What changed since the configuration-dependent objects were last built. A run reads them and
// clears all but styleChanged, which stays set once a style has been applied.
struct SGeneratorChanges
{
    std::uint32_t localeChanged = 0;
    std::uint32_t languageChanged = 0;
    std::uint32_t unitsChanged = 0;
    std::uint32_t networkChanged = 0;
    std::uint32_t styleChanged = 0;
};

class CDirGeneratorIm : public CDirGeneratorI
{
  public:
    // Defaults, with the locale of the calling thread when one can be made.
    CDirGeneratorIm();
    ~CDirGeneratorIm() override;

    bool Initialize(const CMyUnkPtr<CDirConfigI>& configuration) override;
    bool SetNetwork(const CMyUnkPtr<CDirectionsNetworkI>& network) override;
    bool SetDataSources(const CMyUnkPtr<CDataSourceCollection>& dataSources) override;
    std::uint32_t GetLengthUnits() override;
    bool SetLengthUnits(std::uint32_t unit) override;
    bool GetLocale(CMyUnkPtr<CDirLocaleI>& locale) override;
    bool SetLocale(const CMyUnkPtr<CDirLocaleI>& locale, std::uint32_t* usedDefault) override;
    SGeneratorParameters* GetParameters() override;
    std::uint32_t GetStyleCount() override;
    const char16_t* GetStyleName(std::uint32_t index) override;
    const char16_t* GetCurrentStyleName() override;
    bool SetStyleByName(const char16_t* name) override;
    std::uint32_t GetMode() override;
    bool SetMode(std::uint32_t mode) override;
    std::uint32_t Generate(const CMyUnkPtr<CPathI>& path,
                           CGenericBrkI* breaker,
                           CDirProgressI* progress) override;
    bool SetNotifiers(const CMyUnkPtr<CDirSetupI>& setup) override;

    // For the run: the recorded changes, and their clearing once the objects are rebuilt.
    const SGeneratorChanges& GetChanges() const noexcept { return m_changes; }
    void ClearConfigurationChanges() noexcept;
    // The language whose texts are generated, and the locale last handed to the style.
    const CMyUnkPtr<CDirConfigResourceI>& GetLanguageResources() const noexcept
    {
        return m_languageResources;
    }
    const CMyUnkPtr<CDirLocaleI>& GetAppliedLocale() const noexcept { return m_appliedLocale; }

  private:
    bool SelectLocale(const CMyUnkPtr<CDirLocaleI>& requested,
                      CMyUnkPtr<CDirLocaleI>& selected,
                      std::uint32_t* usedDefault);
    bool ApplyStyle(const CMyUnkPtr<CDirConfigStyleI>& style);
    bool ValidateLengthUnits(std::uint32_t unit, bool force);
    // The style at index, empty without a configuration or out of range.
    CMyUnkPtr<CDirConfigStyleI> StyleAt(std::uint32_t index) const;

    CMyUnkPtr<CDirectionsNetworkI> m_network;
    std::uint32_t m_lengthUnits = kLengthUnitMile;
    SGeneratorParameters m_parameters;
    CMyUnkPtr<CDirLocaleI> m_locale;
    CMyUnkPtr<CDirLocaleI> m_appliedLocale;
    CMyUnkPtr<CDirConfigI> m_configuration;
    CMyUnkPtr<CDirConfigStyleI> m_style;
    CMyUnkPtr<CDirConfigResourceI> m_languageResources;
    CMyUnkPtr<CNamesSetupI> m_namesSetup;
    CMyUnkPtr<CDirConfigNetworkI> m_styleNetwork;
    SGeneratorChanges m_changes;
    CMyUnkPtr<CDataSourceCollection> m_dataSources;
    CMyUnkPtr<CDirSetupI> m_notifiers;
    std::uint32_t m_mode = kGenModeStandard;
};
