#include "geometry/MultipartObject.h"
#include "geometry/ShapeObject.h"
#include "host/geometry/GeometryFactory.h"
#include "platform/com/Boundary.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace rovadel::host
{
namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

enum WkbBase : std::uint32_t
{
    kWkbPoint = 1,
    kWkbLineString = 2,
    kWkbPolygon = 3,
    kWkbMultiPoint = 4,
    kWkbMultiLineString = 5,
    kWkbMultiPolygon = 6,
};

// Reads WKB; every malformed input throws E_INVALIDARG.
class WkbReader
{
  public:
    WkbReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool AtEnd() const { return m_at == m_size; }

    // One geometry, its vertices appended to shape (with parts where they belong).
    void Read(detail::Shape& shape, int depth = 0)
    {
        if (depth > 2)
            throw E_INVALIDARG;
        m_little = Byte() == 1;
        std::uint32_t type = UInt();
        bool z = false, m = false;
        if (type & 0x80000000u)
            z = true;
        if (type & 0x40000000u)
            m = true;
        type &= 0x0FFFFFFFu;
        const std::uint32_t iso = type / 1000;
        if (iso == 1 || iso == 3)
            z = true;
        if (iso == 2 || iso == 3)
            m = true;
        type %= 1000;
        if (depth == 0)
        {
            shape.zAware = z;
            shape.mAware = m;
            shape.type = TypeOf(type);
        }
        switch (type)
        {
        case kWkbPoint:
        {
            const host::Vertex v = ReadVertex(z, m);
            if (!(std::isnan(v.x) && std::isnan(v.y)))
                shape.vertices.push_back(v);
            break;
        }
        case kWkbLineString:
            Part(shape, z, m);
            break;
        case kWkbPolygon:
        {
            const std::uint32_t rings = Count(4);
            for (std::uint32_t r = 0; r < rings; ++r)
                Part(shape, z, m);
            break;
        }
        case kWkbMultiPoint:
        case kWkbMultiLineString:
        case kWkbMultiPolygon:
        {
            const std::uint32_t n = Count(5);
            const bool little = m_little;
            for (std::uint32_t i = 0; i < n; ++i)
            {
                Read(shape, depth + 1);
                m_little = little;
            }
            break;
        }
        default:
            throw E_INVALIDARG;
        }
    }

  private:
    static std::int32_t TypeOf(std::uint32_t wkb)
    {
        switch (wkb)
        {
        case kWkbPoint:
            return kGeometryPoint;
        case kWkbMultiPoint:
            return kGeometryMultipoint;
        case kWkbLineString:
        case kWkbMultiLineString:
            return kGeometryPolyline;
        case kWkbPolygon:
        case kWkbMultiPolygon:
            return kGeometryPolygon;
        default:
            throw E_INVALIDARG;
        }
    }

    void Part(detail::Shape& shape, bool z, bool m)
    {
        const std::uint32_t n = Count(16);
        if (n == 0)
            return;
        if (shape.HasParts())
            shape.partStarts.push_back(shape.vertices.size());
        const std::size_t width = 16 + (z ? 8 : 0) + (m ? 8 : 0);
        Need(n * width);
        shape.vertices.reserve(shape.vertices.size() + n);
        if (m_little && std::endian::native == std::endian::little)
        {
            // The doubles as they lie, a vertex at a time.
            for (std::uint32_t i = 0; i < n; ++i)
            {
                const std::uint8_t* p = m_data + m_at;
                host::Vertex v{0.0, 0.0};
                std::memcpy(&v.x, p, 8);
                std::memcpy(&v.y, p + 8, 8);
                v.z = 0.0;
                if (z)
                    std::memcpy(&v.z, p + 16, 8);
                v.m = kNaN;
                if (m)
                    std::memcpy(&v.m, p + (z ? 24 : 16), 8);
                shape.vertices.push_back(v);
                m_at += width;
            }
            return;
        }
        for (std::uint32_t i = 0; i < n; ++i)
            shape.vertices.push_back(ReadVertex(z, m));
    }

    host::Vertex ReadVertex(bool z, bool m)
    {
        host::Vertex v{Double(), Double()};
        v.z = z ? Double() : 0.0;
        v.m = m ? Double() : kNaN;
        return v;
    }

    // A count of items of at least minBytes each, checked against what is left.
    std::uint32_t Count(std::size_t minBytes)
    {
        const std::uint32_t n = UInt();
        if (n > (m_size - m_at) / minBytes)
            throw E_INVALIDARG;
        return n;
    }

    std::uint8_t Byte()
    {
        Need(1);
        return m_data[m_at++];
    }

    std::uint32_t UInt()
    {
        std::uint8_t b[4];
        Bytes(b, 4);
        return m_little ? (b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24)
                        : (b[3] | b[2] << 8 | b[1] << 16 | static_cast<std::uint32_t>(b[0]) << 24);
    }

    double Double()
    {
        std::uint8_t b[8];
        Bytes(b, 8);
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= static_cast<std::uint64_t>(b[m_little ? i : 7 - i]) << (8 * i);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

    void Bytes(std::uint8_t* out, std::size_t n)
    {
        Need(n);
        std::memcpy(out, m_data + m_at, n);
        m_at += n;
    }

    void Need(std::size_t n) const
    {
        if (m_size - m_at < n)
            throw E_INVALIDARG;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
    bool m_little = true;
};

class WkbWriter
{
  public:
    WkbWriter(std::vector<std::uint8_t>& out, bool z, bool m) : m_out(out), m_z(z), m_m(m) {}

    void Header(std::uint32_t base)
    {
        m_out.push_back(1);
        UInt(base + (m_z ? 1000 : 0) + (m_m ? 2000 : 0));
    }
    void UInt(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void Double(double d)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof d);
        for (int i = 0; i < 8; ++i)
            m_out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    void WriteVertex(const host::Vertex& v)
    {
        Double(v.x);
        Double(v.y);
        if (m_z)
            Double(v.z);
        if (m_m)
            Double(v.m);
    }
    void Points(const detail::Shape& s, std::size_t begin, std::size_t end)
    {
        UInt(static_cast<std::uint32_t>(end - begin));
        for (std::size_t i = begin; i < end; ++i)
            WriteVertex(s.vertices[i]);
    }

  private:
    std::vector<std::uint8_t>& m_out;
    bool m_z;
    bool m_m;
};
} // namespace

namespace detail
{
HRESULT ReadWkbShape(const std::uint8_t* data, std::size_t size, Shape& shape)
{
    if (data == nullptr && size != 0)
        return E_POINTER;
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            // The vertex lists keep their room: a reader of many shapes fills the same one.
            shape.Clear();
            shape.type = kGeometryPolyline;
            shape.zAware = false;
            shape.mAware = false;
            shape.reference = nullptr;
            WkbReader reader(data, size);
            reader.Read(shape);
            if (!reader.AtEnd())
                return E_INVALIDARG;
            if (shape.type == kGeometryPoint && shape.vertices.size() > 1)
                return E_INVALIDARG;
            // The reader leaves out empty parts, as BuildGeometry does.
            return S_OK;
        });
}
} // namespace detail

HRESULT GeometryFromWkb(const std::uint8_t* data,
                        std::size_t size,
                        ISpatialReference* reference,
                        IGeometry** out)
{
    if (out == nullptr || (data == nullptr && size != 0))
        return E_POINTER;
    *out = nullptr;
    detail::Shape shape;
    const HRESULT hr = detail::ReadWkbShape(data, size, shape);
    if (FAILED(hr))
        return hr;
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            shape.reference = reference;
            *out = detail::NewGeometry(std::move(shape)).Detach();
            return S_OK;
        });
}

HRESULT GeometryToWkb(IGeometry* geometry, std::vector<std::uint8_t>* out)
{
    if (geometry == nullptr || out == nullptr)
        return E_POINTER;
    detail::ShapeHolder* holder = detail::AsShapeHolder(geometry);
    if (holder == nullptr)
        return E_INVALIDARG;
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            const detail::Shape& s = holder->HeldShape();
            std::vector<std::uint8_t> bytes;
            WkbWriter w(bytes, s.zAware, s.mAware);
            switch (s.type)
            {
            case kGeometryPoint:
                w.Header(kWkbPoint);
                if (s.vertices.empty())
                    w.WriteVertex(host::Vertex{kNaN, kNaN, kNaN, kNaN});
                else
                    w.WriteVertex(s.vertices.front());
                break;
            case kGeometryMultipoint:
                w.Header(kWkbMultiPoint);
                w.UInt(static_cast<std::uint32_t>(s.vertices.size()));
                for (const host::Vertex& v : s.vertices)
                {
                    w.Header(kWkbPoint);
                    w.WriteVertex(v);
                }
                break;
            case kGeometryPolyline:
            case kGeometryPath:
                if (s.PartCount() <= 1)
                {
                    w.Header(kWkbLineString);
                    w.Points(s, 0, s.vertices.size());
                    break;
                }
                w.Header(kWkbMultiLineString);
                w.UInt(static_cast<std::uint32_t>(s.PartCount()));
                for (std::size_t k = 0; k < s.PartCount(); ++k)
                {
                    w.Header(kWkbLineString);
                    w.Points(s, s.PartBegin(k), s.PartEnd(k));
                }
                break;
            case kGeometryPolygon:
            case kGeometryRing:
                w.Header(kWkbPolygon);
                w.UInt(static_cast<std::uint32_t>(s.PartCount()));
                for (std::size_t k = 0; k < s.PartCount(); ++k)
                    w.Points(s, s.PartBegin(k), s.PartEnd(k));
                break;
            default:
                return E_INVALIDARG;
            }
            *out = std::move(bytes);
            return S_OK;
        });
}
} // namespace rovadel::host
