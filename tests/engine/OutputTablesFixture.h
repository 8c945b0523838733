#pragma once

// The fixture of the output-table tests: a new GeoPackage on disk or in GDAL's memory files,
// optionally a feature dataset "Rovadel" in it (EPSG:32610), shape field templates as the solve's
// classes hand them out, and reading the file back with GDAL's own API.

#include "engine/RVDirectionClass.h"
#include "host/ComObject.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geometry/Geometry.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ErrorInfo.h"
#include "platform/win/Crt.h"
#include "support/platform/TempFolder.h"

#include <cctype>
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <memory>
#include <ogrsf_frmts.h>
#include <optional>
#include <string>
#include <vector>

namespace rovadel::engine::test
{
using rovadel::com::BstrOwner;
using rovadel::com::VariantOwner;
namespace host = rovadel::host;

// Where a class is created: a file or a memory file, the workspace or a feature dataset in it.
struct Place
{
    bool onDisk;
    bool inDataset;
    const char* label;
};

inline const Place kPlaces[] = {
    {true, false, "FileWorkspace"},
    {true, true, "FileFeatureDataset"},
    {false, false, "MemoryWorkspace"},
    {false, true, "MemoryFeatureDataset"},
};

inline std::string Utf8(BSTR text)
{
    return rovadel::crt::Utf16ToUtf8(
        text == nullptr ? std::u16string_view() : std::u16string_view(text, SysStringLen(text)));
}

struct GdalDatasetClose
{
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using GdalDatasetPtr = std::unique_ptr<GDALDataset, GdalDatasetClose>;

class OutputTablesFixture
{
  protected:
    // A new, empty GeoPackage of its own per test.
    void MakeWorkspace(bool onDisk)
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string safe;
        for (const char c : std::string(info->test_suite_name()) + "_" + info->name())
            safe += (std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '_';
        if (onDisk)
        {
            m_folder.emplace();
            m_path = (m_folder->Path() / (safe + ".gpkg")).string();
        }
        else
        {
            m_path = "/vsimem/rovadel_engine_" + safe + ".gpkg";
            VSIUnlink(m_path.c_str());
        }
        ASSERT_EQ(S_OK, host::CreateGeoPackageWorkspace(m_path, m_workspace.Put()))
            << host::LastGeodatabaseError();
        ASSERT_EQ(S_OK, host::CreateSpatialReferenceFromEpsg(32610, m_reference.Put()));
    }

    ComPtr<host::IFeatureWorkspace> Features() const
    {
        return m_workspace.As<host::IFeatureWorkspace>();
    }

    // The feature dataset "Rovadel" in the network's spatial reference, made on first use.
    ComPtr<host::IFeatureDataset> Dataset()
    {
        if (!m_dataset)
        {
            const BstrOwner name(u"Rovadel");
            EXPECT_EQ(S_OK,
                      Features()->CreateFeatureDataset(name, m_reference.Get(), m_dataset.Put()))
                << host::LastGeodatabaseError();
        }
        return m_dataset;
    }

    // A copy of a solve class's shape field: "Shape", of the type given, in the network's
    // spatial reference.
    ComPtr<host::IField> ShapeTemplate(std::int32_t geometryType = host::kGeometryPoint) const
    {
        ComPtr<host::IGeometryDefEdit> def;
        EXPECT_EQ(S_OK, host::CreateGeometryDef(def.Put()));
        def->put_GeometryType(geometryType);
        def->putref_SpatialReference(m_reference.Get());
        ComPtr<host::IFieldEdit> field;
        EXPECT_EQ(S_OK, host::CreateFieldObject(field.Put()));
        const BstrOwner name(u"Shape");
        field->put_Name(name);
        field->put_Type(host::kFieldGeometry);
        field->putref_GeometryDef(def.As<host::IGeometryDef>().Get());
        return field.As<host::IField>();
    }

    // Creates the schema's class in the place, with a template of the schema's own geometry.
    HRESULT Create(RVDirectionClass& schema, bool inDataset)
    {
        const auto shape = ShapeTemplate(schema.GeometryType());
        if (inDataset)
            return CreateDirectionsFeatureClass(schema, Dataset().Get(), shape.Get());
        return CreateDirectionsFeatureClass(schema, Features().Get(), m_reference.Get(),
                                            shape.Get());
    }

    ComPtr<host::IFeatureClass> OpenClass(const char16_t* name) const
    {
        const BstrOwner n(name);
        ComPtr<host::IFeatureClass> fc;
        EXPECT_EQ(S_OK, Features()->OpenFeatureClass(n, fc.Put()));
        return fc;
    }

    // The names of a class's fields in host order.
    static std::vector<std::string> FieldNames(host::IFeatureClass* fc)
    {
        std::vector<std::string> names;
        ComPtr<host::IFields> fields;
        if (fc == nullptr || FAILED(fc->get_Fields(fields.Put())))
            return names;
        std::int32_t count = 0;
        fields->get_FieldCount(&count);
        for (std::int32_t i = 0; i < count; ++i)
        {
            ComPtr<host::IField> f;
            BstrOwner name;
            fields->get_Field(i, f.Put());
            f->get_Name(name.Put());
            names.push_back(Utf8(name));
        }
        return names;
    }

    // Lets the host go of the file (every class and schema must be released too) and opens it
    // again for reading with GDAL alone.
    GdalDatasetPtr ReopenWithGdal()
    {
        m_dataset = nullptr;
        m_workspace = nullptr;
        GDALAllRegister();
        GdalDatasetPtr ds(GDALDataset::Open(m_path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
        EXPECT_TRUE(ds) << CPLGetLastErrorMsg();
        return ds;
    }

    // Closes the workspace and opens the file again through the host.
    void ReopenWorkspace()
    {
        m_dataset = nullptr;
        m_workspace = nullptr;
        ASSERT_EQ(S_OK, host::OpenGeoPackageWorkspace(m_path, m_workspace.Put()))
            << host::LastGeodatabaseError();
    }

    // The description of the thread's error information (taken out of it); empty for none.
    static std::string ErrorText()
    {
        ComPtr<IErrorInfo> info;
        if (GetErrorInfo(0, info.Put()) != S_OK)
            return {};
        BstrOwner text;
        info->GetDescription(text.Put());
        return Utf8(text);
    }

    std::optional<rovadel::test::TempFolder> m_folder;
    std::string m_path;
    ComPtr<host::IWorkspace> m_workspace;
    ComPtr<host::IFeatureDataset> m_dataset;
    ComPtr<host::ISpatialReference> m_reference;
};
} // namespace rovadel::engine::test
