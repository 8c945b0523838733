#pragma once

// The schemas of the output tables ("Direction Points", "Direction Lines" and "Directions"): a
// schema knows its table's fields, creates the feature class in a workspace or a feature
// dataset, or binds itself to an existing class and finds its fields there.
//
//   RVDirectionPointsClass points(u"Direction Points", false, false, false);
//   CreateDirectionsFeatureClass(points, workspace, nullptr, stopsShapeField);   // or
//   points.Open(existingClass);
//   ... points.BoundClass(), points.Field(i).Index() ...
//
// Positions of fields are the host's (object id 0, shape 1). Schemas are made per call and are not
// shared between threads.

#include "engine/RVDirectionClassField.h"
#include "host/geodatabase/Fields.h"
#include "host/geodatabase/Tables.h"
#include "host/geodatabase/Workspace.h"
#include "host/geometry/SpatialReference.h"
#include "platform/com/ComPtr.h"
#include "platform/qm/BString.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class RVDirectionClass
{
  public:
    virtual ~RVDirectionClass();
    RVDirectionClass(const RVDirectionClass&) = delete;
    RVDirectionClass& operator=(const RVDirectionClass&) = delete;

    // Binds the schema to an existing class. The class must have the schema's geometry type, an
    // object id and every required field of the schema with its type (a coded field with a
    // coded-value domain); an optional field may be missing, and one of another type is left
    // unlocated. S_OK binds the class (the one bound before is released); E_FAIL (with error
    // information naming what is missing) or the HRESULT of a failed host call binds nothing
    // and leaves every position as it was.
    virtual HRESULT Open(rovadel::host::IFeatureClass* featureClass);
    // Appends every field definition, required then optional, to fields; the first failure is
    // answered. domains: the workspace's domains (for the coded fields), or null.
    virtual HRESULT AddFieldDefinitions(rovadel::host::IWorkspaceDomains* domains,
                                        rovadel::host::IFieldsEdit* fields) = 0;
    // Locates every descriptor on its own: S_OK when every required field was found, S_FALSE
    // when one is missing or of another type, or the first failure of a host call.
    virtual HRESULT LocateFields(rovadel::host::IFields* fields) = 0;

    // Every descriptor in field order: the required ones, then the optional ones (excluded ones
    // included, unlocated).
    virtual std::span<RVDirectionClassField* const> Descriptors() const noexcept = 0;
    // How many of the descriptors are required (the first ones).
    virtual std::size_t RequiredCount() const noexcept = 0;

    // The class created or bound; null before.
    rovadel::host::IFeatureClass* BoundClass() const noexcept { return m_class.Get(); }
    // Makes featureClass the bound class (the earlier one released).
    void Bind(rovadel::host::IFeatureClass* featureClass) noexcept { m_class = featureClass; }
    // The host geometry type of the class (rovadel::host::GeometryType).
    std::int32_t GeometryType() const noexcept { return m_geometryType; }
    // The name to create the class with; null for a schema that only binds.
    BSTR Name() const noexcept { return m_name; }

  protected:
    // name: null for a schema that only binds. Throws std::bad_alloc.
    RVDirectionClass(std::int32_t geometryType, const char16_t* name);

  private:
    ComPtr<rovadel::host::IFeatureClass> m_class;
    std::int32_t m_geometryType;
    qm::BString m_name;
};

namespace rovadel::engine::detail
{
HRESULT AddFieldDefinitions(std::span<RVDirectionClassField* const> descriptors,
                            rovadel::host::IWorkspaceDomains* domains,
                            rovadel::host::IFieldsEdit* fields);
HRESULT LocateFields(std::span<RVDirectionClassField* const> descriptors,
                     std::size_t requiredCount,
                     rovadel::host::IFields* fields);
} // namespace rovadel::engine::detail

// The schema of a table of N1 required and N2 optional fields. Each member gives it every
// descriptor in its constructor (SetField), in the table's field order.
template <std::size_t N1, std::size_t N2> class RVDirectionClassBase : public RVDirectionClass
{
  public:
    static constexpr std::size_t kRequiredCount = N1;
    static constexpr std::size_t kOptionalCount = N2;
    static constexpr std::size_t kFieldCount = N1 + N2;

    HRESULT AddFieldDefinitions(rovadel::host::IWorkspaceDomains* domains,
                                rovadel::host::IFieldsEdit* fields) override
    {
        return rovadel::engine::detail::AddFieldDefinitions(m_fields, domains, fields);
    }
    HRESULT LocateFields(rovadel::host::IFields* fields) override
    {
        return rovadel::engine::detail::LocateFields(m_fields, N1, fields);
    }
    std::span<RVDirectionClassField* const> Descriptors() const noexcept override
    {
        return m_fields;
    }
    std::size_t RequiredCount() const noexcept override { return N1; }

    // Descriptor i in field order.
    RVDirectionClassField& Field(std::size_t i) const noexcept { return *m_fields[i]; }

  protected:
    RVDirectionClassBase(std::int32_t geometryType, const char16_t* name)
        : RVDirectionClass(geometryType, name)
    {
    }
    void SetField(std::size_t i, std::unique_ptr<RVDirectionClassField> field) noexcept
    {
        m_fields[i] = field.get();
        m_owned[i] = std::move(field);
    }

  private:
    std::array<std::unique_ptr<RVDirectionClassField>, N1 + N2> m_owned;
    std::array<RVDirectionClassField*, N1 + N2> m_fields{};
};

// Creates the schema's class in a workspace: "ObjectID", the shape field template (with the
// schema's geometry type and, when given, the spatial reference), then the schema's fields; the
// coded fields get their domains when the workspace answers the domains face. On success the new
// class is the schema's bound class. A failure is answered as the host gave it, and the schema
// keeps what it had. Throws std::bad_alloc.
HRESULT CreateDirectionsFeatureClass(RVDirectionClass& schema,
                                     rovadel::host::IFeatureWorkspace* workspace,
                                     rovadel::host::ISpatialReference* reference,
                                     rovadel::host::IField* shapeTemplate);
// The same in a feature dataset, with the dataset's spatial reference and its workspace's
// domains; E_UNEXPECTED for a dataset without the geographic-dataset face.
HRESULT CreateDirectionsFeatureClass(RVDirectionClass& schema,
                                     rovadel::host::IFeatureDataset* dataset,
                                     rovadel::host::IField* shapeTemplate);

// The fields a created class gets: "ObjectID", the shape field template (its geometry
// definition given the grid count -1, the schema's geometry type and the spatial reference when
// one is given), then every included descriptor in order, each taking its position.
// E_INVALIDARG without a template. Throws std::bad_alloc.
HRESULT BuildDirectionClassFields(RVDirectionClass& schema,
                                  rovadel::host::IWorkspaceDomains* domains,
                                  rovadel::host::IField* shapeTemplate,
                                  rovadel::host::ISpatialReference* reference,
                                  ComPtr<rovadel::host::IFieldsEdit>& fields);

// A new, empty host fields collection; null when it cannot be made.
ComPtr<rovadel::host::IFieldsEdit> CreateHostFields();
