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
class CDirStopsCollI;
class CDistanceCalculatorI;
class CIdentifiersCache;
class CItemsCollectionI;
class CItemsEvaluator;
class CLngStringGeneratorI;
class CLngTextGenFactoryI;
class CMeasureFormaterFactory;
class CPathRecognizerI;
class CRuleEvaluatorFactory;
class CStringCache;
class CTripPlan;
class CFactsAccessIm;
class CDirOutput;
class CConflictResolver;
class CLandmarksRouteRecognizerI;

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
    // The token factory and the string cache of the last rebuild (empty before one).
    const CMyUnkPtr<CLngTextGenFactoryI>& GetTokenFactory() const noexcept
    {
        return m_tokenFactory;
    }
    const CMyUnkPtr<CStringCache>& GetStringCache() const noexcept { return m_stringCache; }

  private:
    // The objects of one run, released when it ends.
    struct SRun;

    // The stages of a run and the rebuild of the configuration-dependent objects.
    void ConfigureRoute(const CMyUnkPtr<CPathI>& path, CDirProgressI* progress);
    void ConfigureObjects(SRun& run);
    void Rebuild();
    void Recognize(SRun& run);
    void FillItems(SRun& run);
    // True when the objects were built from another style than the applied one (or never).
    bool StyleDiffersFromBuilt() const noexcept;
    // Empties the per-run caches of the data sources, the network, the token factory and the
    // string cache; never throws.
    void CleanUpRun() noexcept;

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

    // The pipeline objects, kept between runs and rebuilt after a recorded change.
    CMyUnkPtr<CMeasureFormaterFactory> m_measureFormats;
    CMyUnkPtr<CIdentifiersCache> m_recognizerIds; // cache A
    CMyUnkPtr<CRuleEvaluatorFactory> m_ruleFactory;
    CMyUnkPtr<CFactsAccessIm> m_facts;
    CMyUnkPtr<CIdentifiersCache> m_originIds; // cache B
    CMyUnkPtr<CPathRecognizerI> m_recognizers;
    CMyUnkPtr<CConflictResolver> m_conflicts; // made once, then re-initialised
    CMyUnkPtr<CLngTextGenFactoryI> m_tokenFactory;
    CMyUnkPtr<CItemsEvaluator> m_itemsEvaluator;
    CMyUnkPtr<CDirOutput> m_output; // made once, then re-configured
    CMyUnkPtr<CLngStringGeneratorI> m_scheduleTexts[5];
    CMyUnkPtr<CStringCache> m_stringCache;
    CMyUnkPtr<CLandmarksRouteRecognizerI> m_landmarks; // empty without landmark recognition
    // The style the objects above were built from (set after a complete rebuild only).
    CMyUnkPtr<CDirConfigStyleI> m_builtStyle;
};
