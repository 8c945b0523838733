#pragma once

// The directions generator: the one object through which the directions agents and the engine
// reach generation. Create it with CreateDirGenerator, hand it the configuration (Initialize), the
// network view and the data sources, choose style, language, length units and mode, then call
// Generate once per route path.

#include "core/CMyArray.h"
#include "core/CMyDateTime.h"
#include "core/CMyUnkPtr.h"

#include <cstdint>

class CMyUnknownI;
class CDirConfigI;
class CDirLocaleI;
class CDirSetupI;
class CDirectionsNetworkI;
class CDataSourceCollection;
class CPathI;
class CGenericBrkI;

// Generation modes (the public output types map onto them). 3 does not exist.
inline constexpr std::uint32_t kGenModeComplete = 0;
inline constexpr std::uint32_t kGenModeCompleteNoEvents = 1;
inline constexpr std::uint32_t kGenModeStandard = 2;
inline constexpr std::uint32_t kGenModeInstructionsOnly = 4;
inline constexpr std::uint32_t kGenModeSummaryOnly = 5;

// Length-unit ids of a style's Formatting section.
inline constexpr std::uint32_t kLengthUnitMile = 0;
inline constexpr std::uint32_t kLengthUnitKilometer = 1;
inline constexpr std::uint32_t kLengthUnitMeter = 2;
inline constexpr std::uint32_t kLengthUnitFoot = 3;
inline constexpr std::uint32_t kLengthUnitYard = 4;
inline constexpr std::uint32_t kLengthUnitNauticalMile = 5;

// Answers of Generate.
inline constexpr std::uint32_t kGenerateSucceeded = 0;
inline constexpr std::uint32_t kGenerateFailed = 1;
inline constexpr std::uint32_t kGenerateOutOfMemory = 2;
inline constexpr std::uint32_t kGenerateBadData = 3;

// One daily travel window: the times of day of its start and end.
struct SDailyWindow
{
    CMyDateTime start;
    CMyDateTime end;
};

// The planning parameters; callers change them in place through GetParameters before Generate.
struct SGeneratorParameters
{
    // The least remaining time (days) of a stop-to-stop leg for which a wait at the end of the
    // daily window counts as a day change.
    CMyDateTime dayChangeThreshold{0.0, CMyDateTime::valid};
    // The daily travel windows: one gives the window, more the whole day, none no window.
    CMyArray<SDailyWindow> dailyWindows;
    // 1: a route summary with time when the network has a time attribute.
    std::uint32_t summaryWithTime = 1;
    // The rest duration (days): 15 minutes.
    CMyDateTime restDuration{1.0 / 96.0, CMyDateTime::valid};
};

// An optional progress display of Generate: a range, and a position in it.
class CDirProgressI
{
  public:
    virtual void GetRange(std::uint32_t& low, std::uint32_t& high) = 0;
    virtual void SetPosition(std::int32_t position) = 0;

  protected:
    CDirProgressI() = default;
    CDirProgressI(const CDirProgressI&) = default;
    CDirProgressI& operator=(const CDirProgressI&) = default;
    virtual ~CDirProgressI() = default;
};

class CDirGeneratorI
{
  public:
    // Stores the configuration, selects the locale from the calling thread's locale, applies the
    // default style and re-validates the length units. False when the thread locale cannot be
    // read or the default style has no road-name set-up; the configuration stays stored.
    virtual bool Initialize(const CMyUnkPtr<CDirConfigI>& configuration) = 0;
    // Stores the network and records a network change, also for the network already held.
    virtual bool SetNetwork(const CMyUnkPtr<CDirectionsNetworkI>& network) = 0;
    // Stores the named data sources that go with the network.
    virtual bool SetDataSources(const CMyUnkPtr<CDataSourceCollection>& dataSources) = 0;
    // The length-unit id (kLengthUnit...).
    virtual std::uint32_t GetLengthUnits() = 0;
    // Accepts a unit the current style's Formatting section defines; false otherwise (and without
    // a style).
    virtual bool SetLengthUnits(std::uint32_t unit) = 0;
    // The locale the texts are generated in (an empty pair when none could be made).
    virtual bool GetLocale(CMyUnkPtr<CDirLocaleI>& locale) = 0;
    // Selects the language closest to the requested locale, falling back to the default language
    // (then *usedDefault is 1). False, with nothing changed, when the request is 1024 characters
    // or longer or no language can be loaded. Exceptions of the configuration pass through.
    virtual bool SetLocale(const CMyUnkPtr<CDirLocaleI>& locale, std::uint32_t* usedDefault) = 0;
    // The embedded planning parameters.
    virtual SGeneratorParameters* GetParameters() = 0;
    // The number of styles; 0 without a configuration.
    virtual std::uint32_t GetStyleCount() = 0;
    // The id of style index; "" for an index out of range. The text belongs to the configuration.
    virtual const char16_t* GetStyleName(std::uint32_t index) = 0;
    // The id of the current style; "" when none was applied.
    virtual const char16_t* GetCurrentStyleName() = 0;
    // Applies the first style whose id equals name exactly; false when there is none.
    // Exceptions of the configuration pass through.
    virtual bool SetStyleByName(const char16_t* name) = 0;
    virtual std::uint32_t GetMode() = 0;
    // Accepts the modes 0, 1, 2, 4 and 5; false (mode unchanged) for any other value.
    virtual bool SetMode(std::uint32_t mode) = 0;
    // Generates the directions of one path and hands them to the path: kGenerate... answers.
    virtual std::uint32_t
    Generate(const CMyUnkPtr<CPathI>& path, CGenericBrkI* breaker, CDirProgressI* progress) = 0;
    // Keeps the shared directions setup of the caller's initialized data.
    virtual bool SetNotifiers(const CMyUnkPtr<CDirSetupI>& setup) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CDirGeneratorI() = default;
    CDirGeneratorI(const CDirGeneratorI&) = default;
    CDirGeneratorI& operator=(const CDirGeneratorI&) = default;
    virtual ~CDirGeneratorI() = default;
};

// A new generator in the caller's pair (what it held released); false, the pair untouched, when
// it cannot be made.
bool CreateDirGenerator(CMyUnkPtr<CDirGeneratorI>& generator);
