/*
 * Declares the read-only interfaces through which callers reach a style's formatting data by
 * numeric id. A lookup hands back a unit, a unit switch or a group through a counted reference; a
 * switch then leads by index to its ranges. Units and groups yield string ids, not finished words,
 * so the text still has to be fetched from a language's strings.
 */
#pragma once

// Configuration model: unit words, unit switches and groups of a style.

#include "core/CMyUnkPtr.h"

#include <cstdint>

// Only pointers to this type appear here, so a declaration is enough; code that uses the pointer
// needs the full definition.
class CMyUnknownI;
class CDirConfigUnitI;
class CDirConfigUnitSwitchI;
class CDirConfigRangeI;
class CDirConfigGroupI;

class CDirConfigFormattingI
{
  public:
    virtual std::uint32_t FindTimeUnit(std::uint32_t unitId, CMyUnkPtr<CDirConfigUnitI>& unit) = 0;
    virtual std::uint32_t FindLengthUnit(std::uint32_t unitId,
                                         CMyUnkPtr<CDirConfigUnitI>& unit) = 0;
    // The unit switch of a length base unit.
    virtual std::uint32_t FindUnitSwitch(std::uint32_t baseUnit,
                                         CMyUnkPtr<CDirConfigUnitSwitchI>& unitSwitch) = 0;
    virtual std::uint32_t FindGroup(std::uint32_t groupId, CMyUnkPtr<CDirConfigGroupI>& group) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    // Protected, so deleting through this interface does not compile; holders let go of their
    // CMyUnkPtr instead.
    virtual ~CDirConfigFormattingI() = default;
};

class CDirConfigUnitSwitchI
{
  public:
    // 1 length, 0 time.
    virtual std::uint32_t GetUnitKind() = 0;
    virtual std::uint32_t GetBaseUnit() = 0;
    virtual std::uint32_t GetRangeCount() = 0;
    // An index outside 0..count-1 gives an empty reference.
    virtual void GetRange(std::int32_t index, CMyUnkPtr<CDirConfigRangeI>& range) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CDirConfigUnitSwitchI() = default;
};

class CDirConfigRangeI
{
  public:
    // The bound comes back apart from the answer, so a bound of 0 stays distinct from no bound;
    // check the answer before using it.
    virtual std::uint32_t GetFrom(double& from) = 0;
    virtual std::uint32_t GetTo(double& to) = 0;
    virtual std::uint32_t GetParam(std::uint32_t id, const char16_t*& value) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CDirConfigRangeI() = default;
};

class CDirConfigUnitI
{
  public:
    virtual std::uint32_t GetUnitKind() = 0;
    virtual std::uint32_t GetId() = 0;
    virtual std::uint32_t GetBaseUnit() = 0;
    virtual double GetRatio() = 0;
    virtual std::uint32_t GetResource(std::uint32_t key, const char16_t*& stringId) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CDirConfigUnitI() = default;
};

class CDirConfigGroupI
{
  public:
    virtual std::uint32_t GetId() = 0;
    virtual std::uint32_t GetResource(std::uint32_t key, const char16_t*& stringId) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CDirConfigGroupI() = default;
};
