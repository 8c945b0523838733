/*
 * Answers lookups of units, unit switches, ranges and resource groups from maps and vectors that a
 * test fills beforehand. FakeFormatting is the entry point: its Find methods hand out references
 * to the stored objects, whose getters then give numbers or pointers into strings they own.
 * Lookups answer 1 for found and 0 for not found, and on a miss they still set the output, to an
 * empty string or a released reference. String pointers therefore last only as long as the object
 * and its stored text stay unchanged.
 */
#pragma once

// Header-only stand-ins for a style's Formatting section: length and time units with their word
// string ids, unit switches and their ranges, and the groups of resource keys.

#include "config/CDirConfigFormattingI.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyUnkWrap.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace rovadel::test
{

// A range bound that is not given.
inline constexpr double kNoRangeBound = std::numeric_limits<double>::quiet_NaN();

// Word string ids in resource-key order: singular, plural (and neutral for lengths).
class FakeUnit : public CDirConfigUnitI
{
  public:
    // The position in words is the resource key, so the order of the list matters.
    FakeUnit(std::uint32_t kind, std::uint32_t id, double ratio, std::vector<std::u16string> words)
        : m_kind(kind), m_id(id), m_ratio(ratio), m_words(std::move(words))
    {
    }
    std::uint32_t GetUnitKind() override { return m_kind; }
    std::uint32_t GetId() override { return m_id; }
    std::uint32_t GetBaseUnit() override { return 0; }
    double GetRatio() override { return m_ratio; }
    std::uint32_t GetResource(std::uint32_t key, const char16_t*& stringId) override
    {
        // The key is an index: a unit with two words answers key 1 with its second word and key 2
        // with 0 and an empty string.
        if (key >= m_words.size())
        {
            stringId = u"";
            return 0;
        }
        stringId = m_words[key].c_str();
        return 1;
    }

  private:
    std::uint32_t m_kind;
    std::uint32_t m_id;
    double m_ratio;
    std::vector<std::u16string> m_words;
};

// One range of a unit switch, with optional bounds and text parameters looked up by number. It
// only reports its bounds; nothing here tests a value against them.
class FakeRange : public CDirConfigRangeI
{
  public:
    // NaN bounds (kNoRangeBound) are not given; the range's Threshold is 0 unless given.
    FakeRange(double from,
              double to,
              std::u16string unit,
              std::u16string decimals,
              std::u16string threshold = u"0")
        : m_from(from), m_to(to)
    {
        // The parameter ids are 0 for the unit, 1 for the threshold and 2 for the decimals. The
        // constructor takes the decimals before the threshold, so that the threshold can have a
        // default.
        m_params.emplace(0u, std::move(unit));
        m_params.emplace(1u, std::move(threshold));
        m_params.emplace(2u, std::move(decimals));
    }
    std::uint32_t GetFrom(double& from) override
    {
        // The bound is written even when it is not given, so a caller that ignores the answer
        // works with NaN. The test needs isnan because NaN does not compare equal to itself.
        from = m_from;
        return std::isnan(m_from) ? 0u : 1u;
    }
    std::uint32_t GetTo(double& to) override
    {
        to = m_to;
        return std::isnan(m_to) ? 0u : 1u;
    }
    std::uint32_t GetParam(std::uint32_t id, const char16_t*& value) override
    {
        // Only ids 0 to 2 are ever stored; other ids answer 0 with an empty string.
        const auto found = m_params.find(id);
        value = found != m_params.end() ? found->second.c_str() : u"";
        return found != m_params.end() ? 1u : 0u;
    }

  private:
    double m_from;
    double m_to;
    std::map<std::uint32_t, std::u16string> m_params;
};

// An ordered list of ranges, filled directly through its public member. Ranges are handed out by
// position, so the order in which a test adds them is the order a reader walks through.
class FakeUnitSwitch : public CDirConfigUnitSwitchI
{
  public:
    std::vector<CMyUnkPtr<FakeRange>> ranges;
    // What GetBaseUnit reports. It is separate from the key under which FakeFormatting stores the
    // switch, so a test that needs both to agree sets both.
    std::uint32_t base = 0;

    std::uint32_t GetUnitKind() override { return 1; }
    std::uint32_t GetBaseUnit() override { return base; }
    std::uint32_t GetRangeCount() override { return static_cast<std::uint32_t>(ranges.size()); }
    void GetRange(std::int32_t index, CMyUnkPtr<CDirConfigRangeI>& range) override
    {
        // The negative test comes first, because the cast would turn -1 into a huge index.
        if (index < 0 || static_cast<std::size_t>(index) >= ranges.size())
            range.Release();
        else
            range = ranges[static_cast<std::size_t>(index)];
    }
};

// A Formatting group: resource key to string id.
class FakeFormattingGroup : public CDirConfigGroupI
{
  public:
    explicit FakeFormattingGroup(std::uint32_t id = 0) : m_id(id) {}

    FakeFormattingGroup& SetResource(std::uint32_t key, std::u16string stringId)
    {
        // Setting a key again replaces its text, and pointers handed out earlier for that key must
        // no longer be used.
        resources[key] = std::move(stringId);
        return *this;
    }

    std::uint32_t GetId() override { return m_id; }
    std::uint32_t GetResource(std::uint32_t key, const char16_t*& stringId) override
    {
        const auto found = resources.find(key);
        stringId = found != resources.end() ? found->second.c_str() : u"";
        return found != resources.end() ? 1u : 0u;
    }

    std::map<std::uint32_t, std::u16string> resources;

  private:
    std::uint32_t m_id;
};

// Holds the units, switches and groups under the ids by which they are looked up. The maps are
// public and their keys are not checked against the GetId of the stored objects.
class FakeFormatting : public CDirConfigFormattingI
{
  public:
    std::map<std::uint32_t, CMyUnkPtr<FakeUnit>> lengths;
    std::map<std::uint32_t, CMyUnkPtr<FakeUnit>> times;
    std::map<std::uint32_t, CMyUnkPtr<FakeUnitSwitch>> switches;
    // Groups by id (0 Summary, 1 Maneuver, 2 Stop).
    std::map<std::uint32_t, CMyUnkPtr<FakeFormattingGroup>> groups;

    // The group of id, made empty when there is none yet.
    FakeFormattingGroup& AddGroup(std::uint32_t id)
    {
        // The index operator inserts an empty reference for a new id, which is filled at once.
        // Later calls with the same id return the same group, so its resources add up.
        CMyUnkPtr<FakeFormattingGroup>& group = groups[id];
        if (!group)
            group = MakeMyUnk<FakeFormattingGroup>(id);
        return *group;
    }

    std::uint32_t FindTimeUnit(std::uint32_t id, CMyUnkPtr<CDirConfigUnitI>& unit) override
    {
        return Find(times, id, unit);
    }
    std::uint32_t FindLengthUnit(std::uint32_t id, CMyUnkPtr<CDirConfigUnitI>& unit) override
    {
        return Find(lengths, id, unit);
    }
    std::uint32_t FindUnitSwitch(std::uint32_t base,
                                 CMyUnkPtr<CDirConfigUnitSwitchI>& unitSwitch) override
    {
        const auto found = switches.find(base);
        if (found == switches.end())
        {
            // Releasing the output keeps a caller that reuses one reference from going on with the
            // result of an earlier lookup.
            unitSwitch.Release();
            return 0;
        }
        unitSwitch = found->second;
        return 1;
    }
    std::uint32_t FindGroup(std::uint32_t id, CMyUnkPtr<CDirConfigGroupI>& group) override
    {
        const auto found = groups.find(id);
        if (found == groups.end())
        {
            group.Release();
            return 0;
        }
        group = found->second;
        return 1;
    }

  private:
    // Shared by the time and length lookups, which differ only in the map they search.
    static std::uint32_t Find(const std::map<std::uint32_t, CMyUnkPtr<FakeUnit>>& units,
                              std::uint32_t id,
                              CMyUnkPtr<CDirConfigUnitI>& unit)
    {
        const auto found = units.find(id);
        if (found == units.end())
        {
            unit.Release();
            return 0;
        }
        unit = found->second;
        return 1;
    }
};

} // namespace rovadel::test
