/*
 * Ties a directions table's schema to a feature class, either one that exists already or one
 * created from the schema's own field definitions. Both ways first record the descriptors' field
 * positions, then change them, and bind the class only when every step has succeeded; after a
 * failure the recorded positions go back. Opening checks the geometry type, the object id and the
 * required fields, and describes a mismatch through COM error information. Creation builds the
 * fields in the order object id, shape, schema fields, and then asks a dataset or a workspace for
 * the class.
 */
#include "engine/RVDirectionClass.h"

#include "host/geometry/Geometry.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ErrorInfo.h"

#include <string>
#include <vector>

using rovadel::com::CreateRunningObject;
using rovadel::host::IDataset;
using rovadel::host::IFeatureClass;
using rovadel::host::IFeatureDataset;
using rovadel::host::IFeatureWorkspace;
using rovadel::host::IField;
using rovadel::host::IFields;
using rovadel::host::IFieldsEdit;
using rovadel::host::IGeoDataset;
using rovadel::host::IGeometryDef;
using rovadel::host::IGeometryDefEdit;
using rovadel::host::IObjectIdFieldEdit;
using rovadel::host::ISpatialReference;
using rovadel::host::IWorkspace;
using rovadel::host::IWorkspaceDomains;
namespace ids = rovadel::host::ids;

namespace
{
// The positions of a schema's descriptors, put back when a creation or a binding fails, so that
// the schema keeps the class it had.
class PositionsKept
{
  public:
    // Must be constructed before anything moves the positions, because it records them as they are
    // at this moment.
    explicit PositionsKept(const RVDirectionClass& schema) : m_descriptors(schema.Descriptors())
    {
        for (const RVDirectionClassField* field : m_descriptors)
            m_positions.push_back(field->Index());
    }
    // Nothing calls this on destruction, so each failing path has to do it itself. If the
    // positions were 2 and 5 and a failed search left 3 and -1, they become 2 and 5 again.
    void Restore() noexcept
    {
        for (std::size_t i = 0; i < m_descriptors.size(); ++i)
            m_descriptors[i]->SetIndex(m_positions[i]);
    }

  private:
    // The span only refers to the schema's descriptors, so the schema has to outlive this object
    // and its descriptor list must not change meanwhile.
    std::span<RVDirectionClassField* const> m_descriptors;
    std::vector<std::int32_t> m_positions;
};

const char16_t* TypeWord(std::int32_t type)
{
    switch (type)
    {
    case rovadel::host::kFieldInteger:
        return u"an integer field";
    case rovadel::host::kFieldDouble:
        return u"a double field";
    case rovadel::host::kFieldString:
        return u"a text field";
    case rovadel::host::kFieldDate:
        return u"a date field";
    case rovadel::host::kFieldBlob:
        return u"a blob field";
    default:
        return u"a field of its type";
    }
}

const char16_t* GeometryWord(std::int32_t type)
{
    // The words are fitted into a sentence such as "holds polygons, not the polylines of its
    // directions table", so they are plural and carry no article.
    switch (type)
    {
    case rovadel::host::kGeometryPoint:
        return u"points";
    case rovadel::host::kGeometryMultipoint:
        return u"multipoints";
    case rovadel::host::kGeometryPolyline:
        return u"polylines";
    case rovadel::host::kGeometryPolygon:
        return u"polygons";
    default:
        return u"no shapes of a known type";
    }
}

// Error information for a class the schema cannot bind: "<class> <what()>".
template <class What> void ReportBindingFailure(IFeatureClass* featureClass, What&& what) noexcept
{
    try
    {
        // Stands in when the class gives no dataset interface, no name or an empty one, so the
        // message still has a subject.
        std::u16string text = u"the class";
        ComPtr<IDataset> dataset;
        qm::BString className;
        if (SUCCEEDED(ComPtr<IFeatureClass>(featureClass).As(dataset)) && dataset &&
            SUCCEEDED(dataset->get_Name(className.Put())) && !className.IsEmpty())
            text = u"\"" + std::u16string(className.View()) + u"\"";
        // The caller passes a callable rather than a finished text so that its string is built
        // inside this try block. An allocation failure there then cannot escape the noexcept
        // function.
        text += u" " + what();
        ComPtr<ICreateErrorInfo> creator;
        if (FAILED(CreateErrorInfo(creator.Put())))
            return;
        creator->SetDescription(text.data());
        // Error information is kept per thread, so this replaces whatever an earlier call left on
        // the calling thread.
        SetErrorInfo(0, creator.As<IErrorInfo>().Get());
    }
    catch (...)
    {
        // The failure is answered by its HRESULT; its description is a courtesy.
    }
}

// What is wrong with a required field the class lacks: missing, of another type or without the
// coded-value domain it needs.
std::u16string MissingField(IFields* fields, const RVDirectionClassField& field)
{
    const std::u16string name =
        u"\"" + std::u16string(field.Name(), SysStringLen(field.Name())) + u"\"";
    std::int32_t position = -1;
    ComPtr<IField> stored;
    std::int32_t type = -1;
    std::u16string what;
    // The class is asked again, since the descriptor's negative position does not say why the
    // field was refused. A lookup that fails at any point is described as a missing field.
    if (fields->FindField(field.Name(), &position) != S_OK || position < 0 ||
        FAILED(fields->get_Field(position, stored.Put())) || !stored ||
        FAILED(stored->get_Type(&type)))
        what = u"has no field " + name;
    else if (type != field.Type())
        what = u"has a field " + name + u" that is not " + TypeWord(field.Type());
    else
        what = u"has a field " + name + u" without a coded-value domain";
    return what + u", which a directions table requires";
}

// The fields collection of a new class, made as host objects are made.
HRESULT CreateFieldsObject(ComPtr<IFieldsEdit>& fields)
{
    return CreateRunningObject(ids::CLSID_Fields, fields);
}

HRESULT CreateInWorkspace(RVDirectionClass& schema,
                          IFeatureWorkspace* workspace,
                          IFeatureDataset* dataset,
                          IWorkspaceDomains* domains,
                          ISpatialReference* reference,
                          IField* shapeTemplate)
{
    // Taken before the fields are built, so that a failure in the build or in the creation can put
    // the old positions back.
    PositionsKept kept(schema);
    ComPtr<IFieldsEdit> fields;
    HRESULT hr = BuildDirectionClassFields(schema, domains, shapeTemplate, reference, fields);
    if (SUCCEEDED(hr))
    {
        const qm::BString shapeName(u"Shape");
        const qm::BString keyword(u"Directions");
        ComPtr<IFeatureClass> created;
        // A non-null dataset decides where the class is made, and workspace is then not used. With
        // a null dataset, workspace must not be null; the two public overloads each supply one of
        // them.
        hr = dataset != nullptr ? dataset->CreateFeatureClass(schema.Name(), fields.Get(),
                                                              &ids::CLSID_FeatureObject, nullptr,
                                                              rovadel::host::kFeatureTypeSimple,
                                                              shapeName, keyword, created.Put())
                                : workspace->CreateFeatureClass(schema.Name(), fields.Get(),
                                                                &ids::CLSID_FeatureObject, nullptr,
                                                                rovadel::host::kFeatureTypeSimple,
                                                                shapeName, keyword, created.Put());
        // A creation that reports success but hands back no class counts as a failure, so Bind
        // never receives null here.
        if (SUCCEEDED(hr) && !created)
            hr = E_UNEXPECTED;
        if (SUCCEEDED(hr))
        {
            schema.Bind(created.Get());
            return S_OK;
        }
    }
    kept.Restore();
    return hr;
}
} // namespace

RVDirectionClass::RVDirectionClass(std::int32_t geometryType, const char16_t* name)
    : m_geometryType(geometryType)
{
    // A null name leaves m_name empty, because a string cannot be assigned from a null pointer.
    if (name != nullptr)
        m_name = name;
}

RVDirectionClass::~RVDirectionClass() = default;

HRESULT RVDirectionClass::Open(IFeatureClass* featureClass)
{
    if (featureClass == nullptr)
        return E_POINTER;
    ComPtr<IFields> fields;
    HRESULT hr = featureClass->get_Fields(fields.Put());
    if (FAILED(hr))
        return hr;
    if (!fields)
        return E_UNEXPECTED;
    // Starts as the schema's own type, so only a different type reported by the class leads to the
    // refusal below.
    std::int32_t shapeType = m_geometryType;
    featureClass->get_ShapeType(&shapeType);
    if (shapeType != m_geometryType)
    {
        ReportBindingFailure(featureClass,
                             [&]
                             {
                                 return std::u16string(u"holds ") + GeometryWord(shapeType) +
                                        u", not the " + GeometryWord(m_geometryType) +
                                        u" of its directions table";
                             });
        return E_FAIL;
    }
    // Starts as false, so the class has to state that it has object ids before it is accepted.
    VARIANT_BOOL hasOid = VARIANT_FALSE;
    featureClass->get_HasOID(&hasOid);
    if (hasOid != VARIANT_TRUE)
    {
        ReportBindingFailure(featureClass,
                             []
                             {
                                 return std::u16string(u"has no object id, which a directions "
                                                       u"table requires");
                             });
        return E_FAIL;
    }

    // The checks above do not move any position, so recording can wait until here, but it has to
    // precede LocateFields, which writes new ones.
    PositionsKept kept(*this);
    hr = LocateFields(fields.Get());
    if (hr == S_OK)
    {
        Bind(featureClass);
        return S_OK;
    }
    // A success code other than S_OK means the search ran but a required field was not matched.
    // Real failures skip this block and keep their own HRESULT.
    if (!FAILED(hr))
    {
        const auto descriptors = Descriptors();
        // The required descriptors come first in the list. The loop describes the first included
        // one without a position, and it must run before Restore, which would overwrite the
        // negative index it looks for.
        for (std::size_t i = 0; i < RequiredCount(); ++i)
            if (descriptors[i]->IsIncluded() && descriptors[i]->Index() < 0)
            {
                ReportBindingFailure(featureClass,
                                     [&] { return MissingField(fields.Get(), *descriptors[i]); });
                break;
            }
        // Callers testing with FAILED would take S_FALSE for success, so an incomplete class is
        // turned into a failure.
        hr = E_FAIL;
    }
    kept.Restore();
    return hr;
}

namespace rovadel::engine::detail
{
HRESULT AddFieldDefinitions(std::span<RVDirectionClassField* const> descriptors,
                            IWorkspaceDomains* domains,
                            IFieldsEdit* fields)
{
    // Definitions are added in descriptor order. The first failure stops the loop with the earlier
    // ones already in the collection, so the caller should discard it, as
    // BuildDirectionClassFields does.
    for (RVDirectionClassField* field : descriptors)
    {
        const HRESULT hr = field->AddDefinition(domains, fields);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT LocateFields(std::span<RVDirectionClassField* const> descriptors,
                     std::size_t requiredCount,
                     IFields* fields)
{
    // A missing field does not end the search, so the later descriptors are still located. With
    // five descriptors and a required count of 3, missing the one at index 1 gives S_FALSE, while
    // missing only the one at index 4 gives S_OK.
    HRESULT answer = S_OK;
    for (std::size_t i = 0; i < descriptors.size(); ++i)
    {
        const HRESULT hr = descriptors[i]->Locate(fields);
        if (FAILED(hr))
            return hr;
        if (hr != S_OK && i < requiredCount)
            answer = S_FALSE;
    }
    return answer;
}
} // namespace rovadel::engine::detail

HRESULT BuildDirectionClassFields(RVDirectionClass& schema,
                                  IWorkspaceDomains* domains,
                                  IField* shapeTemplate,
                                  ISpatialReference* reference,
                                  ComPtr<IFieldsEdit>& fields)
{
    // The result is emptied first and filled only by the move at the end, so a failure never hands
    // out a half-built collection.
    fields.Reset();
    if (shapeTemplate == nullptr)
        return E_INVALIDARG;
    ComPtr<IFieldsEdit> made;
    HRESULT hr = CreateFieldsObject(made);
    if (FAILED(hr))
        return hr;

    ComPtr<IObjectIdFieldEdit> oid;
    if (FAILED(hr = CreateRunningObject(ids::CLSID_Field, oid)))
        return hr;
    const qm::BString oidName(u"ObjectID");
    ComPtr<IField> oidField;
    if (FAILED(hr = oid->put_Name(oidName)) ||
        FAILED(hr = oid->put_Type(rovadel::host::kFieldObjectId)) ||
        FAILED(hr = oid.As(oidField)) || FAILED(hr = made->AddField(oidField.Get())))
        return hr;

    // The template itself is added to the collection further down, so its geometry definition has
    // to be adapted to the schema before that. The caller's field object is therefore changed, not
    // a copy made here.
    ComPtr<IGeometryDef> definition;
    if (FAILED(hr = shapeTemplate->get_GeometryDef(definition.Put())))
        return hr;
    ComPtr<IGeometryDefEdit> edit;
    // A template without a geometry definition arrives here with hr still a success, hence the
    // separate E_INVALIDARG. A definition that cannot be edited answers with its own failure.
    if (!definition || FAILED(hr = definition.As(edit)))
        return FAILED(hr) ? hr : E_INVALIDARG;
    // A definition that refuses an edit would give the class another geometry than the schema's.
    if (FAILED(hr = edit->put_GridCount(-1)) ||
        FAILED(hr = edit->put_GeometryType(schema.GeometryType())) ||
        (reference != nullptr && FAILED(hr = edit->putref_SpatialReference(reference))))
        return hr;
    if (FAILED(hr = made->AddField(shapeTemplate)))
        return hr;

    // The schema's fields follow the object id and the shape, so its first definition is the third
    // field added.
    if (FAILED(hr = schema.AddFieldDefinitions(domains, made.Get())))
        return hr;
    fields = std::move(made);
    return S_OK;
}

HRESULT CreateDirectionsFeatureClass(RVDirectionClass& schema,
                                     IFeatureWorkspace* workspace,
                                     ISpatialReference* reference,
                                     IField* shapeTemplate)
{
    if (workspace == nullptr)
        return E_POINTER;
    ComPtr<IWorkspaceDomains> domains;
    // The result is ignored on purpose of the flow: a workspace without the domains interface
    // leaves domains null, and that null is passed on to the field definitions.
    ComPtr<IFeatureWorkspace>(workspace).As(domains);
    return CreateInWorkspace(schema, workspace, nullptr, domains.Get(), reference, shapeTemplate);
}

HRESULT CreateDirectionsFeatureClass(RVDirectionClass& schema,
                                     IFeatureDataset* dataset,
                                     IField* shapeTemplate)
{
    if (dataset == nullptr)
        return E_POINTER;
    const ComPtr<IFeatureDataset> held(dataset);
    ComPtr<IGeoDataset> geo;
    if (FAILED(held.As(geo)) || !geo)
        return E_UNEXPECTED;
    // The new class takes the dataset's own spatial reference, which is why this overload has no
    // parameter for one. If the dataset reports none, the template's reference is left as it is.
    ComPtr<ISpatialReference> reference;
    HRESULT hr = geo->get_SpatialReference(reference.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IDataset> asDataset;
    if (FAILED(hr = held.As(asDataset)))
        return hr;
    ComPtr<IWorkspace> workspace;
    if (FAILED(hr = asDataset->get_Workspace(workspace.Put())))
        return hr;
    ComPtr<IWorkspaceDomains> domains;
    // The call above can succeed without giving a workspace. The class is still created through
    // the dataset then, with null domains.
    if (workspace)
        workspace.As(domains);
    return CreateInWorkspace(schema, nullptr, dataset, domains.Get(), reference.Get(),
                             shapeTemplate);
}

ComPtr<IFieldsEdit> CreateHostFields()
{
    ComPtr<IFieldsEdit> fields;
    // The HRESULT is dropped, so the returned pointer is all a caller has to test.
    CreateFieldsObject(fields);
    return fields;
}
