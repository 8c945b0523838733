#pragma once

// Lazy shape getters of direction items: one held shape, a union of parts built on request, or a
// point that becomes a zero-length line.

#include "core/CMyUnkPtr.h"
#include "route/CDirShapeI.h"

class CGetDirectionShapeI
{
  public:
    virtual ~CGetDirectionShapeI() = default;

    // The item's shape: true, or false when the getter has none. A union builds a new shape on
    // every call.
    virtual bool GetShape(CMyUnkPtr<CDirShapeI>& shape) = 0;
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CGetDirectionShapeI() = default;
    CGetDirectionShapeI(const CGetDirectionShapeI&) = default;
    CGetDirectionShapeI& operator=(const CGetDirectionShapeI&) = default;
};

// The union getter, to which its creator appends the parts in route order.
class CGetDirectionShapeUnionI : public CGetDirectionShapeI
{
  public:
    // Appends a part; an empty reference is ignored.
    virtual void AddShape(const CMyUnkPtr<CDirShapeI>& shape) = 0;
};

// A getter holding shape (which may be empty: the getter then answers false).
CMyUnkPtr<CGetDirectionShapeI> CreateGetDirectionShape(const CMyUnkPtr<CDirShapeI>& shape);

// A union getter without parts. Its GetShape joins the parts' vertices in order (a vertex shared by
// the end of one part and the start of the next stands twice) into one single-part shape, with
// values only when every part has them. A part that cannot be read throws "Generic exception";
// parts without vertices in total throw "Not implemented".
CMyUnkPtr<CGetDirectionShapeUnionI> CreateGetDirectionShapeUnion();

// A getter whose GetShape builds, on every call, a new two-vertex line with both vertices at point.
CMyUnkPtr<CGetDirectionShapeI> CreateGetPointShapeDelayed(const SPointF64& point);
