/*
 * Gives solver tests a fixture that turns a drawn map into a solved route they can check as text.
 * A test draws streets on the network builder, opens a context over the built network, adds input
 * rows at points named by the map's letters, and solves. Results are read back as field values by
 * object id or as a route written in the same letters. Drawing has to come before opening, since
 * the network is built at that moment, and the other helpers work on the context and solver that
 * opening leaves in the fixture.
 */
#pragma once

// Shared helpers of the solver tests: a network drawn as a map, a solver context over it, and
// input rows placed by the map's letters.

#include "host/geodatabase/GeoPackage.h"
#include "host/geodatabase/MemoryWorkspace.h"
#include "host/geodatabase/Tables.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/network/NetworkQuery.h"
#include "host/network/NetworkStore.h"
#include "host/solver/CancelTracker.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "host/solver/SolverFactory.h"
#include "host/solver/TraversalResult.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "support/network/NetworkBuilder.h"
#include "support/platform/BstrText.h"
#include "support/solver/TraversalDump.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rovadel::host::solvertest
{
using rovadel::test::TakeText;

using Text = com::BstrOwner;
using Variant = com::VariantOwner;

// A field value to set: an integer, a double or a text.
struct FieldSet
{
    std::u16string name;
    // Owned by this object: a constructor fills it and the destructor clears it, which frees a
    // text.
    VARIANT value;
    // The type of the argument decides the variant type: 2 is stored as VT_I4, 2.0 as VT_R8 and
    // u"2" as VT_BSTR. Pass the type the field expects.
    FieldSet(std::u16string n, std::int32_t i) : name(std::move(n))
    {
        VariantInit(&value);
        value.vt = VT_I4;
        value.lVal = i;
    }
    FieldSet(std::u16string n, double d) : name(std::move(n))
    {
        VariantInit(&value);
        value.vt = VT_R8;
        value.dblVal = d;
    }
    FieldSet(std::u16string n, const char16_t* text) : name(std::move(n))
    {
        VariantInit(&value);
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(text);
    }
    // Gives the copy a string of its own; a plain member copy would have both destructors free the
    // same one. Copies are common, as a braced list of values is copied into its vector.
    // VariantInit has to come first because VariantCopy clears its target before writing.
    FieldSet(const FieldSet& other) : name(other.name)
    {
        VariantInit(&value);
        VariantCopy(&value, &other.value);
    }
    ~FieldSet() { VariantClear(&value); }
};

// The opening helpers use ASSERT, which ends only the helper. A test that must not go on after a
// failed opening has to check for the fatal failure itself.
class SolverFixture : public ::testing::Test
{
  protected:
    // Builds the network and a context of the given kind over it.
    void Open(bool closestFacility = false)
    {
        m_dataset = m_net.Build();
        ASSERT_TRUE(m_dataset);
        // Ties the map's letters to the element ids of the built network, so it can only be made
        // once the dataset exists.
        m_lookup.emplace(m_dataset.Get(), m_net);
        HRESULT hr = closestFacility
                         ? CreateClosestFacilitySolverContext(m_dataset.Get(), m_context.Put())
                         : CreateRouteSolverContext(m_dataset.Get(), m_context.Put());
        ASSERT_EQ(S_OK, hr);
        ComPtr<IUnknown> solver;
        ASSERT_EQ(S_OK, m_context->get_Solver(solver.Put()));
        m_solver = solver.As<ISolver>();
        ASSERT_TRUE(m_solver);
    }

    // As Open (a route solver), over a network written from a description (the builder's,
    // adjusted by the test).
    void OpenDescription(const host::NetworkDescription& description)
    {
        // Numbers the files over the whole process, from 1 up, so that each call writes to a
        // /vsimem path of its own.
        static std::atomic<int> counter{0};
        const std::string path =
            "/vsimem/rovadel_solver_description_" + std::to_string(++counter) + ".gpkg";
        ComPtr<IWorkspace> workspace;
        ASSERT_EQ(S_OK, CreateGeoPackageWorkspace(path, workspace.Put()));
        ASSERT_EQ(S_OK, WriteNetworkDataset(workspace.Get(), description));
        ASSERT_EQ(S_OK, OpenNetworkDataset(workspace.Get(), m_dataset.Put()));
        // Letters are still resolved through m_net, so the description has to stem from the same
        // drawing for EdgeOf and Route to make sense.
        m_lookup.emplace(m_dataset.Get(), m_net);
        ASSERT_EQ(S_OK, CreateRouteSolverContext(m_dataset.Get(), m_context.Put()));
        ComPtr<IUnknown> solver;
        ASSERT_EQ(S_OK, m_context->get_Solver(solver.Put()));
        m_solver = solver.As<ISolver>();
        ASSERT_TRUE(m_solver);
    }

    // Draws a----b----c----d along one street ("Main"), 100 m between letters, and b-e, a side
    // street ("Side"); Open() comes next.
    void DrawMainStreetWithSideStreet()
    {
        // Neighbouring letters are five columns apart, at a scale of 20.0 that makes the 100 m.
        m_net.Map(R"(
            a----b----c----d
                 |
                 e
        )",
                  20.0);
        m_net.Way("abcd", test::Tags().Name(u"Main"));
        m_net.Way("be", test::Tags().Name(u"Side"));
    }

    // Replaces the solver's restriction attributes by these names.
    void UseRestrictions(const std::vector<std::u16string>& names)
    {
        // Needs an opened solver. The present names are removed first, so an empty list leaves the
        // solver with no restrictions at all.
        auto restrictions = m_solver.As<ISolverRestrictions>();
        ASSERT_TRUE(restrictions);
        ASSERT_EQ(S_OK, restrictions->RemoveAllRestrictionAttributeNames());
        for (const std::u16string& name : names)
            ASSERT_EQ(S_OK, restrictions->AddRestrictionAttributeName(Text(name)));
    }

    // The error description the last failed call left.
    static std::u16string LastError()
    {
        // GetErrorInfo hands over the thread's error object and clears it, so a second call
        // answers an empty text. Call this right after the failure, before another COM call can
        // replace the error.
        ComPtr<IErrorInfo> info;
        if (GetErrorInfo(0, info.Put()) != S_OK || !info)
            return {};
        BSTR text = nullptr;
        info->GetDescription(&text);
        return TakeText(text);
    }

    ComPtr<IFeatureClass> Class(const char16_t* name)
    {
        ComPtr<IUnknown> c;
        EXPECT_EQ(S_OK, m_context->get_ClassByName(Text(name), c.Put()));
        // Answers an empty pointer when the context has no such class, with the failure already
        // recorded.
        return c ? c.As<IFeatureClass>() : ComPtr<IFeatureClass>();
    }

    // The point at a fraction from a to b, moved `right` metres to the right of travel a->b.
    std::pair<double, double> Between(char a, char b, double fraction, double right = 1.0) const
    {
        // With a at (0, 0) and b at (100, 0), a fraction of 0.25 gives (25, -1). Seen from the
        // other end, b to a at 0.75, it gives (25, 1): the order of the letters chooses the side
        // of the street. A negative `right` moves the point to the left, and 0 leaves it on the
        // line.
        const auto [ax, ay] = m_net.Point(a);
        const auto [bx, by] = m_net.Point(b);
        const double dx = bx - ax;
        const double dy = by - ay;
        const double length = std::hypot(dx, dy);
        return {ax + fraction * dx + right * dy / length, ay + fraction * dy - right * dx / length};
    }

    // Adds a row to an input class at a point; answers its object id.
    std::int32_t Add(const char16_t* className,
                     std::pair<double, double> at,
                     const std::vector<FieldSet>& values = {})
    {
        auto cls = Class(className);
        ComPtr<IFeature> feature;
        EXPECT_EQ(S_OK, cls->CreateFeature(feature.Put()));
        for (const FieldSet& f : values)
        {
            std::int32_t index = -1;
            cls->FindField(Text(f.name), &index);
            // The name is narrowed character by character for the message, which suits plain ASCII
            // field names.
            EXPECT_GE(index, 0) << "no field " << std::string(f.name.begin(), f.name.end());
            EXPECT_EQ(S_OK, feature->put_Value(index, f.value));
        }
        auto point = NewPoint(at.first, at.second);
        EXPECT_EQ(S_OK, feature->putref_Shape(point.Get()));
        EXPECT_EQ(S_OK, feature->Store());
        std::int32_t oid = 0;
        feature->get_OID(&oid);
        return oid;
    }

    // Hands the result on unchecked, so a test can expect a failure as well as S_OK.
    HRESULT Solve(ICancelTracker* tracker = nullptr) { return m_solver->Solve(tracker); }

    // Rows of a table of its own (object-id field "OID") whose field of that name and type holds
    // the values.
    static std::vector<ComPtr<IUnknown>>
    OwnTableRows(const char16_t* field, std::int32_t type, const std::vector<FieldSet>& values)
    {
        // The rows belong to a memory workspace apart from the context. The local references to it
        // and to the table end with this method, and the caller holds only the rows.
        ComPtr<IWorkspace> workspace;
        EXPECT_EQ(S_OK, CreateMemoryWorkspace(workspace.Put()));
        ComPtr<IFieldsEdit> fields;
        EXPECT_EQ(S_OK, CreateFieldsObject(fields.Put()));
        const std::pair<const char16_t*, std::int32_t> columns[] = {{u"OID", kFieldObjectId},
                                                                   {field, type}};
        for (const auto& [name, fieldType] : columns)
        {
            ComPtr<IFieldEdit> edit;
            EXPECT_EQ(S_OK, CreateFieldObject(edit.Put()));
            edit->put_Name(Text(name));
            edit->put_Type(fieldType);
            // Text columns get a length of 10, so keep the values within that.
            if (fieldType == kFieldString)
                edit->put_Length(10);
            EXPECT_EQ(S_OK, fields->AddField(edit.As<IField>().Get()));
        }
        ComPtr<ITable> table;
        EXPECT_EQ(S_OK, workspace.As<IFeatureWorkspace>()->CreateTable(
                            Text(u"Selection"), fields.As<IFields>().Get(), nullptr, nullptr,
                            nullptr, table.Put()));
        std::vector<ComPtr<IUnknown>> rows;
        for (const FieldSet& value : values)
        {
            ComPtr<IRow> row;
            EXPECT_EQ(S_OK, table->CreateRow(row.Put()));
            std::int32_t index = -1;
            // Looks the column up by the name inside the value, so each value has to carry the
            // same name as `field`.
            EXPECT_EQ(S_OK, table->FindField(Text(value.name), &index));
            EXPECT_EQ(S_OK, row->put_Value(index, value.value));
            EXPECT_EQ(S_OK, row->Store());
            rows.push_back(row.As<IUnknown>());
        }
        return rows;
    }

    ComPtr<IUnknown> Result()
    {
        ComPtr<IUnknown> r;
        EXPECT_EQ(S_OK, m_context->get_Result(r.Put()));
        return r;
    }

    // A value of a row of a class.
    double Number(const char16_t* className, std::int32_t oid, const char16_t* field)
    {
        auto cls = Class(className);
        std::int32_t index = -1;
        cls->FindField(Text(field), &index);
        EXPECT_GE(index, 0);
        ComPtr<IFeature> feature;
        EXPECT_EQ(S_OK, cls->GetFeature(oid, feature.Put()));
        Variant v;
        if (feature)
            feature->get_Value(index, v.Get());
        // Widens the numeric types and dates to double. A null, a text or a missing row comes out
        // as NaN, which equals nothing, itself included: an EXPECT_EQ on it fails, and a test for
        // null has to use std::isnan.
        switch (v->vt)
        {
        case VT_I2:
            return v->iVal;
        case VT_I4:
            return v->lVal;
        case VT_R8:
            return v->dblVal;
        case VT_DATE:
            return v->date;
        default:
            return std::nan("");
        }
    }
    std::u16string String(const char16_t* className, std::int32_t oid, const char16_t* field)
    {
        auto cls = Class(className);
        std::int32_t index = -1;
        cls->FindField(Text(field), &index);
        ComPtr<IFeature> feature;
        cls->GetFeature(oid, feature.Put());
        Variant v;
        if (feature)
            feature->get_Value(index, v.Get());
        // Whatever is not a text reads as "<null>", a number or a missing row included.
        // SysStringLen gives the length, so a text with a zero character inside is kept whole.
        return v->vt == VT_BSTR ? std::u16string(v->bstrVal, SysStringLen(v->bstrVal)) : u"<null>";
    }

    // The route of that object id, formatted with map letters.
    std::string Route(std::int32_t routeId, const std::vector<std::u16string>& attributes = {})
    {
        // Turns the lookup round, from element id to letter, by trying each lowercase letter. The
        // lookup throws for a letter the map lacks, which is expected here and skipped.
        std::map<std::int32_t, char> names;
        for (char c = 'a'; c <= 'z'; ++c)
        {
            try
            {
                const std::int32_t eid = m_lookup->Junction(c);
                if (eid > 0)
                    names[eid] = c;
            }
            catch (const std::exception&)
            {
                // the map has no such letter
            }
        }
        auto result = Result();
        return test::FormatTraversedRoute(
            test::ReadTraversedRoute(result.Get(), routeId), attributes,
            [&](std::int32_t eid)
            {
                const auto n = names.find(eid);
                // A junction without a letter is passed on as an empty name.
                return n == names.end() ? std::string() : std::string(1, n->second);
            });
    }

    std::int32_t EdgeOf(char a, char b) const { return m_lookup->Edge(a, b); }

    // Has to be drawn before Open(), which builds the network from it.
    test::NetworkBuilder m_net;
    ComPtr<INetworkDataset> m_dataset;
    // Empty until the fixture is opened; Route and EdgeOf reach through it without a check.
    std::optional<test::NetworkLookup> m_lookup;
    ComPtr<ISolverContext> m_context;
    ComPtr<ISolver> m_solver;
};
} // namespace rovadel::host::solvertest
