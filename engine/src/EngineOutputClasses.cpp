/*
 * Creates the point and line feature classes that directions are written to, inside a workspace or
 * a feature dataset, and hands both to the parameters. The parameters decide which optional fields
 * the points get and which of the solver context's classes lend their shape fields. Those shape
 * fields are copied before anything is created, so a context without the needed classes fails with
 * the container untouched. In a workspace the requested output reference is passed on only when it
 * differs from the context's own. The index on the lines and the hand-over come last, because both
 * use the classes bound during creation.
 */
#include "engine/EngineOutputClasses.h"

#include "engine/IRVDirectionsEngineParams.h"
#include "engine/RVDirectionLinesClass.h"
#include "engine/RVDirectionPointsClass.h"
#include "host/GeodatabaseIds.h"
#include "host/geodatabase/Fields.h"
#include "host/geodatabase/Tables.h"
#include "host/geodatabase/Workspace.h"
#include "host/geometry/Geometry.h"
#include "host/geometry/SpatialReference.h"
#include "host/solver/SolverContext.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/Boundary.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"

using namespace rovadel::host;
using rovadel::com::BstrOwner;

namespace
{
// VARIANT_TRUE is -1, and only that value counts as true here: a property that answered 1 would be
// read as false.
bool IsTrue(VARIANT_BOOL value) { return value == VARIANT_TRUE; }

// A copy of the shape field of the context's class name. E_UNEXPECTED when the context has no
// feature class of that name or the class no shape field.
HRESULT CopyShapeField(ISolverContext* context, const char16_t* name, ComPtr<IField>& copy)
{
    // Emptied first and filled only by the last step below, so a caller that tries a second class
    // name after a failure starts from an empty copy.
    copy.Reset();
    ComPtr<IUnknown> found;
    HRESULT hr = context->get_ClassByName(BstrOwner(name), found.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IFeatureClass> features;
    // A class found under the name but without IFeatureClass, such as a plain table, ends here
    // too, since it has no shape to copy.
    if (!found || FAILED(found.As(features)) || !features)
        return E_UNEXPECTED;
    BstrOwner shapeName;
    std::int32_t index = -1;
    ComPtr<IFields> fields;
    ComPtr<IField> field;
    if (FAILED(hr = features->get_ShapeFieldName(shapeName.Put())) ||
        FAILED(hr = features->FindField(shapeName.Get(), &index)))
        return hr;
    // FindField can succeed and still report an absent field through a negative index, which must
    // not reach get_Field.
    if (index < 0)
        return E_UNEXPECTED;
    if (FAILED(hr = features->get_Fields(fields.Put())) ||
        FAILED(hr = fields->get_Field(index, field.Put())))
        return hr;
    ComPtr<IClone> original;
    ComPtr<IClone> cloned;
    // The clone keeps the source class's own field object out of the creation of the new class.
    // The chain can also stop on a null pointer while hr still holds success, so the return turns
    // that case into E_UNEXPECTED; otherwise the caller would go on with an empty copy.
    if (!field || FAILED(hr = field.As(original)) || !original ||
        FAILED(hr = original->Clone(cloned.Put())) || !cloned || FAILED(hr = cloned.As(copy)) ||
        !copy)
        return FAILED(hr) ? hr : E_UNEXPECTED;
    return S_OK;
}

// Whether output is the context's reference: the same object, the same identity or equal by
// the reference's own test.
HRESULT IsContextReference(ISpatialReference* output, ISpatialReference* context, bool* same)
{
    *same = false;
    // With no context reference there is nothing to match, so the output reference counts as
    // different and stays in use.
    if (context == nullptr)
        return S_OK;
    if (output == context)
    {
        *same = true;
        return S_OK;
    }
    // COM promises one fixed pointer per object only for IUnknown. Two ISpatialReference pointers
    // may differ and still belong to the same object, so identity is tested on these.
    ComPtr<IUnknown> a;
    ComPtr<IUnknown> b;
    output->QueryInterface(IidOf<IUnknown>(), a.PutVoid());
    context->QueryInterface(IidOf<IUnknown>(), b.PutVoid());
    if (a && a.Get() == b.Get())
    {
        *same = true;
        return S_OK;
    }
    ComPtr<IClone> outputClone;
    ComPtr<IClone> contextClone;
    // A reference that offers no IClone cannot be compared by value. That is not an error: same
    // stays false and the output reference is used. A failing IsEqual below, by contrast, is
    // returned to the caller.
    if (FAILED(ComPtr<ISpatialReference>(output).As(outputClone)) || !outputClone ||
        FAILED(ComPtr<ISpatialReference>(context).As(contextClone)) || !contextClone)
        return S_OK;
    VARIANT_BOOL equal = VARIANT_FALSE;
    const HRESULT hr = outputClone->IsEqual(contextClone.Get(), &equal);
    if (FAILED(hr))
        return hr;
    *same = IsTrue(equal);
    return S_OK;
}

// The attribute index on "DirectionPointID" of the lines class; S_FALSE when the class lacks
// the field or refuses the index.
HRESULT AddDirectionPointIdIndex(IFeatureClass& lines)
{
    std::int32_t position = -1;
    if (FAILED(lines.FindField(BstrOwner(u"DirectionPointID"), &position)) || position < 0)
        return S_FALSE;
    ComPtr<IFields> classFields;
    ComPtr<IField> field;
    if (FAILED(lines.get_Fields(classFields.Put())) ||
        FAILED(classFields->get_Field(position, field.Put())) || !field)
        return S_FALSE;
    ComPtr<IFieldsEdit> indexFields = CreateHostFields();
    ComPtr<IIndexEdit> index;
    ComPtr<IIndex> made;
    // The index covers this one field and is added to the class only once its name and fields are
    // set. The temporaries made in this condition live until the whole condition has been
    // evaluated, so the pointers passed from them stay valid during each call.
    if (!indexFields || FAILED(indexFields->AddField(field.Get())) ||
        FAILED(rovadel::com::CreateRunningObject(ids::CLSID_Index, index)) ||
        FAILED(index->put_Name(BstrOwner(kDirectionPointIdIndex))) ||
        FAILED(index->putref_Fields(indexFields.As<IFields>().Get())) ||
        FAILED(index.As(made)) || !made || FAILED(lines.AddIndex(made.Get())))
        return S_FALSE;
    return S_OK;
}
} // namespace

// Accepts a container that is a feature workspace or a feature dataset and answers E_NOTIMPL for
// anything else. The context must already have been solved far enough to hold its route and stop
// classes, as their shape fields are the models for the new ones.
HRESULT CreateEngineOutputClasses(IUnknown* container,
                                  BSTR pointsName,
                                  BSTR linesName,
                                  IRVDirectionsEngineParams* params)
{
    if (container == nullptr || params == nullptr)
        return E_INVALIDARG;
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            ComPtr<IRVDirectionsInputs> inputs;
            ComPtr<IRVDirectionsLookup> lookup;
            params->QueryInterface(IidOf<IRVDirectionsInputs>(), inputs.PutVoid());
            params->QueryInterface(IidOf<IRVDirectionsLookup>(), lookup.PutVoid());
            // The QueryInterface results are not looked at; an unsupported interface leaves its
            // pointer null and is caught here.
            if (!inputs || !lookup)
                return E_UNEXPECTED;
            VARIANT_BOOL closestFacility = VARIANT_FALSE;
            VARIANT_BOOL idFields = VARIANT_FALSE;
            VARIANT_BOOL lookupEmpty = VARIANT_TRUE;
            HRESULT hr = inputs->get_HasIncidentsAndFacilities(&closestFacility);
            if (FAILED(hr) || FAILED(hr = inputs->get_HasIdFields(&idFields)) ||
                FAILED(hr = lookup->get_IsEmpty(&lookupEmpty)))
                return hr;
            const bool facilities = IsTrue(closestFacility);
            // The last argument is true when the lookup holds something, hence the comparison with
            // VARIANT_FALSE.
            RVDirectionPointsClass points(pointsName, facilities, IsTrue(idFields),
                                          lookupEmpty == VARIANT_FALSE);
            RVDirectionLinesClass lines(linesName);

            ComPtr<ISolverContext> context;
            if (FAILED(params->get_Context(context.Put())) || !context)
                return E_UNEXPECTED;
            ComPtr<IField> routeShape;
            ComPtr<IField> stopShape;
            if (FAILED(hr = CopyShapeField(context.Get(), facilities ? u"CFRoutes" : u"Routes",
                                           routeShape)))
                return hr;
            // A closest facility context must have "Incidents". Otherwise "Stops" is tried first
            // and "Depots" second: if "Stops" works, hr keeps the success of the route shape copy
            // above; if not, hr takes the result for "Depots", and the first failure is dropped.
            if (facilities)
                hr = CopyShapeField(context.Get(), u"Incidents", stopShape);
            else if (FAILED(CopyShapeField(context.Get(), u"Stops", stopShape)))
                hr = CopyShapeField(context.Get(), u"Depots", stopShape);
            if (FAILED(hr))
                return hr;

            ComPtr<IFeatureWorkspace> workspace;
            ComPtr<IFeatureDataset> dataset;
            // The workspace is asked for first, so a container that supports both interfaces is
            // treated as a workspace.
            if (SUCCEEDED(container->QueryInterface(IidOf<IFeatureWorkspace>(),
                                                    workspace.PutVoid())) &&
                workspace)
            {
                ComPtr<ISpatialReference> output;
                if (FAILED(hr = params->get_OutputSpatialReference(output.Put())))
                    return hr;
                if (output)
                {
                    ComPtr<ISpatialReference> own;
                    bool same = false;
                    if (FAILED(hr = context->get_SpatialReference(own.Put())) ||
                        FAILED(hr = IsContextReference(output.Get(), own.Get(), &same)))
                        return hr;
                    // A null reference tells the creation calls below that no separate output
                    // reference applies. The same null is passed when the parameters name none.
                    if (same)
                        output.Reset();
                }
                if (FAILED(hr = CreateDirectionsFeatureClass(points, workspace.Get(), output.Get(),
                                                             stopShape.Get())) ||
                    FAILED(hr = CreateDirectionsFeatureClass(lines, workspace.Get(), output.Get(),
                                                             routeShape.Get())))
                    return hr;
            }
            else if (SUCCEEDED(container->QueryInterface(IidOf<IFeatureDataset>(),
                                                         dataset.PutVoid())) &&
                     dataset)
            {
                // This overload takes no spatial reference, so the parameters' output reference is
                // not read for a dataset.
                if (FAILED(hr = CreateDirectionsFeatureClass(points, dataset.Get(),
                                                             stopShape.Get())) ||
                    FAILED(hr = CreateDirectionsFeatureClass(lines, dataset.Get(),
                                                             routeShape.Get())))
                    return hr;
            }
            else
            {
                return E_NOTIMPL;
            }

            // The result is dropped on purpose of the S_FALSE contract above: lines without the
            // index are still handed over. The class must be bound by now, as it is dereferenced
            // here.
            AddDirectionPointIdIndex(*lines.BoundClass());
            // Set only after both classes exist, so an earlier failure leaves the parameters with
            // the classes they had. The points go first; if the lines are then refused, the points
            // stay set.
            if (FAILED(hr = params->putref_DirectionPointsClass(points.BoundClass())) ||
                FAILED(hr = params->putref_DirectionLinesClass(lines.BoundClass())))
                return hr;
            return S_OK;
        });
}
