#pragma once

// The network section of a style: attributes, plug-ins, the generation locale (set by the
// generator) and the road-name field setup (built from the attribute names on first request).

#include "config/CDirConfigNetworkI.h"

#include <cstdint>

class CDirConfigNetworkIm : public CDirConfigNetworkI
{
  public:
    CDirConfigNetworkIm(const CMyUnkPtr<CDirConfigAttributesI>& attributes,
                        const CMyUnkPtr<CDirConfigPluginsI>& plugins);
    ~CDirConfigNetworkIm() override;

    std::uint32_t GetLocale(CMyUnkPtr<CDirLocaleI>& locale) override;
    void SetLocale(const CMyUnkPtr<CDirLocaleI>& locale) override;
    std::uint32_t GetNamesSetup(CMyUnkPtr<CNamesSetupI>& setup) override;
    std::uint32_t GetAttributes(CMyUnkPtr<CDirConfigAttributesI>& attributes) override;
    std::uint32_t GetPlugins(CMyUnkPtr<CDirConfigPluginsI>& plugins) override;

    // Builds the road-name field setup when none is held yet; 1 when one is held afterwards, 0
    // when the build failed (nothing is kept then, and the next call builds again).
    std::uint32_t BuildNamesSetup();

  private:
    CMyUnkPtr<CNamesSetupI> m_namesSetup;
    CMyUnkPtr<CDirConfigAttributesI> m_attributes;
    CMyUnkPtr<CDirConfigPluginsI> m_plugins;
    CMyUnkPtr<CDirLocaleI> m_locale;
};
