/*
 * Turns a feature class into plain values that a test can compare without going back to the host
 * interfaces. RowsOf reads the field names once, then walks a cursor and fills one ReadRow per
 * feature, converting each variant into a Value and handing the shape to VerticesOf. Names and
 * values share one index, the field's position in the class, so both loops run over the same
 * count. Failed expectations are reported through gtest and reading goes on after them.
 */
#pragma once

// The rows of an output class read back through the host: each field's value by name (null, a
// number or a text) and the shape's vertices.

#include "host/geodatabase/Tables.h"
#include "host/geometry/PointCollection.h"
#include "host/solver/SolverTestSupport.h"

#include <map>
#include <string>
#include <vector>

namespace rovadel::host::solvertest
{
inline constexpr double kCentimetre = 0.01;

// One value read back: null, a number or a text.
struct Value
{
    // Stays true for a variant type that RowsOf has no case for, so such a field reads as null.
    bool null = true;
    double number = 0.0;
    std::u16string text;
};

struct ReadRow
{
    std::map<std::u16string, Value> values;
    std::vector<Vertex> vertices;

    bool IsNull(const char16_t* field) const { return values.at(field).null; }
    // A null field fails the test but still returns the default 0.0; an unknown name throws from
    // at().
    double Number(const char16_t* field) const
    {
        const Value& v = values.at(field);
        EXPECT_FALSE(v.null) << "null field";
        return v.number;
    }
    std::u16string Text(const char16_t* field) const { return values.at(field).text; }
};

inline std::vector<Vertex> VerticesOf(IGeometry* shape)
{
    std::vector<Vertex> out;
    ComPtr<IPointCollection> points;
    if (shape == nullptr ||
        FAILED(shape->QueryInterface(IidOf<IPointCollection>(), points.PutVoid())))
    {
        // A shape without a point collection is tried as a single point, whose M keeps its initial
        // value; a null shape gives an empty list.
        auto point = ComPtr<IGeometry>(shape).As<IPoint>();
        Vertex v{0.0, 0.0};
        if (point && SUCCEEDED(point->QueryCoords(&v.x, &v.y)))
            out.push_back(v);
        return out;
    }
    std::int32_t n = 0;
    points->get_PointCount(&n);
    for (std::int32_t i = 0; i < n; ++i)
    {
        ComPtr<IPoint> p;
        points->get_Point(i, p.Put());
        Vertex v{0.0, 0.0};
        p->QueryCoords(&v.x, &v.y);
        p->get_M(&v.m);
        out.push_back(v);
    }
    return out;
}

// Every row of a class in object-id order.
inline std::vector<ReadRow> RowsOf(IFeatureClass* features)
{
    std::vector<ReadRow> rows;
    ComPtr<IFields> fields;
    EXPECT_EQ(S_OK, features->get_Fields(fields.Put()));
    std::int32_t count = 0;
    fields->get_FieldCount(&count);
    std::vector<std::u16string> names;
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<IField> field;
        fields->get_Field(i, field.Put());
        BSTR name = nullptr;
        field->get_Name(&name);
        names.push_back(TakeText(name));
    }
    ComPtr<IFeatureCursor> cursor;
    EXPECT_EQ(S_OK, features->Search(nullptr, VARIANT_FALSE, cursor.Put()));
    ComPtr<IFeature> feature;
    while (cursor && cursor->NextFeature(feature.Put()) == S_OK && feature)
    {
        ReadRow row;
        for (std::int32_t i = 0; i < count; ++i)
        {
            Variant v;
            feature->get_Value(i, v.Get());
            Value value;
            switch (v->vt)
            {
            case VT_I2:
                value = {false, static_cast<double>(v->iVal), {}};
                break;
            case VT_I4:
                value = {false, static_cast<double>(v->lVal), {}};
                break;
            // A date stays the automation day count, so 1.5 is one and a half days after the
            // epoch.
            case VT_R8:
            case VT_DATE:
                value = {false, v->vt == VT_R8 ? v->dblVal : v->date, {}};
                break;
            case VT_BSTR:
                // The length comes from the BSTR, so embedded zeros are kept.
                value = {false, 0.0, std::u16string(v->bstrVal, SysStringLen(v->bstrVal))};
                break;
            default:
                break;
            }
            row.values[names[i]] = value;
        }
        ComPtr<IGeometry> shape;
        feature->get_Shape(shape.Put());
        row.vertices = VerticesOf(shape.Get());
        rows.push_back(std::move(row));
    }
    return rows;
}
} // namespace rovadel::host::solvertest
