/*
 * Holds a set of sectors: ranges in a list, and an optional none and any sector outside it. A
 * sector carries a span type, bounds, a resource text and an optional maneuver type. GetCount,
 * GetItem and FindSector work on the ranges alone, so the two special sectors have to be asked for
 * through their own getters.
 */
#pragma once

// The sectors of a sector token and one sector.

#include "config/CDirConfigTokenI.h"
#include "model/DirConfigModelHelpers.h"

class CDirConfigSectorsIm : public CDirConfigSectorsI
{
  public:
    std::uint32_t GetNoneSector(CMyUnkPtr<CDirConfigSectorI>& sector) override;
    std::uint32_t GetAnySector(CMyUnkPtr<CDirConfigSectorI>& sector) override;
    std::uint32_t FindSector(double value, std::uint32_t& index) override;
    std::uint32_t GetCount() override;
    void GetItem(std::int32_t index, CMyUnkPtr<CDirConfigSectorI>& sector) override;

    bool HasNoneSector() const noexcept;
    bool HasAnySector() const noexcept;
    void SetNoneSector(const CMyUnkPtr<CDirConfigSectorI>& sector) noexcept;
    void SetAnySector(const CMyUnkPtr<CDirConfigSectorI>& sector) noexcept;
    void AddRangeSector(const CMyUnkPtr<CDirConfigSectorI>& sector);

  private:
    CMyUnkPtr<CDirConfigSectorI> m_none;
    CMyUnkPtr<CDirConfigSectorI> m_any;
    rovadel::config::detail::CDirItemList<CDirConfigSectorI> m_ranges;
};

class CDirConfigSectorIm : public CDirConfigSectorI
{
  public:
    std::uint32_t GetSpanType() override { return m_spanType; }
    double GetFrom() override { return m_from; }
    double GetTo() override { return m_to; }
    // With no type set the caller gets 1 and a return of 0; a type set to 1 gives the same number
    // with a return of 1.
    std::uint32_t GetManeuverType(std::uint32_t& maneuverType) override
    {
        maneuverType = m_maneuverType;
        return m_hasManeuverType;
    }
    const char16_t* GetResource() override { return m_resource.GetText(); }

    void SetSpanType(std::uint32_t spanType) noexcept { m_spanType = spanType; }
    // Takes the bounds as they come, without sorting them, while FindSector can only match a
    // sector whose from is not above its to.
    void SetBounds(double from, double to) noexcept
    {
        m_from = from;
        m_to = to;
    }
    void SetManeuverType(std::uint32_t maneuverType) noexcept
    {
        m_maneuverType = maneuverType;
        m_hasManeuverType = 1;
    }
    void SetResource(const char16_t* stringId) { m_resource = stringId; }

  private:
    std::uint32_t m_spanType = eSSTNone;
    double m_from = 0;
    double m_to = 0;
    std::uint32_t m_hasManeuverType = 0;
    std::uint32_t m_maneuverType = 1; // unknown maneuver
    CMyString m_resource;
};
