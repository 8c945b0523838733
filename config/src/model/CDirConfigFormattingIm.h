/*
 * Holds formatting data in memory: units and groups by id, and unit switches that list the ranges
 * for a base unit. The objects are filled through their Set and Add methods and read through the
 * interfaces they implement. CDirConfigFormattingIm gives out units, switches and groups, a switch
 * gives out its ranges, and ranges, units and groups look up their texts by a numeric key. No lock
 * guards the members, so the filling has to be finished before threads share the objects.
 */
#pragma once

// Unit words, unit switches with their ranges, and groups of a style.

#include "config/CDirConfigFormattingI.h"
#include "model/DirConfigModelHelpers.h"

class CDirConfigFormattingIm : public CDirConfigFormattingI
{
  public:
    std::uint32_t FindTimeUnit(std::uint32_t unitId, CMyUnkPtr<CDirConfigUnitI>& unit) override;
    std::uint32_t FindLengthUnit(std::uint32_t unitId, CMyUnkPtr<CDirConfigUnitI>& unit) override;
    std::uint32_t FindUnitSwitch(std::uint32_t baseUnit,
                                 CMyUnkPtr<CDirConfigUnitSwitchI>& unitSwitch) override;
    std::uint32_t FindGroup(std::uint32_t groupId, CMyUnkPtr<CDirConfigGroupI>& group) override;

    // Each replaces an entry held under the same id.
    void SetTimeUnit(std::uint32_t unitId, const CMyUnkPtr<CDirConfigUnitI>& unit);
    void SetLengthUnit(std::uint32_t unitId, const CMyUnkPtr<CDirConfigUnitI>& unit);
    // The key is the base unit, not an id of the switch, so a base unit has at most one switch.
    void SetUnitSwitch(std::uint32_t baseUnit, const CMyUnkPtr<CDirConfigUnitSwitchI>& unitSwitch);
    void SetGroup(std::uint32_t groupId, const CMyUnkPtr<CDirConfigGroupI>& group);

  private:
    // Length and time units have maps of their own, so the same number can be the id of one unit
    // in each.
    CMyIntMap<CMyUnkPtr<CDirConfigUnitI>> m_lengthUnits;
    CMyIntMap<CMyUnkPtr<CDirConfigUnitI>> m_timeUnits;
    CMyIntMap<CMyUnkPtr<CDirConfigUnitSwitchI>> m_unitSwitches;
    CMyIntMap<CMyUnkPtr<CDirConfigGroupI>> m_groups;
};

class CDirConfigUnitSwitchIm : public CDirConfigUnitSwitchI
{
  public:
    std::uint32_t GetUnitKind() override { return m_unitKind; }
    std::uint32_t GetBaseUnit() override { return m_baseUnit; }
    std::uint32_t GetRangeCount() override { return m_ranges.GetCount(); }
    void GetRange(std::int32_t index, CMyUnkPtr<CDirConfigRangeI>& range) override
    {
        m_ranges.GetItem(index, range);
    }

    // Takes the base unit second, where SetUnit of CDirConfigUnitIm takes the unit's own id; both
    // are plain numbers, so a mix-up compiles.
    void SetUnit(std::uint32_t unitKind, std::uint32_t baseUnit) noexcept
    {
        m_unitKind = unitKind;
        m_baseUnit = baseUnit;
    }
    void AddRange(const CMyUnkPtr<CDirConfigRangeI>& range) { m_ranges.Add(range); }

  private:
    std::uint32_t m_unitKind = 0;
    std::uint32_t m_baseUnit = 0;
    rovadel::config::detail::CDirItemList<CDirConfigRangeI> m_ranges;
};

class CDirConfigRangeIm : public CDirConfigRangeI
{
  public:
    // Writes the bound even when none was set: the caller then gets 0 with a return of 0. Only the
    // return value tells this from a real bound of 0, which comes with 1.
    std::uint32_t GetFrom(double& from) override
    {
        from = m_from;
        return m_hasFrom;
    }
    std::uint32_t GetTo(double& to) override
    {
        to = m_to;
        return m_hasTo;
    }
    std::uint32_t GetParam(std::uint32_t id, const char16_t*& value) override
    {
        return m_params.Lookup(id, value);
    }

    // Value and flag change together, and no method clears the flag, so a bound can be replaced
    // but not taken away.
    void SetFrom(double from) noexcept
    {
        m_from = from;
        m_hasFrom = 1;
    }
    void SetTo(double to) noexcept
    {
        m_to = to;
        m_hasTo = 1;
    }
    void SetParam(std::uint32_t id, const char16_t* value) { m_params.Set(id, value); }

  private:
    std::uint32_t m_hasFrom = 0;
    double m_from = 0;
    std::uint32_t m_hasTo = 0;
    double m_to = 0;
    rovadel::config::detail::CDirKeyedTexts m_params;
};

class CDirConfigUnitIm : public CDirConfigUnitI
{
  public:
    std::uint32_t GetUnitKind() override { return m_unitKind; }
    std::uint32_t GetId() override { return m_id; }
    std::uint32_t GetBaseUnit() override { return m_baseUnit; }
    double GetRatio() override { return m_ratio; }
    std::uint32_t GetResource(std::uint32_t key, const char16_t*& stringId) override
    {
        return m_resources.Lookup(key, stringId);
    }

    void SetUnit(std::uint32_t unitKind, std::uint32_t id) noexcept
    {
        m_unitKind = unitKind;
        m_id = id;
    }
    void SetBaseUnit(std::uint32_t baseUnit) noexcept { m_baseUnit = baseUnit; }
    void SetRatio(double ratio) noexcept { m_ratio = ratio; }
    void SetResource(std::uint32_t key, const char16_t* stringId)
    {
        m_resources.Set(key, stringId);
    }

  private:
    std::uint32_t m_unitKind = 0;
    std::uint32_t m_id = 0;
    std::uint32_t m_baseUnit = 0;
    // Stays 0 until SetRatio is called, and GetRatio gives no sign of that, so a caller that
    // divides by it must know it was set.
    double m_ratio = 0;
    rovadel::config::detail::CDirKeyedTexts m_resources;
};

class CDirConfigGroupIm : public CDirConfigGroupI
{
  public:
    std::uint32_t GetId() override { return m_id; }
    std::uint32_t GetResource(std::uint32_t key, const char16_t*& stringId) override
    {
        return m_resources.Lookup(key, stringId);
    }

    void SetId(std::uint32_t id) noexcept { m_id = id; }
    void SetResource(std::uint32_t key, const char16_t* stringId)
    {
        m_resources.Set(key, stringId);
    }

  private:
    std::uint32_t m_id = 0;
    rovadel::config::detail::CDirKeyedTexts m_resources;
};
