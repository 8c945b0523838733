/*
 * Supplies direction shapes through a common GetShape call, from three sources: a shape held by
 * reference, the joined vertices of several shapes, or a single point. The factory functions at
 * the end create the suppliers. The union and the point supplier do their work inside GetShape and
 * keep no result, so repeated calls repeat the work.
 */
#include "core/CMyArray.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "route/CDirShapeIm.h"
#include "route/CGetDirectionShapeI.h"

#include <algorithm>
#include <new>
#include <utility>

namespace
{
// Vertices are copied through stack arrays of this many entries, which keeps the stack use fixed
// however long a member is.
constexpr std::uint32_t kUnionChunk = 1024;
// The largest count a signed 32-bit integer can hold.
constexpr std::uint64_t kMaxUnionPoints = 0x7FFFFFFFu;

class CGetDirectionShapeIm : public CGetDirectionShapeI
{
  public:
    explicit CGetDirectionShapeIm(const CMyUnkPtr<CDirShapeI>& shape) : m_shape(shape) {}

    // Hands out the held shape itself, not a copy. A supplier made with a null shape answers false
    // and leaves the argument alone.
    bool GetShape(CMyUnkPtr<CDirShapeI>& shape) override
    {
        if (!m_shape)
            return false;
        shape = m_shape;
        return true;
    }

  private:
    CMyUnkPtr<CDirShapeI> m_shape;
};

class CGetDirectionShapeUnion : public CGetDirectionShapeUnionI
{
  public:
    void AddShape(const CMyUnkPtr<CDirShapeI>& shape) override
    {
        // Null shapes are dropped here, so GetShape can use each member without a test.
        if (shape)
            m_shapes.Add(shape);
    }

    // Works in two passes: the first adds up the vertices and checks for values, the second copies
    // them into a polyline of that size. The caller's pointer is assigned only at the end, so an
    // exception leaves it unchanged.
    bool GetShape(CMyUnkPtr<CDirShapeI>& shape) override
    {
        if (m_shapes.IsEmpty())
            return false;
        std::uint64_t total = 0;
        bool hasValues = true;
        for (const CMyUnkPtr<CDirShapeI>& member : m_shapes)
        {
            std::uint32_t count = 0;
            Ensure(member->QueryPointCount(count));
            total += count;
            // One member without values is enough to leave values out of the whole union.
            hasValues = hasValues && member->HasValues();
        }
        if (total > kMaxUnionPoints)
            throw std::bad_alloc();
        // Members may be empty one by one, but a union with no vertex at all is refused.
        EnsureImplemented(total != 0);

        CMyUnkPtr<CDirShapeIm> joined = MakeMyUnk<CDirShapeIm>(hasValues);
        joined->EnsureShape();
        joined->SetShapeType(kShapeTypePolyline);
        joined->SetPointCount(static_cast<std::uint32_t>(total));
        // Everything goes into one part, in the order the shapes were added. A vertex shared by
        // the end of one member and the start of the next therefore appears twice.
        joined->SetPartCount(1);
        joined->SetPartPointCount(0, static_cast<std::uint32_t>(total));

        SPointF64 points[kUnionChunk];
        double values[kUnionChunk];
        std::uint32_t written = 0;
        for (const CMyUnkPtr<CDirShapeI>& member : m_shapes)
        {
            std::uint32_t count = 0;
            Ensure(member->QueryPointCount(count));
            for (std::uint32_t start = 0; start < count;)
            {
                // A member of 2500 vertices is copied as 1024, 1024 and 452.
                const std::uint32_t chunk = std::min(kUnionChunk, count - start);
                std::uint32_t copied = 0;
                Ensure(member->QueryPoints(start, points, chunk, copied) && copied == chunk);
                joined->SetPoints(written, points, chunk);
                if (hasValues)
                {
                    Ensure(member->QueryValues(start, chunk, values));
                    joined->SetValues(written, values, chunk);
                }
                written += chunk;
                start += chunk;
            }
        }
        shape = std::move(joined);
        return true;
    }

  private:
    CMyArray<CMyUnkPtr<CDirShapeI>> m_shapes;
};

// Represents a point as a polyline of two identical vertices, built when the shape is asked for.
class CGetPointShapeDelayedImpl : public CGetDirectionShapeI
{
  public:
    explicit CGetPointShapeDelayedImpl(const SPointF64& point) : m_point(point) {}

    bool GetShape(CMyUnkPtr<CDirShapeI>& shape) override
    {
        const SPointF64 points[2] = {m_point, m_point};
        CreateDirShape(points, nullptr, 2, shape);
        return true;
    }

  private:
    SPointF64 m_point;
};
} // namespace

CMyUnkPtr<CGetDirectionShapeI> CreateGetDirectionShape(const CMyUnkPtr<CDirShapeI>& shape)
{
    return MakeMyUnk<CGetDirectionShapeIm>(shape);
}

CMyUnkPtr<CGetDirectionShapeUnionI> CreateGetDirectionShapeUnion()
{
    return MakeMyUnk<CGetDirectionShapeUnion>();
}

CMyUnkPtr<CGetDirectionShapeI> CreateGetPointShapeDelayed(const SPointF64& point)
{
    return MakeMyUnk<CGetPointShapeDelayedImpl>(point);
}
