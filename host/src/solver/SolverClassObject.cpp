#include "solver/SolverClassObject.h"

#include "platform/com/OutParams.h"

#include <utility>

namespace rovadel::host::solver
{
using com::PutText;

SolverClassObject::SolverClassObject(std::u16string name, bool input, IFeatureClass* inner)
    : m_name(std::move(name)), m_input(input)
{
    Retarget(inner);
}

void SolverClassObject::Retarget(IFeatureClass* inner)
{
    m_class = inner;
    m_table = nullptr;
    if (inner != nullptr)
        inner->QueryInterface(IidOf<ITable>(), m_table.PutVoid());
}

template <class I> I* SolverClassObject::Face() const
{
    // The inner class answers every face of a feature class; a missing one is a broken store.
    ComPtr<I> face;
    if (!m_class || FAILED(m_class->QueryInterface(IidOf<I>(), face.PutVoid())))
        return nullptr;
    return face.Get(); // the inner class keeps the face alive
}

void* SolverClassObject::FindInterface(REFIID iid) noexcept
{
    if (void* p = ComObject::FindInterface(iid))
        return p;
    return Offer<IClass, ITable>(iid);
}

HRESULT SolverClassObject::get_ClassDefinition(ISolverClassDefinition** definition)
{
    if (definition == nullptr)
        return E_POINTER;
    *definition = this;
    AddRef();
    return S_OK;
}

HRESULT SolverClassObject::get_Name(BSTR* name) { return PutText(name, m_name); }

HRESULT SolverClassObject::get_IsInput(VARIANT_BOOL* input)
{
    if (input == nullptr)
        return E_POINTER;
    *input = m_input ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

#define ROVADEL_FORWARD(face, call)                                                                \
    do                                                                                             \
    {                                                                                              \
        auto* target = face;                                                                       \
        return target == nullptr ? E_UNEXPECTED : target->call;                                    \
    } while (false)

HRESULT SolverClassObject::get_Fields(IFields** fields)
{
    ROVADEL_FORWARD(m_class.Get(), get_Fields(fields));
}
HRESULT SolverClassObject::FindField(BSTR name, std::int32_t* index)
{
    ROVADEL_FORWARD(m_class.Get(), FindField(name, index));
}
HRESULT SolverClassObject::get_HasOID(VARIANT_BOOL* has)
{
    ROVADEL_FORWARD(m_class.Get(), get_HasOID(has));
}
HRESULT SolverClassObject::get_OIDFieldName(BSTR* name)
{
    ROVADEL_FORWARD(m_class.Get(), get_OIDFieldName(name));
}
HRESULT SolverClassObject::AddIndex(IIndex* index)
{
    ROVADEL_FORWARD(m_class.Get(), AddIndex(index));
}
HRESULT SolverClassObject::get_Indexes(IIndexes** indexes)
{
    ROVADEL_FORWARD(m_class.Get(), get_Indexes(indexes));
}

HRESULT SolverClassObject::GetRow(std::int32_t oid, IRow** row)
{
    ROVADEL_FORWARD(m_table.Get(), GetRow(oid, row));
}
HRESULT SolverClassObject::GetRows(VARIANT oids, VARIANT_BOOL recycling, ICursor** cursor)
{
    ROVADEL_FORWARD(m_table.Get(), GetRows(oids, recycling, cursor));
}
HRESULT SolverClassObject::RowCount(IQueryFilter* filter, std::int32_t* count)
{
    ROVADEL_FORWARD(m_table.Get(), RowCount(filter, count));
}
HRESULT SolverClassObject::Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor)
{
    ROVADEL_FORWARD(m_table.Get(), Search(filter, recycling, cursor));
}
HRESULT SolverClassObject::CreateRow(IRow** row) { ROVADEL_FORWARD(m_table.Get(), CreateRow(row)); }
HRESULT SolverClassObject::CreateRowBuffer(IRowBuffer** buffer)
{
    ROVADEL_FORWARD(m_table.Get(), CreateRowBuffer(buffer));
}
HRESULT SolverClassObject::Insert(VARIANT_BOOL useBuffering, ICursor** cursor)
{
    ROVADEL_FORWARD(m_table.Get(), Insert(useBuffering, cursor));
}

HRESULT SolverClassObject::get_ShapeType(std::int32_t* type)
{
    ROVADEL_FORWARD(m_class.Get(), get_ShapeType(type));
}
HRESULT SolverClassObject::get_ShapeFieldName(BSTR* name)
{
    ROVADEL_FORWARD(m_class.Get(), get_ShapeFieldName(name));
}
HRESULT SolverClassObject::get_FeatureType(std::int32_t* type)
{
    ROVADEL_FORWARD(m_class.Get(), get_FeatureType(type));
}
HRESULT SolverClassObject::get_FeatureDataset(IFeatureDataset** dataset)
{
    ROVADEL_FORWARD(m_class.Get(), get_FeatureDataset(dataset));
}
HRESULT SolverClassObject::GetFeature(std::int32_t oid, IFeature** feature)
{
    ROVADEL_FORWARD(m_class.Get(), GetFeature(oid, feature));
}
HRESULT
SolverClassObject::GetFeatures(VARIANT oids, VARIANT_BOOL recycling, IFeatureCursor** cursor)
{
    ROVADEL_FORWARD(m_class.Get(), GetFeatures(oids, recycling, cursor));
}
HRESULT SolverClassObject::FeatureCount(IQueryFilter* filter, std::int32_t* count)
{
    ROVADEL_FORWARD(m_class.Get(), FeatureCount(filter, count));
}
HRESULT
SolverClassObject::Search(IQueryFilter* filter, VARIANT_BOOL recycling, IFeatureCursor** cursor)
{
    ROVADEL_FORWARD(m_class.Get(), Search(filter, recycling, cursor));
}
HRESULT SolverClassObject::CreateFeature(IFeature** feature)
{
    ROVADEL_FORWARD(m_class.Get(), CreateFeature(feature));
}
HRESULT SolverClassObject::CreateFeatureBuffer(IFeatureBuffer** buffer)
{
    ROVADEL_FORWARD(m_class.Get(), CreateFeatureBuffer(buffer));
}
HRESULT SolverClassObject::Insert(VARIANT_BOOL useBuffering, IFeatureCursor** cursor)
{
    ROVADEL_FORWARD(m_class.Get(), Insert(useBuffering, cursor));
}

HRESULT SolverClassObject::get_Type(std::int32_t* type)
{
    ROVADEL_FORWARD(Face<IDataset>(), get_Type(type));
}
HRESULT SolverClassObject::get_Workspace(IWorkspace** workspace)
{
    ROVADEL_FORWARD(Face<IDataset>(), get_Workspace(workspace));
}
HRESULT SolverClassObject::CreateReader(IQueryFilter* subFields,
                                        VARIANT_BOOL recycling,
                                        IRandomAccessReader** reader)
{
    ROVADEL_FORWARD(Face<IRandomAccessTable>(), CreateReader(subFields, recycling, reader));
}
HRESULT SolverClassObject::put_LoadOnlyMode(VARIANT_BOOL on)
{
    ROVADEL_FORWARD(Face<IClassLoad>(), put_LoadOnlyMode(on));
}
HRESULT SolverClassObject::get_LoadOnlyMode(VARIANT_BOOL* on)
{
    ROVADEL_FORWARD(Face<IClassLoad>(), get_LoadOnlyMode(on));
}

#undef ROVADEL_FORWARD
} // namespace rovadel::host::solver
