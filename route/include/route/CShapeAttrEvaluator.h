#pragma once

// CShapeAttrEvaluator: the value source of SHAPE (wrapped in CAttributeEvalShp): the part of the
// element's source feature line that the element covers, its vertices in travel order. Elements
// of a source without an entry have no shape.
//
//   CMyUnkPtr<CShapeAttrEvaluator> source = MakeMyUnk<CShapeAttrEvaluator>(convertor, tables);
//   source->AddSource(table, sourceId, shapeField);
//   CMyUnkPtr<CAttributeEvalI> shape = MakeMyUnk<CAttributeEvalShp<CShapeAttrEvaluator>>(source);

#include "core/CMyArray.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "network/CNetworkSourceConvertorI.h"
#include "network/CTableI.h"
#include "route/CDirShapeI.h"
#include "route/CDistanceCalculatorI.h"
#include "route/CPathI.h"
#include "route/ShapeCutting.h"

#include <cstdint>

class CShapeAttrEvaluator
{
  public:
    CShapeAttrEvaluator(CMyUnkPtr<CNetworkSourceConvertorI> convertor,
                        CMyUnkPtr<CDistanceCalculatorI> calculator);
    CShapeAttrEvaluator(const CShapeAttrEvaluator&) = delete;
    CShapeAttrEvaluator& operator=(const CShapeAttrEvaluator&) = delete;

    // The table of one network source and the index of its shape field.
    void AddSource(const CMyUnkPtr<CTableI>& table, std::uint32_t sourceId, std::uint32_t field);

    // An empty reference for no shape. Throws "Not implemented" when the element's source cannot
    // be told or a multi-part line has no parts or no length, dirgen_data_error when the source
    // row cannot be fetched or its shape read, "User erro." for unreadable vertices, "Generic
    // exception" when a part cannot be measured or holds no part of the element.
    void GetShape(std::uint32_t i, CMyUnkPtr<CDirShapeI>& shape);
    void SetPath(const CMyUnkPtr<CPathI>& path);
    void Clear();

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CShapeAttrEvaluator();

  private:
    struct SEntry
    {
        CMyUnkPtr<CTableI> table;
        std::uint32_t sourceId = 0;
        std::uint32_t field = 0;
    };

    void Cut(const CDirShapeI& line, double from, double to, CMyUnkPtr<CDirShapeI>& part);
    // Cuts the count vertices (and values) in the buffers, a single-part line.
    void CutRead(std::uint32_t count, double from, double to, CMyUnkPtr<CDirShapeI>& part);
    // Reads vertices [start, start + n) (and values) into the buffers.
    void ReadVertices(const CDirShapeI& line, std::uint32_t start, std::uint32_t n);

    CMyArray<SEntry> m_entries;
    CMyUnkPtr<CNetworkSourceConvertorI> m_convertor;
    CMyUnkPtr<CDistanceCalculatorI> m_calculator;
    CMyUnkPtr<CPathI> m_path;
    CMyUnkPtr<CDirShapeI> m_current;
    CMyVector<SPointF64> m_points;
    CMyVector<double> m_values;
    SPolylineBuffer m_buffer;
};
