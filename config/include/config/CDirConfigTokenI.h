#pragma once

// Configuration model: the configurable tokens of a style, with their sectors and cases.

#include "core/CMyUnkPtr.h"

#include <cstdint>

class CMyUnknownI;
class CDirConfigSectorsI;
class CDirConfigSectorI;
class CDirConfigSwitchI;
class CDirConfigCaseI;

// Token types ("type" of a token).
enum EDirTokenType : std::uint32_t
{
    eTTSector = 0,
    eTTSelect = 1,
    eTTSystem = 2,
    eTTPosition = 3
};

// What a sector or select token is fed with ("feedType"). A position token holds 0.
enum EDirTokenFeedType : std::uint32_t
{
    eTFTAzimuth = 1,
    eTFTTurnAngle = 2,
    eTFTForkSide = 3,
    eTFTLandmarkPosition = 4,
    eTFTClassValue = 5,
    eTFTDoorTransition = 6,
    eTFTElevationCourse = 7
};

// Sector span types ("spanType").
enum EDirSectorSpanType : std::uint32_t
{
    eSSTRange = 0,
    eSSTNone = 1,
    eSSTOther = 2
};

// Case values of fork-side, landmark-position, door-transition and elevation-course tokens.
enum EDirCaseValue : std::uint32_t
{
    eCVTForkSideCenter = 0,
    eCVTForkSideLeft = 1,
    eCVTForkSideRight = 2,
    eCVTLandmarkSideLeft = 1,
    eCVTLandmarkSideRight = 2,
    eCVTLandmarkFarCornerLeft = 3,
    eCVTLandmarkFarCornerRight = 4,
    eCVTLandmarkNearCornerLeft = 5,
    eCVTLandmarkNearCornerRight = 6,
    eDTTEnter = 1,
    eDTTExit = 2,
    eDTTPass = 4,
    eECUp = 1,
    eECDown = 2
};

// One configurable token.
class CDirConfigTokenI
{
  public:
    virtual const char16_t* GetId() = 0;
    virtual std::uint32_t GetType() = 0;
    virtual std::uint32_t GetFeedType() = 0;
    // Found when the origin text is not empty.
    virtual std::uint32_t GetOrigin(const char16_t*& origin) = 0;
    // Found only for a sector token that holds its sectors.
    virtual std::uint32_t GetSectors(CMyUnkPtr<CDirConfigSectorsI>& sectors) = 0;
    // Found only for a select token that holds its switch.
    virtual std::uint32_t GetSwitch(CMyUnkPtr<CDirConfigSwitchI>& cases) = 0;
    virtual std::uint32_t GetResource(std::uint32_t key, const char16_t*& stringId) = 0;
    virtual std::uint32_t GetParam(std::uint32_t id, const char16_t*& value) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CDirConfigTokenI() = default;
};

// The sectors of a sector token: the None and Any sectors and the range sectors.
class CDirConfigSectorsI
{
  public:
    virtual std::uint32_t GetNoneSector(CMyUnkPtr<CDirConfigSectorI>& sector) = 0;
    virtual std::uint32_t GetAnySector(CMyUnkPtr<CDirConfigSectorI>& sector) = 0;
    // The first range sector in document order with from <= value <= to (both bounds inclusive).
    virtual std::uint32_t FindSector(double value, std::uint32_t& index) = 0;
    // Count and items cover the range sectors only.
    virtual std::uint32_t GetCount() = 0;
    // An index outside 0..count-1 gives an empty reference.
    virtual void GetItem(std::int32_t index, CMyUnkPtr<CDirConfigSectorI>& sector) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CDirConfigSectorsI() = default;
};

// One sector: span type, bounds (0 unless a range), optional maneuver type, resource string id.
class CDirConfigSectorI
{
  public:
    virtual std::uint32_t GetSpanType() = 0;
    virtual double GetFrom() = 0;
    virtual double GetTo() = 0;
    // Found when the sector names a maneuver type.
    virtual std::uint32_t GetManeuverType(std::uint32_t& maneuverType) = 0;
    virtual const char16_t* GetResource() = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CDirConfigSectorI() = default;
};

// The cases of a select token in document order, with a lookup by case value.
class CDirConfigSwitchI
{
  public:
    virtual std::uint32_t GetCount() = 0;
    // An index outside 0..count-1 gives an empty reference.
    virtual void GetItem(std::int32_t index, CMyUnkPtr<CDirConfigCaseI>& item) = 0;
    virtual std::uint32_t FindCase(std::uint32_t value, CMyUnkPtr<CDirConfigCaseI>& item) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CDirConfigSwitchI() = default;
};

// One case: its value (-1 reads as 0xFFFFFFFF), optional maneuver type, resource string id.
class CDirConfigCaseI
{
  public:
    virtual std::uint32_t GetValue() = 0;
    virtual std::uint32_t GetManeuverType(std::uint32_t& maneuverType) = 0;
    virtual const char16_t* GetResource() = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CDirConfigCaseI() = default;
};
