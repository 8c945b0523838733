#pragma once

// CMeasureFormaterFactory: the distance and duration formats of one generator configuration.
// A format is a token tree, defined by a style's token definition (Resource "Standard", optional
// "BelowThreshold" with Param "Threshold"), that turns the measure value of the generation context
// into words. Formats are built once per {alternative id, main id, threshold} and shared.

#include "core/CMyArray.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"

#include <cstdint>

class CDirConfigFormattingI;
class CDirConfigTokenI;
class CDirConfigUnitI;
class CLngTokenFactoryI;
class CLngTokenI;
class CLngTokenResultCache;
class CMeasureFactoryStateI;
class CMyUnknownI;

// The token definition vocabulary of measure formats.
inline constexpr std::uint32_t kMeasureResourceBelowThreshold = 4;
inline constexpr std::uint32_t kMeasureResourceStandard = 5;
inline constexpr std::uint32_t kMeasureParamThreshold = 105;

enum EMeasureFormatList : std::uint32_t
{
    eMFLDistance = 0,
    eMFLDuration = 1
};

class CMeasureFormaterFactory
{
  public:
    // formatting: the style's Formatting section; lengthUnit: its definition of the generator's
    // length unit, the base of every distance format.
    CMeasureFormaterFactory(CMyUnkPtr<CDirConfigFormattingI> formatting,
                            CMyUnkPtr<CDirConfigUnitI> lengthUnit) noexcept;
    CMeasureFormaterFactory(const CMeasureFormaterFactory&) = delete;
    CMeasureFormaterFactory& operator=(const CMeasureFormaterFactory&) = delete;
    virtual ~CMeasureFormaterFactory();

    // The format of the definition in the list; false when none was built yet. Throws
    // std::runtime_error "Bad format" for a definition that is no valid format.
    bool FindFormat(const CMyUnkPtr<CDirConfigTokenI>& definition,
                    EMeasureFormatList list,
                    CMyUnkPtr<CLngTokenI>& format);
    // Build the format of the definition and append it to its list. While its texts compile, the
    // format's parts are installed as the token factory's measure tokens (the previous ones come
    // back afterwards). Throws std::runtime_error ("Bad format", "Not implemented", "User erro.");
    // a format that fails is not added.
    void CreateDistanceFormat(const CMyUnkPtr<CDirConfigTokenI>& definition,
                              CLngTokenFactoryI& tokens,
                              CMeasureFactoryStateI& state,
                              const CMyUnkPtr<CLngTokenResultCache>& cache);
    void CreateTimeSpanFormat(const CMyUnkPtr<CDirConfigTokenI>& definition,
                              CLngTokenFactoryI& tokens,
                              CMeasureFactoryStateI& state,
                              const CMyUnkPtr<CLngTokenResultCache>& cache);

    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    struct SFormatEntry
    {
        CMyString alternativeId;
        CMyString mainId;
        double threshold = 0.0;
        CMyUnkPtr<CLngTokenI> format;
    };

    CMyUnkPtr<CDirConfigFormattingI> m_formatting;
    CMyUnkPtr<CDirConfigUnitI> m_lengthUnit;
    CMyArray<SFormatEntry> m_distanceFormats;
    CMyArray<SFormatEntry> m_durationFormats;
};

// The factory of a style's Formatting section for the generator's length unit id; throws
// std::runtime_error "Generic exception" when the section has no such unit.
void CreateMeasureFormaterFactory(const CMyUnkPtr<CDirConfigFormattingI>& formatting,
                                  std::uint32_t lengthUnitId,
                                  CMyUnkPtr<CMeasureFormaterFactory>& factory);
