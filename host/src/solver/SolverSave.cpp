// Writing a solver context into a GeoPackage: its classes and the last solve's element tables,
// row by row with their object ids.

#include "geodatabase/GdbSupport.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/solver/SolverFactory.h"
#include "host/solver/TraversalResult.h"
#include "platform/com/Boundary.h"
#include "solver/SolveInputs.h"

#include <vector>

namespace rovadel::host
{
namespace
{
using solver::Check;

// Copies the rows of source into a new class of the same name and fields in target. Object ids are
// kept: a gap in the source's ids is held open by a row inserted and deleted again.
void CopyTable(ITable* source, IFeatureWorkspace* target)
{
    ComPtr<IDataset> dataset;
    Check(source->QueryInterface(IidOf<IDataset>(), dataset.PutVoid()));
    detail::BstrOwner name;
    Check(dataset->get_Name(name.Put()));
    ComPtr<IFields> fields;
    Check(source->get_Fields(fields.Put()));
    ComPtr<ITable> copy;
    ComPtr<IFeatureClass> sourceClass;
    // The source decides the kind of copy: one that answers IFeatureClass becomes a feature class
    // with the same shape field, any other a plain table. Either way the rest works through copy.
    if (SUCCEEDED(source->QueryInterface(IidOf<IFeatureClass>(), sourceClass.PutVoid())))
    {
        detail::BstrOwner shapeName;
        Check(sourceClass->get_ShapeFieldName(shapeName.Put()));
        ComPtr<IFeatureClass> created;
        Check(target->CreateFeatureClass(name, fields.Get(), nullptr, nullptr, kFeatureTypeSimple,
                                         shapeName, nullptr, created.Put()));
        Check(created->QueryInterface(IidOf<ITable>(), copy.PutVoid()));
    }
    else
        Check(target->CreateTable(name, fields.Get(), nullptr, nullptr, nullptr, copy.Put()));

    // Load-only mode is used where the copy offers it; without IClassLoad the rows go in the same
    // way and load stays null.
    ComPtr<IClassLoad> load;
    if (SUCCEEDED(copy->QueryInterface(IidOf<IClassLoad>(), load.PutVoid())))
        Check(load->put_LoadOnlyMode(VARIANT_TRUE));
    std::int32_t count = 0;
    Check(fields->get_FieldCount(&count));
    ComPtr<ICursor> rows;
    // A recycling cursor may hand out the same row object again, so a row's values are carried
    // over before the next NextRow.
    Check(source->Search(nullptr, VARIANT_TRUE, rows.Put()));
    ComPtr<ICursor> inserts;
    Check(copy->Insert(VARIANT_TRUE, inserts.Put()));
    std::vector<std::int32_t> gaps;
    // The id the copy is expected to give its next insert, counting from 1 and rising by one per
    // row.
    std::int32_t next = 1;
    for (;;)
    {
        ComPtr<IRow> row;
        if (rows->NextRow(row.Put()) != S_OK || !row)
            break;
        std::int32_t oid = 0;
        Check(row->get_OID(&oid));
        ComPtr<IRowBuffer> buffer;
        // With source ids 1, 2 and 5, next is 3 when row 5 arrives, so two empty rows take 3 and 4
        // and row 5 keeps its id. A large gap costs one insert per missing id.
        for (; next < oid; ++next)
        {
            Check(copy->CreateRowBuffer(buffer.Put()));
            detail::VariantOwner id;
            Check(inserts->InsertRow(buffer.Get(), id.Put()));
            gaps.push_back(next);
        }
        Check(copy->CreateRowBuffer(buffer.Put()));
        // Field 0 is not copied; the new row's id comes from the insert.
        for (std::int32_t i = 1; i < count; ++i)
        {
            detail::VariantOwner value;
            Check(row->get_Value(i, value.Put()));
            Check(buffer->put_Value(i, *value));
        }
        detail::VariantOwner id;
        Check(inserts->InsertRow(buffer.Get(), id.Put()));
        // Ends the copy when its numbering departs from the source's, as it does if the ids do not
        // rise: after 5, an id of 3 adds no filler and its row would get 6. The test also vouches
        // for the fillers just before this row, whose own ids are not looked at.
        if ((*id).vt != VT_I4 || (*id).lVal != oid)
            throw E_UNEXPECTED;
        next = oid + 1;
    }
    Check(inserts->Flush());
    // The fillers are fetched by id, so the buffered inserts have to be flushed first.
    for (std::int32_t gap : gaps)
    {
        ComPtr<IRow> row;
        Check(copy->GetRow(gap, row.Put()));
        Check(row->Delete());
    }
    if (load)
        Check(load->put_LoadOnlyMode(VARIANT_FALSE));
}
} // namespace

// All tables are gathered before the first is copied, so a class or element table that cannot be
// had ends the save with no rows written, though the GeoPackage has been created by then.
HRESULT SaveSolverContext(ISolverContext* context, const std::string& path)
{
    if (context == nullptr)
        return E_POINTER;
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            ComPtr<IWorkspace> workspace;
            const HRESULT created = CreateGeoPackageWorkspace(path, workspace.Put());
            if (FAILED(created))
                return created;
            ComPtr<IFeatureWorkspace> target;
            Check(workspace->QueryInterface(IidOf<IFeatureWorkspace>(), target.PutVoid()));
            std::vector<ComPtr<ITable>> tables;
            std::int32_t classes = 0;
            Check(context->get_ClassCount(&classes));
            for (std::int32_t i = 0; i < classes; ++i)
            {
                ComPtr<IUnknown> cls;
                Check(context->get_Class(i, cls.Put()));
                ComPtr<ITable> table;
                Check(cls->QueryInterface(IidOf<ITable>(), table.PutVoid()));
                tables.push_back(table);
            }
            ComPtr<IUnknown> result;
            Check(context->get_Result(result.Put()));
            ComPtr<ISolveResultObject> solve;
            ComPtr<ITraversalResultQuery> traversal;
            VARIANT_BOOL valid = VARIANT_FALSE;
            // Without a valid result, or with one that offers no traversal, only the classes are
            // written and the save still succeeds.
            if (SUCCEEDED(result->QueryInterface(IidOf<ISolveResultObject>(), solve.PutVoid())) &&
                SUCCEEDED(solve->get_HasValidResult(&valid)) && valid == VARIANT_TRUE &&
                SUCCEEDED(
                    result->QueryInterface(IidOf<ITraversalResultQuery>(), traversal.PutVoid())))
                for (std::int32_t kind : {kTraversalJunctions, kTraversalEdges, kTraversalTurns})
                {
                    ComPtr<ITable> table;
                    Check(traversal->get_ElementTable(kind, table.Put()));
                    tables.push_back(table);
                }
            for (const auto& table : tables)
                CopyTable(table.Get(), target.Get());
            return S_OK;
        });
}
} // namespace rovadel::host
