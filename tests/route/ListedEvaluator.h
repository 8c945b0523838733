#pragma once

// ListedEvaluator: an evaluator whose doubles, integers and shapes per element a test lists; an
// element it lacks answers the fallback values (-1 and no shape). It counts its requests.

#include "core/CMyUnkWrap.h"
#include "route/CAttributeEvalBase.h"
#include "route/CDirShapeIm.h"

#include <cstdint>
#include <map>
#include <vector>

class ListedEvaluator : public CAttributeEvalBase
{
  public:
    std::map<std::uint32_t, double> doubles;
    std::map<std::uint32_t, std::int32_t> ints;
    std::map<std::uint32_t, CMyUnkPtr<CDirShapeI>> shapes;
    double fallbackDouble = -1.0;
    std::int32_t fallbackInt = -1;
    std::uint32_t requests = 0;

    double GetDouble(std::uint32_t i) override
    {
        ++requests;
        const auto it = doubles.find(i);
        return it != doubles.end() ? it->second : fallbackDouble;
    }
    std::int32_t GetInt(std::uint32_t i) override
    {
        ++requests;
        const auto it = ints.find(i);
        return it != ints.end() ? it->second : fallbackInt;
    }
    void GetShape(std::uint32_t i, CMyUnkPtr<CDirShapeI>& shape) override
    {
        ++requests;
        const auto it = shapes.find(i);
        shape = it != shapes.end() ? it->second : CMyUnkPtr<CDirShapeI>();
    }
    void SetPath(const CMyUnkPtr<CPathI>&) override {}
    void Clear() override {}
};

inline CMyUnkPtr<CDirShapeI> LineOf(const std::vector<SPointF64>& points)
{
    CMyUnkPtr<CDirShapeI> shape;
    CreateDirShape(points.data(), nullptr, static_cast<std::uint32_t>(points.size()), shape);
    return shape;
}
