#include "geometry/SpatialReferenceObject.h"

#include "AutomationOwners.h"
#include "gdal/GdalPart.h"
#include "geometry/GeometryErrors.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "platform/com/Boundary.h"
#include "platform/win/Crt.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace rovadel::host
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

// Names and WKT come from PROJ as UTF-8 (a datum name may well hold an accented letter).
BSTR BstrFromUtf8(const std::string& utf8) { return detail::NewBstr(crt::Utf8ToUtf16(utf8)); }

bool PositiveFinite(double value) { return std::isfinite(value) && value > 0.0; }

// A named part of a spatial reference (a unit, datum or prime meridian) with its one number.
template <class I> class NamedPart : public ComObject<I>
{
  public:
    NamedPart(std::string name, double value) : m_name(std::move(name)), m_value(value) {}
    HRESULT get_Name(BSTR* name) override
    {
        if (name == nullptr)
            return E_POINTER;
        return rovadel::com::RunAtBoundary([&] { *name = BstrFromUtf8(m_name); });
    }

  protected:
    HRESULT PutValue(double* out) const
    {
        if (out == nullptr)
            return E_POINTER;
        *out = m_value;
        return S_OK;
    }

  private:
    std::string m_name;
    double m_value;
};

class LinearUnit final : public NamedPart<ILinearUnit>
{
  public:
    using NamedPart::NamedPart;
    HRESULT get_MetersPerUnit(double* meters) override { return PutValue(meters); }
};

class AngularUnit final : public NamedPart<IAngularUnit>
{
  public:
    using NamedPart::NamedPart;
    HRESULT get_RadiansPerUnit(double* radians) override { return PutValue(radians); }
};

class Datum final : public NamedPart<IDatum>
{
  public:
    explicit Datum(std::string name) : NamedPart(std::move(name), 0.0) {}
};

class PrimeMeridian final : public NamedPart<IPrimeMeridian>
{
  public:
    using NamedPart::NamedPart;
    HRESULT get_Longitude(double* degrees) override { return PutValue(degrees); }
};

// What an empty reference (the creatable class, not yet loaded) answers.
constexpr double kDegree = 0.0174532925199433;
const std::string kNoKey;

// The references definitions were read as, by the definition (a text, or an EPSG code): loading
// geometry reads the same definition again and again, and PROJ takes long over each. A reference
// is handed out as a copy of the one kept, which nothing else holds or changes; the copies share
// its coordinate system, with the text it is written as (ExportToWkt, which the stream and XML
// forms write) once made.
class DefinitionsRead
{
  public:
    // A copy of the reference definition read as into *out; false when none is kept.
    bool CopyOf(const std::string& definition, ISpatialReference** out)
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_read.find(definition);
        if (found == m_read.end())
            return false;
        ComPtr<IClone> copy;
        if (FAILED(found->second->Clone(copy.Put())))
            return false;
        detail::SpatialReferenceObject* made = detail::AsSpatialReferenceObject(copy.Get());
        if (made == nullptr)
            return false;
        // The reference the copy holds goes to *out.
        static_cast<void>(copy.Detach());
        *out = static_cast<IProjectedCoordinateSystem*>(made);
        return true;
    }

    // Keeps a copy of reference, just read from definition.
    void Keep(const std::string& definition, ISpatialReference* reference)
    {
        detail::SpatialReferenceObject* read = detail::AsSpatialReferenceObject(reference);
        if (read == nullptr)
            return;
        ComPtr<IClone> copy;
        if (FAILED(read->Clone(copy.Put())))
            return;
        ComPtr<detail::SpatialReferenceObject> kept(detail::AsSpatialReferenceObject(copy.Get()));
        if (!kept)
            return;
        const std::lock_guard lock(m_mutex);
        if (m_read.size() >= kMostKept)
            m_read.clear();
        m_read.emplace(definition, std::move(kept));
    }

  private:
    static constexpr std::size_t kMostKept = 64;
    std::mutex m_mutex;
    std::unordered_map<std::string, ComPtr<detail::SpatialReferenceObject>> m_read;
};

// Never destroyed: their systems hold PROJ objects, which outlive static destructors.
DefinitionsRead& ReadDefinitions()
{
    static DefinitionsRead* read = new DefinitionsRead();
    return *read;
}
DefinitionsRead& ReadEpsgCodes()
{
    static DefinitionsRead* read = new DefinitionsRead();
    return *read;
}

// Runs body, which makes a reference; when PROJ cannot be loaded the call fails with its reason.
template <class Body> HRESULT MakingReference(Body&& body)
{
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            try
            {
                return body();
            }
            catch (const detail::ProjUnavailable& e)
            {
                return detail::ReportFailure(E_FAIL, "no spatial reference can be made", e.what());
            }
        });
}
} // namespace

namespace detail
{
HRESULT SpatialReferenceObject::Create(std::shared_ptr<const CoordinateSystem> system,
                                       ISpatialReference** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            if (!system)
                return E_POINTER;
            const bool projected = system->Projected();
            if (!projected && !system->Geographic())
                return E_INVALIDARG;
            ComPtr<SpatialReferenceObject> made = MakeObject<SpatialReferenceObject>();
            made->m_system = std::move(system);
            made->m_projected = projected;
            if (projected)
                made->m_xyResolution = 0.0001 / made->XYStandardFactor();
            else
                made->m_xyResolution = 1e-9 * kPi / 180.0 / made->XYStandardFactor();
            made->m_zResolution = 0.0001 / made->ZMetersPerUnit();
            *out = static_cast<IProjectedCoordinateSystem*>(made.Detach());
            return S_OK;
        });
}

void* SpatialReferenceObject::FindInterface(REFIID iid) noexcept
{
    if (m_projected)
    {
        if (void* p = Offer<ISpatialReference, IProjectedCoordinateSystem>(iid))
            return p;
        if (iid == IidOf<IGeographicCoordinateSystem>())
            return nullptr;
    }
    else
    {
        if (void* p = Offer<ISpatialReference, IGeographicCoordinateSystem>(iid))
            return p;
        if (iid == IidOf<IProjectedCoordinateSystem>())
            return nullptr;
    }
    if (void* p = Offer<IPersist, IPersistStream>(iid))
        return p;
    return ComObject::FindInterface(iid);
}

const std::string& SpatialReferenceObject::Key() const noexcept
{
    return m_system ? m_system->Key() : kNoKey;
}

bool SpatialReferenceObject::SameSystem(const SpatialReferenceObject& other) const
{
    if (this == &other || m_system == other.m_system)
        return true;
    if (!m_system || !other.m_system)
        return false;
    // A projected system is never a geographic one (so systems kept by their codes are not read
    // to tell them apart).
    if (m_system->Projected() != other.m_system->Projected())
        return false;
    if (Key() == other.Key())
        return true;
    try
    {
        return m_system->SameAs(*other.m_system);
    }
    catch (const ProjUnavailable&)
    {
        return false; // a system exists only once PROJ is loaded
    }
}

double SpatialReferenceObject::XYStandardFactor() const
{
    if (!m_system)
        return m_projected ? 1.0 : kDegree;
    if (m_projected)
        return m_system->LinearUnits(nullptr);
    return m_system->AngularUnits(nullptr);
}

double SpatialReferenceObject::ZMetersPerUnit() const
{
    return m_projected && m_system ? m_system->LinearUnits(nullptr) : 1.0;
}

void SpatialReferenceObject::CopySettingsFrom(const SpatialReferenceObject& other)
{
    m_system = other.m_system;
    CopyValuesFrom(other);
}

void SpatialReferenceObject::TakeSettingsFrom(SpatialReferenceObject& other)
{
    m_system = std::move(other.m_system);
    CopyValuesFrom(other);
}

void SpatialReferenceObject::CopyValuesFrom(const SpatialReferenceObject& other)
{
    m_projected = other.m_projected;
    m_xyResolution = other.m_xyResolution;
    m_zResolution = other.m_zResolution;
    m_mResolution = other.m_mResolution;
    m_mMin = other.m_mMin;
    m_mMax = other.m_mMax;
}

HRESULT SpatialReferenceObject::get_Name(BSTR* name)
{
    if (name == nullptr)
        return E_POINTER;
    return rovadel::com::RunAtBoundary(
        [&] { *name = BstrFromUtf8(m_system ? m_system->Name() : std::string()); });
}

HRESULT SpatialReferenceObject::get_FactoryCode(std::int32_t* code)
{
    if (code == nullptr)
        return E_POINTER;
    *code = m_system ? m_system->EpsgCode() : 0;
    return S_OK;
}

HRESULT SpatialReferenceObject::ExportToWkt(BSTR* wkt)
{
    if (wkt == nullptr)
        return E_POINTER;
    *wkt = nullptr;
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            const std::string text = m_system ? m_system->Wkt() : std::string();
            if (text.empty())
                return E_FAIL;
            *wkt = BstrFromUtf8(text);
            return S_OK;
        });
}

HRESULT SpatialReferenceObject::GetMDomain(double* mmin, double* mmax)
{
    if (mmin == nullptr || mmax == nullptr)
        return E_POINTER;
    *mmin = m_mMin;
    *mmax = m_mMax;
    return S_OK;
}

HRESULT SpatialReferenceObject::SetMDomain(double mmin, double mmax)
{
    if (!std::isfinite(mmin) || !std::isfinite(mmax) || !(mmin < mmax))
        return E_INVALIDARG;
    m_mMin = mmin;
    m_mMax = mmax;
    return S_OK;
}

HRESULT SpatialReferenceObject::get_CoordinateUnit(ILinearUnit** unit)
{
    if (unit == nullptr)
        return E_POINTER;
    *unit = nullptr;
    return rovadel::com::RunAtBoundary(
        [&]
        {
            const char* name = "unknown";
            const double meters = m_system ? m_system->LinearUnits(&name) : 1.0;
            *unit = MakeObject<LinearUnit>(std::string(name), meters).Detach();
        });
}

HRESULT SpatialReferenceObject::get_CoordinateUnit(IAngularUnit** unit)
{
    if (unit == nullptr)
        return E_POINTER;
    *unit = nullptr;
    return rovadel::com::RunAtBoundary(
        [&]
        {
            const char* name = "degree";
            const double radians = m_system ? m_system->AngularUnits(&name) : kDegree;
            *unit = MakeObject<AngularUnit>(std::string(name), radians).Detach();
        });
}

HRESULT SpatialReferenceObject::get_Datum(IDatum** datum)
{
    if (datum == nullptr)
        return E_POINTER;
    *datum = nullptr;
    return rovadel::com::RunAtBoundary(
        [&]
        { *datum = MakeObject<Datum>(m_system ? m_system->DatumName() : std::string()).Detach(); });
}

HRESULT SpatialReferenceObject::get_PrimeMeridian(IPrimeMeridian** meridian)
{
    if (meridian == nullptr)
        return E_POINTER;
    *meridian = nullptr;
    return rovadel::com::RunAtBoundary(
        [&]
        {
            const char* name = "Greenwich";
            const double degrees = m_system ? m_system->PrimeMeridian(&name) : 0.0;
            *meridian = MakeObject<PrimeMeridian>(std::string(name), degrees).Detach();
        });
}

HRESULT SpatialReferenceObject::get_XYResolution(VARIANT_BOOL standardUnits, double* resolution)
{
    if (resolution == nullptr)
        return E_POINTER;
    *resolution = m_xyResolution * (standardUnits != VARIANT_FALSE ? XYStandardFactor() : 1.0);
    return S_OK;
}

HRESULT SpatialReferenceObject::put_XYResolution(VARIANT_BOOL standardUnits, double resolution)
{
    if (!PositiveFinite(resolution))
        return E_INVALIDARG;
    m_xyResolution = resolution / (standardUnits != VARIANT_FALSE ? XYStandardFactor() : 1.0);
    return S_OK;
}

HRESULT SpatialReferenceObject::get_ZResolution(VARIANT_BOOL standardUnits, double* resolution)
{
    if (resolution == nullptr)
        return E_POINTER;
    *resolution = m_zResolution * (standardUnits != VARIANT_FALSE ? ZMetersPerUnit() : 1.0);
    return S_OK;
}

HRESULT SpatialReferenceObject::put_ZResolution(VARIANT_BOOL standardUnits, double resolution)
{
    if (!PositiveFinite(resolution))
        return E_INVALIDARG;
    m_zResolution = resolution / (standardUnits != VARIANT_FALSE ? ZMetersPerUnit() : 1.0);
    return S_OK;
}

HRESULT SpatialReferenceObject::get_ZCoordinateUnit(ILinearUnit** unit)
{
    if (unit == nullptr)
        return E_POINTER;
    *unit = nullptr;
    if (m_projected)
        return get_CoordinateUnit(unit);
    return rovadel::com::RunAtBoundary(
        [&] { *unit = MakeObject<LinearUnit>(std::string("metre"), 1.0).Detach(); });
}

HRESULT SpatialReferenceObject::get_MResolution(double* resolution)
{
    if (resolution == nullptr)
        return E_POINTER;
    *resolution = m_mResolution;
    return S_OK;
}

HRESULT SpatialReferenceObject::put_MResolution(double resolution)
{
    if (!PositiveFinite(resolution))
        return E_INVALIDARG;
    m_mResolution = resolution;
    return S_OK;
}

HRESULT SpatialReferenceObject::SetMResolutionToDomain()
{
    const double fitted = (m_mMax - m_mMin) / 2147483645.0;
    if (fitted > m_mResolution)
        m_mResolution = fitted;
    return S_OK;
}

HRESULT SpatialReferenceObject::Clone(IClone** copy)
{
    if (copy == nullptr)
        return E_POINTER;
    *copy = nullptr;
    return rovadel::com::RunAtBoundary(
        [&]
        {
            ComPtr<SpatialReferenceObject> made = MakeObject<SpatialReferenceObject>();
            made->CopySettingsFrom(*this);
            *copy = static_cast<IClone*>(made.Detach());
        });
}

HRESULT SpatialReferenceObject::Assign(IClone* source)
{
    if (source == nullptr)
        return E_POINTER;
    SpatialReferenceObject* other = AsSpatialReferenceObject(source);
    if (other == nullptr)
        return E_INVALIDARG;
    if (other == this)
        return S_OK;
    return rovadel::com::RunAtBoundary([&] { CopySettingsFrom(*other); });
}

HRESULT SpatialReferenceObject::IsEqual(IClone* other, VARIANT_BOOL* equal)
{
    if (equal == nullptr)
        return E_POINTER;
    *equal = VARIANT_FALSE;
    return rovadel::com::RunAtBoundary(
        [&]
        {
            SpatialReferenceObject* o =
                other != nullptr ? AsSpatialReferenceObject(other) : nullptr;
            if (o != nullptr && SameSystem(*o))
                *equal = VARIANT_TRUE;
        });
}

HRESULT SpatialReferenceObject::IsIdentical(IClone* other, VARIANT_BOOL* identical)
{
    if (identical == nullptr)
        return E_POINTER;
    *identical = (other != nullptr && AsSpatialReferenceObject(other) == this) ? VARIANT_TRUE
                                                                               : VARIANT_FALSE;
    return S_OK;
}
} // namespace detail

namespace
{
// The reference kept for EPSG code into *out, else one over the system read gives (S_OK, or the
// failure it reports), then kept for the code.
template <class Read>
HRESULT ReferenceOfCode(std::int32_t code, ISpatialReference** out, Read&& read)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    return MakingReference(
        [&]() -> HRESULT
        {
            const std::string key = std::to_string(code);
            if (ReadEpsgCodes().CopyOf(key, out))
                return S_OK;
            std::shared_ptr<const detail::CoordinateSystem> system;
            if (const HRESULT hr = read(system); hr != S_OK)
                return hr;
            const HRESULT hr = detail::SpatialReferenceObject::Create(std::move(system), out);
            if (SUCCEEDED(hr))
                ReadEpsgCodes().Keep(key, *out);
            return hr;
        });
}
} // namespace

HRESULT CreateSpatialReferenceFromEpsg(std::int32_t code, ISpatialReference** out)
{
    return ReferenceOfCode(
        code, out,
        [&](std::shared_ptr<const detail::CoordinateSystem>& system) -> HRESULT
        {
            // A code whose kind and units are known is read through PROJ when first asked more.
            if (code > 0)
                system = detail::CoordinateSystem::FromKnownEpsg(code);
            if (system)
                return S_OK;
            std::string why;
            if (code > 0)
                system = detail::CoordinateSystem::FromEpsg(code, why);
            return system ? S_OK : detail::ReportFailure(E_INVALIDARG, "unknown EPSG code", why);
        });
}

HRESULT CreateSpatialReferenceFromStoredEpsg(std::int32_t code,
                                             std::string_view storedWkt,
                                             ISpatialReference** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    std::shared_ptr<const detail::CoordinateSystem> stated;
    if (const HRESULT hr = rovadel::com::RunAtBoundary(
            [&]
            { stated = detail::CoordinateSystem::FromStoredEpsg(code, std::string(storedWkt)); });
        FAILED(hr))
        return hr;
    if (!stated)
        return CreateSpatialReferenceFromEpsg(code, out);
    return ReferenceOfCode(code, out,
                           [&](std::shared_ptr<const detail::CoordinateSystem>& system)
                           {
                               system = std::move(stated);
                               return S_OK;
                           });
}

HRESULT CreateSpatialReferenceFromText(std::string_view definition, ISpatialReference** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    return MakingReference(
        [&]() -> HRESULT
        {
            const std::string text(definition);
            if (ReadDefinitions().CopyOf(text, out))
                return S_OK;
            // "EPSG:n" reads as the code: a system kept for the code serves it.
            if (const auto code = detail::CoordinateSystem::EpsgCodeOf(text))
                if (ReadEpsgCodes().CopyOf(std::to_string(*code), out))
                    return S_OK;
            if (text.empty())
                return detail::ReportFailure(E_INVALIDARG,
                                             "unreadable coordinate system definition", "");
            // EPSG codes and WKT are read through PROJ as GDAL reads them; the other forms GDAL
            // takes (PROJ strings, names, URNs) are left to GDAL itself.
            std::string why;
            auto read = detail::CoordinateSystem::FromDefinition(text, why);
            HRESULT hr = S_OK;
            if (!read)
            {
                try
                {
                    hr = detail::Gdal().referenceFromDefinition(text, out);
                }
                catch (const detail::GdalUnavailable& e)
                {
                    return detail::ReportFailure(E_FAIL, "unreadable coordinate system definition",
                                                 e.what());
                }
            }
            else if (!*read)
                return detail::ReportFailure(E_INVALIDARG,
                                             "unreadable coordinate system definition", why);
            else
                hr = detail::SpatialReferenceObject::Create(std::move(*read), out);
            if (SUCCEEDED(hr))
                ReadDefinitions().Keep(text, *out);
            return hr;
        });
}
} // namespace rovadel::host
