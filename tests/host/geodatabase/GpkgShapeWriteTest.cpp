// Rows inserted into GeoPackage classes through insert cursors: shapes stored as GDAL reads their
// WKB (the class's geometry type, Z and M as the class has them, whatever the shape's own
// awareness), and the row given to the cursor left as it was.

#include "GeodatabaseFixture.h"

#include <gdal_priv.h>
#include <memory>
#include <ogrsf_frmts.h>

namespace rovadel::host::gdbtest
{
namespace
{
class GpkgShapeWrites : public Geodatabase
{
};

// The shape as GDAL makes it of the shape's WKB, in the layer's type and dimensions, as WKB.
std::vector<std::uint8_t> AsGdalReadsWkb(IGeometry* shape, OGRLayer& layer)
{
    std::vector<std::uint8_t> wkb;
    EXPECT_EQ(S_OK, GeometryToWkb(shape, &wkb));
    OGRGeometry* g = nullptr;
    EXPECT_EQ(OGRERR_NONE, OGRGeometryFactory::createFromWkb(wkb.data(), nullptr, &g, wkb.size(),
                                                              wkbVariantIso));
    if (g == nullptr)
        return {};
    const OGRwkbGeometryType target = layer.GetGeomType();
    if (wkbFlatten(g->getGeometryType()) != wkbFlatten(target))
        g = OGRGeometryFactory::forceTo(g, wkbFlatten(target));
    g->set3D(OGR_GT_HasZ(target));
    g->setMeasured(OGR_GT_HasM(target));
    std::vector<std::uint8_t> out(static_cast<std::size_t>(g->WkbSize()));
    g->exportToWkb(wkbNDR, out.data(), wkbVariantIso);
    OGRGeometryFactory::destroyGeometry(g);
    return out;
}

TEST_P(GpkgShapeWrites, AnInsertedShapeIsStoredAsGdalReadsItsWkbInTheClassDimensions)
{
    const double nan = std::nan("");
    const struct
    {
        const char* what;
        std::int32_t type;
        bool shapeZ, shapeM, classZ, classM;
        std::vector<std::vector<Vertex>> parts;
    } cases[] = {
        {"point", kGeometryPoint, false, false, false, false, {{Vertex{1.5, -2.25}}}},
        {"point with z and m in a plain class",
         kGeometryPoint,
         true,
         true,
         false,
         false,
         {{Vertex{1, 2, 3, 4}}}},
        {"plain point in a class with m", kGeometryPoint, false, false, false, true, {{Vertex{7, 8}}}},
        {"polyline of one part",
         kGeometryPolyline,
         false,
         false,
         false,
         false,
         {{Vertex{0, 0}, Vertex{3, 4}, Vertex{1e-9, 1e15}}}},
        {"polyline of two parts with measures, one unknown",
         kGeometryPolyline,
         false,
         true,
         false,
         true,
         {{Vertex{0, 0, 0, 0}, Vertex{10, 0, 0, 10}},
          {Vertex{20, 0, 0, 20}, Vertex{20, 5, 0, nan}}}},
        {"polyline with z in a class with m",
         kGeometryPolyline,
         true,
         false,
         false,
         true,
         {{Vertex{0, 0, 1}, Vertex{3, 4, 2}}, {Vertex{5, 5, 3}, Vertex{6, 6, 4}}}},
        {"polyline with m in a class with z and m",
         kGeometryPolyline,
         false,
         true,
         true,
         true,
         {{Vertex{0, 0, 0, 5}, Vertex{3, 4, 0, 10}}}},
    };
    int n = 0;
    std::vector<std::pair<std::string, ComPtr<IGeometry>>> stored;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string name = "Inserted" + std::to_string(n++);
        const ComPtr<IFeatureClass> fc = CreateShapeClass(name, c.type, c.classZ, c.classM);
        ASSERT_TRUE(fc);
        ComPtr<IGeometry> shape;
        ASSERT_EQ(S_OK, BuildGeometry(c.type, c.parts, c.shapeZ, c.shapeM, m_reference.Get(),
                                      shape.Put()));
        // The way the direction classes are filled: a buffer through an insert cursor.
        ComPtr<IFeatureCursor> cursor;
        ComPtr<IFeatureBuffer> buffer;
        ASSERT_EQ(S_OK, fc->Insert(VARIANT_FALSE, cursor.Put()));
        ASSERT_EQ(S_OK, fc->CreateFeatureBuffer(buffer.Put()));
        ASSERT_EQ(S_OK, buffer->putref_Shape(shape.Get()));
        VARIANT oid;
        VariantInit(&oid);
        ASSERT_EQ(S_OK, cursor->InsertFeature(buffer.Get(), &oid)) << LastGeodatabaseError();
        stored.emplace_back(name, shape);
    }
    m_workspace = nullptr;
    const std::unique_ptr<GDALDataset> file(
        GDALDataset::Open(m_path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    ASSERT_TRUE(file);
    for (std::size_t k = 0; k < stored.size(); ++k)
    {
        SCOPED_TRACE(cases[k].what);
        OGRLayer* layer = file->GetLayerByName(stored[k].first.c_str());
        ASSERT_NE(nullptr, layer);
        const std::unique_ptr<OGRFeature> row(layer->GetNextFeature());
        ASSERT_TRUE(row);
        const OGRGeometry* g = row->GetGeometryRef();
        ASSERT_NE(nullptr, g);
        std::vector<std::uint8_t> wkb(static_cast<std::size_t>(g->WkbSize()));
        g->exportToWkb(wkbNDR, wkb.data(), wkbVariantIso);
        EXPECT_EQ(AsGdalReadsWkb(stored[k].second.Get(), *layer), wkb);
    }
}

TEST_P(GpkgShapeWrites, TheRowGivenToAnInsertCursorStaysAsItWas)
{
    ComPtr<IFeatureClass> fc = CreateStreets();
    ASSERT_TRUE(fc);
    ComPtr<IFeatureCursor> cursor;
    ComPtr<IFeatureBuffer> buffer;
    ASSERT_EQ(S_OK, fc->Insert(VARIANT_FALSE, cursor.Put()));
    ASSERT_EQ(S_OK, fc->CreateFeatureBuffer(buffer.Put()));
    ComPtr<IGeometry> line;
    ASSERT_EQ(S_OK, BuildGeometry(kGeometryPolyline, {{Vertex{0, 0}, Vertex{3, 4}}}, false, false,
                                  m_reference.Get(), line.Put()));
    ASSERT_EQ(S_OK, buffer->putref_Shape(line.Get()));
    std::int32_t name = -1;
    fc->FindField(Text(u"Name"), &name);
    ASSERT_GT(name, 0);
    const auto putName = [&](IRowBuffer* row, const char16_t* text)
    {
        VARIANT v;
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(text);
        EXPECT_EQ(S_OK, row->put_Value(name, v));
        VariantClear(&v);
    };
    const auto nameOf = [&](IFeature* row)
    {
        VARIANT v;
        VariantInit(&v);
        EXPECT_EQ(S_OK, row->get_Value(name, &v));
        std::u16string text = v.vt == VT_BSTR ? std::u16string(v.bstrVal) : u"";
        VariantClear(&v);
        return text;
    };
    putName(buffer.Get(), u"First");
    VARIANT first;
    VariantInit(&first);
    ASSERT_EQ(S_OK, cursor->InsertFeature(buffer.Get(), &first)) << LastGeodatabaseError();
    // The same buffer again, with one value changed: a second row; the buffer has no id.
    putName(buffer.Get(), u"Second");
    VARIANT second;
    VariantInit(&second);
    ASSERT_EQ(S_OK, cursor->InsertFeature(buffer.Get(), &second));
    EXPECT_EQ(first.lVal + 1, second.lVal);
    VARIANT none;
    VariantInit(&none);
    ASSERT_EQ(S_OK, buffer->get_Value(0, &none));
    EXPECT_EQ(VT_NULL, none.vt);

    // A stored row given to the cursor: a new row with its values; the row keeps its own id.
    ComPtr<IFeature> stored;
    ASSERT_EQ(S_OK, fc->GetFeature(first.lVal, stored.Put()));
    VARIANT third;
    VariantInit(&third);
    ASSERT_EQ(S_OK, cursor->InsertFeature(stored.As<IFeatureBuffer>().Get(), &third));
    EXPECT_EQ(second.lVal + 1, third.lVal);
    std::int32_t oid = 0;
    stored->get_OID(&oid);
    EXPECT_EQ(first.lVal, oid);

    const struct
    {
        std::int32_t oid;
        const char16_t* name;
    } rows[] = {{first.lVal, u"First"}, {second.lVal, u"Second"}, {third.lVal, u"First"}};
    for (const auto& r : rows)
    {
        ComPtr<IFeature> back;
        ASSERT_EQ(S_OK, fc->GetFeature(r.oid, back.Put()));
        EXPECT_EQ(r.name, nameOf(back.Get()));
        ComPtr<IGeometry> shape;
        ASSERT_EQ(S_OK, back->get_Shape(shape.Put()));
        VARIANT_BOOL equal = VARIANT_FALSE;
        ASSERT_EQ(S_OK, shape.As<IClone>()->IsEqual(line.As<IClone>().Get(), &equal));
        EXPECT_EQ(VARIANT_TRUE, equal);
    }
}

INSTANTIATE_TEST_SUITE_P(Storage,
                         GpkgShapeWrites,
                         ::testing::Values(false),
                         [](const ::testing::TestParamInfo<bool>&)
                         { return std::string("InMemory"); });

} // namespace
} // namespace rovadel::host::gdbtest
