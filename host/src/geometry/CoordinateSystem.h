#pragma once

// A coordinate system as PROJ reads it, with what the host's spatial references answer of it: the
// same texts, names and units as GDAL's OGRSpatialReference answers for the same definition, in
// the traditional GIS axis order (longitude before latitude, easting before northing). Shared
// by a spatial reference and its copies; it never changes once made.
//
//   std::string why;
//   std::shared_ptr<const CoordinateSystem> utm = CoordinateSystem::FromEpsg(32631, why);
//   if (!utm) ... why ...

#include "geometry/ProjLibrary.h"

#include <memory>
#include <optional>
#include <string>

namespace rovadel::host::detail
{
class CoordinateSystem
{
  public:
    // The system of an EPSG code, its replacement when the code is deprecated and has one
    // replacement (as GDAL reads codes); null with PROJ's message in why when there is none.
    static std::shared_ptr<const CoordinateSystem> FromEpsg(int code, std::string& why);
    // The system of a definition this reader takes as GDAL would ("EPSG:n", WKT up to 100,000
    // characters); std::nullopt for other forms (PROJ strings, names, URNs, PROJJSON), which only
    // GDAL reads as GDAL does. A definition taken but unreadable gives null and why.
    static std::optional<std::shared_ptr<const CoordinateSystem>>
    FromDefinition(const std::string& definition, std::string& why);
    // The system of a PROJJSON text (as GDAL writes its own systems); null and why when unreadable.
    static std::shared_ptr<const CoordinateSystem> FromProjJson(const std::string& json,
                                                                std::string& why);

    // Made by the factories only.
    CoordinateSystem(ProjPtr crs, ProjSession& proj);
    CoordinateSystem(const CoordinateSystem&) = delete;
    CoordinateSystem& operator=(const CoordinateSystem&) = delete;

    bool Projected() const noexcept { return m_projected; }
    bool Geographic() const noexcept { return m_geographic; }
    // WKT2 (2019) of the system: equal for systems made the same way.
    const std::string& Key() const noexcept { return m_key; }
    const std::string& Name() const noexcept { return m_name; }
    // The EPSG code the system carries, 0 for none.
    int EpsgCode() const noexcept { return m_epsgCode; }
    // Metres per unit of the first axis, and the unit's name ("unknown" and 1 when there is none).
    double LinearUnits(const char** name) const noexcept;
    // Radians per unit of the first axis of the geodetic system, and its name.
    double AngularUnits(const char** name) const noexcept;
    // Degrees from Greenwich, and the meridian's name.
    double PrimeMeridian(const char** name) const noexcept;
    // The datum's name as the WKT 1 form writes it (empty when none).
    std::string DatumName() const;
    // WKT 1 (GDAL's form), or WKT2 (2019) for a system WKT 1 cannot hold; empty when neither can be
    // written. Made on first use.
    std::string Wkt() const;
    // The same system, as GDAL's IsSame decides it with the traditional GIS axis order on both.
    bool SameAs(const CoordinateSystem& other) const;
    // The PROJ object; use it in a session only.
    PJ* Crs() const noexcept { return m_crs.get(); }
    // Whether data in the traditional GIS order is swapped to reach the system's own axis order
    // (latitude first, northing first).
    bool SwapsAxes() const noexcept { return m_swapAxes; }

  private:
    ProjPtr m_crs;
    bool m_projected = false;
    bool m_geographic = false;
    bool m_bound = false;
    bool m_swapAxes = false;
    int m_axisCount = 0;
    int m_epsgCode = 0;
    std::string m_key;
    std::string m_name;
    double m_linearFactor = 1.0;
    std::string m_linearName = "unknown";
    double m_angularFactor = 0.0174532925199433;
    std::string m_angularName = "degree";
    double m_meridian = 0.0;
    std::string m_meridianName = "Greenwich";
    // The texts made on first use, in a session (which keeps them from racing).
    mutable std::optional<std::string> m_wkt;
    mutable std::optional<std::string> m_datum;
};
} // namespace rovadel::host::detail
