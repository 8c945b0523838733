// The evaluators that read the element's source feature: SHAPE, the part of its line the element
// covers in travel order, and the values of its fields.

#include "core/CMyUnkWrap.h"
#include "core/CRDataTypeImpl.h"
#include "core/dirgen_data_error.h"
#include "network/CNetworkSourceConvertorI.h"
#include "network/CRecordI.h"
#include "network/CTableI.h"
#include "route/CAttributeEvalTemplates.h"
#include "route/CDirShapeIm.h"
#include "route/CFieldValueAttrEvaluator.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"
#include "route/CShapeAttrEvaluator.h"
#include "support/route/PlanarCalculator.h"

#include <gtest/gtest.h>
#include <map>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace
{
// A source convertor over listed {source id, object id, along} per element.
class ListedConvertor : public CNetworkSourceConvertorI
{
  public:
    // Keyed by the element's index in the path, counted from 0. The last value is 1 when the
    // element runs along its feature's line and 0 when it runs against it.
    std::map<std::uint32_t, std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> sources;

    // Answers false, so the evaluators have to take an element's positions from the path element
    // itself.
    bool GetSourcePositions(std::uint32_t,
                            std::uint32_t&,
                            std::uint32_t&,
                            double&,
                            double&,
                            std::uint32_t&) override
    {
        return false;
    }
    // An unlisted element gives false and leaves the outputs untouched; a test leaves an element
    // out to play one whose source cannot be told.
    bool GetSource(std::uint32_t element,
                   std::uint32_t& sourceId,
                   std::uint32_t& objectId,
                   std::uint32_t& along) override
    {
        const auto it = sources.find(element);
        if (it == sources.end())
            return false;
        std::tie(sourceId, objectId, along) = it->second;
        return true;
    }
};

// Carries a shape and nothing else: the field and object id calls refuse, so an evaluator that
// needed them would not get through these tests.
class ShapeRecord : public CRecordI
{
  public:
    explicit ShapeRecord(CMyUnkPtr<CDirShapeI> shape) : m_shape(std::move(shape)) {}
    std::uint32_t GetFieldCount() override { return 1; }
    bool GetValue(std::uint32_t, CMyUnkPtr<CRDataType>&) override { return false; }
    bool GetObjectId(std::uint32_t&) override { return false; }
    bool GetShape(CMyUnkPtr<CDirShapeI>& shape) override
    {
        shape = m_shape;
        return true;
    }

  private:
    CMyUnkPtr<CDirShapeI> m_shape;
};

// A table whose rows are listed shapes by object id.
class ShapeTable : public CTableI
{
  public:
    // Keyed by object id. An id without an entry stands for a row missing from the feature class.
    std::map<std::uint32_t, CMyUnkPtr<CDirShapeI>> rows;

    std::uint32_t GetFieldCount() override { return 1; }
    bool GetField(std::uint32_t, CMyUnkPtr<CAttFieldI>&) override { return false; }
    bool FindField(const char16_t*, std::uint32_t&) override { return false; }
    std::uint32_t GetRecordCount() override { return static_cast<std::uint32_t>(rows.size()); }
    bool Reserved1() override { return false; }
    bool Reserved2() override { return false; }
    // Makes a new record for each call around the stored shape, so every record of one row refers
    // to the same shape object.
    bool GetRecord(const std::uint32_t& id, CMyUnkPtr<CRecordI>& record) override
    {
        const auto it = rows.find(id);
        if (it == rows.end())
            return false;
        record = MakeMyUnk<ShapeRecord>(it->second);
        return true;
    }
    bool SelectInExtent(std::uint32_t, const SEnvelopeF64&, double, CMyUnkPtr<CRecBrowserI>&) override
    {
        return false;
    }
    bool Select(const char16_t*, CMyUnkPtr<CRecBrowserI>&) override { return false; }
    bool GetValueColumn(std::uint32_t, CMyUnknownIPtr&) override { return false; }
    void Reset() override {}
    std::uint32_t GetClassId() override { return 1; }
    std::uint32_t GetSourceId() override { return 1; }
};

// Builds a shape from lists of points, one list for each part. The counts are set before any
// points are copied, because the points are then written into place by index.
CMyUnkPtr<CDirShapeI> Parts(const std::vector<std::vector<SPointF64>>& parts)
{
    CMyUnkPtr<CDirShapeIm> shape = MakeMyUnk<CDirShapeIm>();
    std::uint32_t total = 0;
    for (const auto& p : parts)
        total += static_cast<std::uint32_t>(p.size());
    shape->EnsureShape();
    shape->SetPointCount(total);
    shape->SetPartCount(static_cast<std::uint32_t>(parts.size()));
    std::uint32_t start = 0;
    for (std::uint32_t k = 0; k < parts.size(); ++k)
    {
        const auto n = static_cast<std::uint32_t>(parts[k].size());
        // A shape of one part gets no count of its own, as its part takes all the points.
        if (parts.size() > 1)
            shape->SetPartPointCount(k, n);
        // The start index counts through the whole shape: with two parts of two points each, the
        // first is written at 0 and the second at 2.
        shape->SetPoints(start, parts[k].data(), n);
        start += n;
    }
    return shape;
}

// Asks for the count first and sizes the buffer by it. The points of all parts come back in one
// list, without the borders between parts.
std::vector<SPointF64> PointsOf(const CMyUnkPtr<CDirShapeI>& shape)
{
    std::uint32_t count = 0;
    shape->QueryPointCount(count);
    std::vector<SPointF64> points(count);
    std::uint32_t copied = 0;
    shape->QueryPoints(0, points.data(), count, copied);
    return points;
}

void ExpectPoints(const CMyUnkPtr<CDirShapeI>& shape, const std::vector<SPointF64>& expected)
{
    // A missing shape ends the check here, before PointsOf would use it; an evaluator may well
    // give none.
    ASSERT_TRUE(shape);
    const std::vector<SPointF64> points = PointsOf(shape);
    // Stops on a different count, since the loop below reads both lists by the same index.
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t k = 0; k < points.size(); ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_NEAR(points[k].x, expected[k].x, 1e-9);
        EXPECT_NEAR(points[k].y, expected[k].y, 1e-9);
    }
}

// Members are initialised in the order declared: the evaluator's source takes the convertor, and
// the evaluator takes the source, so this order has to stay.
struct ShapeFixture
{
    CMyUnkPtr<ListedConvertor> convertor = MakeMyUnk<ListedConvertor>();
    CMyUnkPtr<ShapeTable> table = MakeMyUnk<ShapeTable>();
    CMyUnkPtr<CShapeAttrEvaluator> source =
        MakeMyUnk<CShapeAttrEvaluator>(convertor, MakePlanarCalculator());
    CMyUnkPtr<CAttributeEvalI> eval = MakeMyUnk<CAttributeEvalShp<CShapeAttrEvaluator>>(source);
    CMyUnkPtr<CPathIm> path = MakeMyUnk<CPathIm>();

    // Registers the table for source id 1 only; an element listed under another source has no
    // entry.
    ShapeFixture() { source->AddSource(table, 1, 0); }
    // Positions are percentages of the whole feature's length, and from greater than to means
    // travel against the line. Elements must be added in path order, as the convertor's list
    // refers to them by index.
    void AddElement(double from, double to)
    {
        CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
        element->SetElementType(kElementKindEdge);
        element->SetElementID(path->GetElementCount() + 1);
        element->SetSourcePositions(from, to);
        path->AddElement(element);
    }
    // Returns an empty pointer when the evaluator gives no shape, and lets its exceptions through
    // to the test.
    CMyUnkPtr<CDirShapeI> Shape(std::uint32_t i)
    {
        CMyUnkPtr<CDirShapeI> shape;
        eval->GetShape(i, shape);
        return shape;
    }
};

// The line is 100 long, so percentages equal x. Going from 80 to 30 keeps the inner vertex at 50
// and gives the points 80, 50, 30, already in travel order.
TEST(ShapeEvaluator, ElementAgainstItsSourceRunsInTravelOrder)
{
    ShapeFixture f;
    f.table->rows[7] = Parts({{{0, 0}, {50, 0}, {100, 0}}});
    f.convertor->sources[0] = {1, 7, 0};
    f.AddElement(80.0, 30.0);
    f.eval->SetPath(f.path);
    ExpectPoints(f.Shape(0), {{80, 0}, {50, 0}, {30, 0}});
}

// The path stays empty, so indexes 3 and 4 have no element to give positions. The whole line is
// taken, and only the convertor's last value decides the direction: 0 reverses it, 1 keeps it.
TEST(ShapeEvaluator, ElementsBeyondThePathTakeTheWholeLineInTheirDirection)
{
    ShapeFixture f;
    f.table->rows[7] = Parts({{{0, 0}, {100, 0}}});
    f.convertor->sources[3] = {1, 7, 0};
    f.convertor->sources[4] = {1, 7, 1};
    f.eval->SetPath(f.path);
    ExpectPoints(f.Shape(3), {{100, 0}, {0, 0}});
    ExpectPoints(f.Shape(4), {{0, 0}, {100, 0}});
}

TEST(ShapeEvaluator, TwoPartFeatureIsCutInThePartThatHoldsTheElement)
{
    ShapeFixture f;
    // Part 1 is 40 long (0 to 40 percent), part 2 60 long (40 to 100 percent).
    f.table->rows[7] = Parts({{{0, 0}, {40, 0}}, {{0, 10}, {60, 10}}});
    // Together the parts are 100 long and part 2 begins at 40. So 50 to 70 percent becomes x from
    // 10 to 30 on part 2, and 90 to 60 percent, against the line, becomes x from 50 to 20.
    f.convertor->sources[0] = {1, 7, 1};
    f.convertor->sources[1] = {1, 7, 0};
    f.AddElement(50.0, 70.0);
    f.AddElement(90.0, 60.0);
    f.eval->SetPath(f.path);
    ExpectPoints(f.Shape(0), {{10, 10}, {30, 10}});
    ExpectPoints(f.Shape(1), {{50, 10}, {20, 10}});
}

// Three kinds of gap with three results: source 2 was not registered and gives no shape, object 8
// of the registered source has no row and throws a data error, and element 5 is unknown to the
// convertor and throws another error.
TEST(ShapeEvaluator, NoEntryForTheSourceGivesNoShapeAndAMissingRowIsADataError)
{
    ShapeFixture f;
    f.convertor->sources[0] = {2, 7, 1};
    f.convertor->sources[1] = {1, 8, 1};
    f.AddElement(0.0, 100.0);
    f.AddElement(0.0, 100.0);
    f.eval->SetPath(f.path);
    EXPECT_FALSE(f.Shape(0));
    EXPECT_THROW(f.Shape(1), dirgen_data_error);
    try
    {
        // Caught by hand because the message is checked as well, which EXPECT_THROW cannot do; the
        // line after it fails the test if nothing was thrown.
        f.Shape(5);
        ADD_FAILURE() << "no throw";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Not implemented") << "the convertor cannot tell the source";
    }
}
// A record whose field values a test lists.
class ValueRecord : public CRecordI
{
  public:
    explicit ValueRecord(std::vector<CMyUnkPtr<CRDataType>> values) : m_values(std::move(values))
    {
    }
    std::uint32_t GetFieldCount() override { return static_cast<std::uint32_t>(m_values.size()); }
    bool GetValue(std::uint32_t index, CMyUnkPtr<CRDataType>& value) override
    {
        // An index past the listed values is refused, which is how a test plays an unreadable
        // field.
        if (index >= m_values.size())
            return false;
        value = m_values[index];
        return true;
    }
    bool GetObjectId(std::uint32_t&) override { return false; }
    bool GetShape(CMyUnkPtr<CDirShapeI>&) override { return false; }

  private:
    std::vector<CMyUnkPtr<CRDataType>> m_values;
};

// A table whose rows are listed field values by object id.
class ValueTable : public ShapeTable
{
  public:
    // Each row lists its values in field order, so a field index given to AddSource picks the same
    // place in the list.
    std::map<std::uint32_t, std::vector<CMyUnkPtr<CRDataType>>> values;

    // Answers from the field values in place of the shapes; the other table calls are inherited.
    bool GetRecord(const std::uint32_t& id, CMyUnkPtr<CRecordI>& record) override
    {
        const auto it = values.find(id);
        if (it == values.end())
            return false;
        record = MakeMyUnk<ValueRecord>(it->second);
        return true;
    }
};

class ListedValueMap : public CDirValueMapI
{
  public:
    std::map<std::u16string, std::u16string> values;
    // Returns 1 when the key has a mapping and 0 when it has none; on 0 the value is left
    // untouched.
    std::uint32_t Lookup(const char16_t* key, const char16_t*& value) override
    {
        // A null key is looked up as an empty text, since a string cannot be built from a null
        // pointer.
        const auto it = values.find(key != nullptr ? key : u"");
        if (it == values.end())
            return 0;
        // Points into the stored string, so it stays valid only while this entry of the map is not
        // changed or removed.
        value = it->second.c_str();
        return 1;
    }
};

// The three makers below wrap a plain value in its typed holder and return it by the common base,
// so one row can mix the types.
CMyUnkPtr<CRDataType> Int(std::int32_t v)
{
    CMyUnkPtr<CINT32TypeImpl> made = MakeMyUnk<CINT32TypeImpl>();
    made->SetValue(v);
    return CMyUnkPtr<CRDataType>(made);
}
CMyUnkPtr<CRDataType> Float(double v)
{
    CMyUnkPtr<CFLOAT64TypeImpl> made = MakeMyUnk<CFLOAT64TypeImpl>();
    made->SetValue(v);
    return CMyUnkPtr<CRDataType>(made);
}
CMyUnkPtr<CRDataType> Text(const char16_t* v)
{
    CMyUnkPtr<CStringTypeImpl> made = MakeMyUnk<CStringTypeImpl>();
    made->SetValue(v);
    return CMyUnkPtr<CRDataType>(made);
}

struct FieldFixture
{
    CMyUnkPtr<ListedConvertor> convertor = MakeMyUnk<ListedConvertor>();
    CMyUnkPtr<ValueTable> table = MakeMyUnk<ValueTable>();
    CMyUnkPtr<ListedValueMap> map = MakeMyUnk<ListedValueMap>();
    // The default text is "none" and the default number -7, values no row contains, so a result
    // tells whether it came from the table.
    CMyUnkPtr<CFieldValueAttrEvaluator> source =
        MakeMyUnk<CFieldValueAttrEvaluator>(convertor, u"none", -7, map);

    FieldFixture()
    {
        // Fields: 0 text along, 1 text against, 2 integer, 3 double.
        source->AddSource(table, 1, 0, 1);
        // Elements 0 and 1 share this row and differ only in direction, so they read different
        // fields of it. Element 2 names source 9, which is not registered, and falls back to the
        // defaults.
        table->values[5] = {Text(u"N"), Text(u"S"), Int(42), Float(2.5)};
        convertor->sources[0] = {1, 5, 1};
        convertor->sources[1] = {1, 5, 0};
        convertor->sources[2] = {9, 5, 1};
        map->values[u"N"] = u"North";
        // Present only to show that the default does not pass through the map: if it did, element
        // 2 would read "mapped default".
        map->values[u"none"] = u"mapped default";
    }
};

TEST(FieldValueEvaluator, TextByDirectionMappedAndTheDefaultUnmapped)
{
    FieldFixture f;
    // Element 0 runs along and reads field 0, "N", which the map turns into "North". Element 1
    // runs against and reads field 1, "S", which has no mapping and comes back as stored.
    CMyUnkPtr<CAttributeEvalI> eval =
        MakeMyUnk<CAttributeEvalStr<CFieldValueAttrEvaluator>>(f.source);
    EXPECT_EQ(std::u16string(eval->GetString(0)), u"North") << "along, mapped";
    EXPECT_EQ(std::u16string(eval->GetString(1)), u"S") << "against, no mapping for it";
    EXPECT_EQ(std::u16string(eval->GetString(2)), u"none") << "no source entry: default, unmapped";
}

TEST(FieldValueEvaluator, IntegersAndADoubleFieldReadAsText)
{
    FieldFixture f;
    CMyUnkPtr<CFieldValueAttrEvaluator> intSource =
        MakeMyUnk<CFieldValueAttrEvaluator>(f.convertor, u"", -7, CMyUnkPtr<CDirValueMapI>());
    // The integer field is bound to the along direction and the text field 0 to the other, so
    // element 1, which runs against, makes the integer evaluator meet a text.
    intSource->AddSource(f.table, 1, 2, 0);
    EXPECT_EQ(intSource->GetInt(0), 42);
    EXPECT_EQ(intSource->GetInt(2), -7);
    std::uint32_t status = 0;
    EXPECT_EQ(intSource->GetIntWithStatus(2, status), -7);
    // The status becomes 1 when the default was used; this is the only way to tell it from a
    // stored -7.
    EXPECT_EQ(status, 1u);
    EXPECT_THROW(intSource->GetInt(1), std::runtime_error) << "a text is no integer";

    // A text attribute bound to a double field gives the number, not "Generic exception".
    CMyUnkPtr<CFieldValueAttrEvaluator> doubleText =
        MakeMyUnk<CFieldValueAttrEvaluator>(f.convertor, u"", 0, CMyUnkPtr<CDirValueMapI>());
    // The same field for both directions, so the element's direction has no influence.
    doubleText->AddSource(f.table, 1, 3, 3);
    const std::u16string text = doubleText->GetString(0);
    // Only the beginning is compared, which leaves open how many digits follow.
    EXPECT_EQ(text.substr(0, 3), u"2.5");
}

TEST(FieldValueEvaluator, UnreadableRowOrFieldValue)
{
    FieldFixture f;
    // Object 6 has no row although its source is registered. That is an error, unlike an
    // unregistered source, which gives the default.
    f.convertor->sources[3] = {1, 6, 1};
    EXPECT_THROW(f.source->GetString(3), std::runtime_error);
    CMyUnkPtr<CFieldValueAttrEvaluator> wrongField =
        MakeMyUnk<CFieldValueAttrEvaluator>(f.convertor, u"", 0, CMyUnkPtr<CDirValueMapI>());
    // The row has four values, so field 9 is refused by the record and surfaces as a data error
    // when element 0 is read, not when the source is added.
    wrongField->AddSource(f.table, 1, 9, 9);
    EXPECT_THROW(wrongField->GetString(0), dirgen_data_error);
}
} // namespace
