/*
 * Checks the evaluator templates that put a cache and type conversions between a caller and a
 * value source. A counting source stands behind each evaluator, and the tests compare its counters
 * with the number of reads to tell a cached answer from a computed one. Many tests bind a path
 * first, read or store values by element index, then change the source's values to see whether the
 * evaluator asks again. Accessors that a template does not support must throw a fixed message.
 */
#include "core/CMyUnkWrap.h"
#include "route/CAttributeEvalTemplates.h"
#include "route/CDirShapeIm.h"
#include "support/route/PathBuilder.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// A value source that answers a listed value per element and counts what it computed.
class ListedSource
{
  public:
    std::vector<double> values;
    std::vector<const char16_t*> texts;
    // Counts integer, double, text and shape requests. GetDoubleArray does not add to it.
    std::uint32_t computed = 0;
    std::uint32_t boundCount = 0;
    std::uint32_t clears = 0;
    // Makes one computation fail and resets itself, so the next attempt succeeds.
    bool failNext = false;
    CMyVector<double> list;

    double Next(std::uint32_t i)
    {
        // Counted before the throw, so a failed attempt shows up in the total too.
        ++computed;
        if (failNext)
        {
            failNext = false;
            throw std::runtime_error("User erro.");
        }
        // Elements past the listed values answer 100 plus their index, so element 10 gives 110 and
        // each stays recognisable.
        return i < values.size() ? values[i] : 100.0 + i;
    }
    std::int32_t GetInt(std::uint32_t i) { return static_cast<std::int32_t>(Next(i)); }
    double GetDouble(std::uint32_t i) { return Next(i); }
    const char16_t* GetString(std::uint32_t i)
    {
        ++computed;
        return i < texts.size() ? texts[i] : u"other";
    }
    void GetShape(std::uint32_t i, CMyUnkPtr<CDirShapeI>& shape)
    {
        ++computed;
        const SPointF64 points[] = {{0, 0}, {static_cast<double>(i) + 1, 0}};
        CreateDirShape(points, nullptr, 2, shape);
    }
    const CMyVector<double>* GetDoubleArray(std::uint32_t) { return &list; }
    void SetPath(const CMyUnkPtr<CPathI>& path) { boundCount = path ? path->GetElementCount() : 0; }
    void Clear()
    {
        ++clears;
        boundCount = 0;
    }
    // Being pure, this keeps ListedSource abstract, so the object that MakeMyUnk creates has to be
    // of a derived class that supplies it.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~ListedSource() = default;
};

template <template <class> class Eval> struct Evaluator
{
    // The source is declared first because members are initialised in order and eval's initialiser
    // uses it. Keeping it here also lets a test change its values and read its counters behind the
    // evaluator.
    CMyUnkPtr<ListedSource> source = MakeMyUnk<ListedSource>();
    CMyUnkPtr<CAttributeEvalI> eval = MakeMyUnk<Eval<ListedSource>>(source);
};

CMyUnkPtr<CPathI> PathOf(std::uint32_t count)
{
    std::vector<SNetworkElement> records(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        records[i].kind = kElementKindEdge;
        records[i].elementId = 10 + i;
    }
    return rovadel::test::PathOfRecords(records);
}

// The message is compared as well as the type, so the source's own runtime_error would not pass
// for a refusal. Other exception types are not caught here and fail the test.
void ExpectNotImplemented(const std::function<void()>& call)
{
    try
    {
        call();
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Not implemented");
    }
}

TEST(AttributeEvalInt, AnswersIntegerDoubleAndText)
{
    Evaluator<CAttributeEvalInt> e;
    e.source->values = {-1.0, 7.0};
    EXPECT_EQ(std::u16string(e.eval->GetString(0)), u"-1");
    EXPECT_EQ(e.eval->GetInt(1), 7);
    EXPECT_EQ(e.eval->GetDouble(1), 7.0);
    EXPECT_EQ(std::u16string(e.eval->GetString(1)), u"7");
    // Four reads cost two computations: element 1 is computed once as an integer, and its double
    // and text come from that cached value.
    EXPECT_EQ(e.source->computed, 2u);
    std::uint32_t status = 0;
    // The status variant answers 0 with status 1 although 7 is already cached for this element.
    EXPECT_EQ(e.eval->GetIntWithStatus(1, status), 0);
    EXPECT_EQ(status, 1u);
}

TEST(AttributeEvalInt, SetDoubleAndTheOtherKindsThrowNotImplemented)
{
    Evaluator<CAttributeEvalInt> e;
    CMyUnkPtr<CDirShapeI> shape;
    ExpectNotImplemented([&] { e.eval->SetDouble(0, 1.0); });
    ExpectNotImplemented([&] { e.eval->SetString(0, u"1"); });
    ExpectNotImplemented([&] { e.eval->GetShape(0, shape); });
    ExpectNotImplemented([&] { e.eval->GetDoubleArray(0); });
    ExpectNotImplemented([&] { e.eval->GetStringArray(0); });
    ExpectNotImplemented([&] { e.eval->GetReservedValue(0); });
    EXPECT_EQ(e.source->computed, 0u);
}

TEST(AttributeEvalFloat, IntegerRoundsHalfAwayFromZero)
{
    Evaluator<CAttributeEvalFloat> e;
    e.source->values = {2.5, -2.5, 2.4999, -0.5, 0.0, 1e12, -1e12};
    // Halves go away from zero, so 2.5 gives 3 and -0.5 gives -1, and values out of range stop at
    // the limits of the integer type. The minimum is written as a difference because 2147483648
    // does not fit an int.
    const std::int32_t expected[] = {3, -3, 2, -1, 0, 2147483647, -2147483647 - 1};
    for (std::uint32_t i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(e.source->values[i]);
        EXPECT_EQ(e.eval->GetInt(i), expected[i]);
    }
    ExpectNotImplemented([&] { e.eval->GetString(0); });
}

TEST(AttributeEvalFloat, StoredDoubleIsAnsweredWithoutTheSource)
{
    Evaluator<CAttributeEvalFloat> e;
    e.eval->SetPath(PathOf(4));
    // The stored value fills the cache, so the integer read is rounded from it as well: 12.5 gives
    // 13.
    e.eval->SetDouble(2, 12.5);
    EXPECT_EQ(e.eval->GetDouble(2), 12.5);
    EXPECT_EQ(e.eval->GetInt(2), 13);
    EXPECT_EQ(e.source->computed, 0u);
}

TEST(AttributeEvalFloat, ClearComputesAgainAndResetsTheSource)
{
    Evaluator<CAttributeEvalFloat> e;
    e.eval->SetPath(PathOf(4));
    EXPECT_EQ(e.source->boundCount, 4u);
    e.source->values = {1.5};
    EXPECT_EQ(e.eval->GetDouble(0), 1.5);
    EXPECT_EQ(e.eval->GetDouble(0), 1.5);
    EXPECT_EQ(e.source->computed, 1u);

    e.eval->Clear();
    EXPECT_EQ(e.source->clears, 1u);
    EXPECT_EQ(e.source->boundCount, 0u);
    // The new value becomes visible only because Clear dropped the cached 1.5. The read also works
    // without binding a path again.
    e.source->values = {4.0};
    EXPECT_EQ(e.eval->GetDouble(0), 4.0);
    EXPECT_EQ(e.source->computed, 2u);
}

TEST(AttributeEvalFloat, ElementBeyondThePathGrowsTheCacheAndKeepsTheOthers)
{
    Evaluator<CAttributeEvalFloat> e;
    e.eval->SetPath(PathOf(4));
    for (std::uint32_t i = 0; i < 4; ++i)
        e.eval->GetDouble(i);
    // Element 10 lies outside the path of four, yet it is computed and cached, which makes five
    // computations in all.
    EXPECT_EQ(e.eval->GetDouble(10), 110.0);
    EXPECT_EQ(e.source->computed, 5u);
    // The source now answers differently, so a cache lost while growing would show as -9.
    e.source->values = {-9, -9, -9, -9};
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(e.eval->GetDouble(i), 100.0 + i) << i; // cached, not the new values
    EXPECT_EQ(e.source->computed, 5u);
}

TEST(AttributeEvalFloat, FailedComputationCachesNothing)
{
    Evaluator<CAttributeEvalFloat> e;
    e.eval->SetPath(PathOf(2));
    e.source->failNext = true;
    EXPECT_THROW(e.eval->GetDouble(1), std::runtime_error);
    EXPECT_EQ(e.eval->GetDouble(1), 101.0);
    // The failed attempt and the successful one both count. Had the failure left an entry behind,
    // the second read would not have reached the source.
    EXPECT_EQ(e.source->computed, 2u);
}

TEST(AttributeEvalStr, CachesTextsAndAnswersEmptyForNone)
{
    Evaluator<CAttributeEvalStr> e;
    e.eval->SetPath(PathOf(3));
    e.source->texts = {u"Main Street", nullptr, u""};
    EXPECT_EQ(std::u16string(e.eval->GetString(0)), u"Main Street");
    EXPECT_EQ(std::u16string(e.eval->GetString(1)), u"");
    EXPECT_EQ(std::u16string(e.eval->GetString(2)), u"");
    EXPECT_EQ(std::u16string(e.eval->GetString(0)), u"Main Street");
    // Three elements cost three computations. The null text of element 1 becomes an empty string,
    // and the repeated read of element 0 comes from the cache.
    EXPECT_EQ(e.source->computed, 3u);
    e.eval->SetString(1, u"Side Road");
    EXPECT_EQ(std::u16string(e.eval->GetString(1)), u"Side Road");
    EXPECT_EQ(e.source->computed, 3u);
    ExpectNotImplemented([&] { e.eval->GetInt(0); });
    ExpectNotImplemented([&] { e.eval->SetDouble(0, 1.0); });
}

TEST(AttributeEvalShp, AnswersTheCachedShape)
{
    Evaluator<CAttributeEvalShp> e;
    e.eval->SetPath(PathOf(2));
    CMyUnkPtr<CDirShapeI> first;
    CMyUnkPtr<CDirShapeI> second;
    e.eval->GetShape(1, first);
    e.eval->GetShape(1, second);
    ASSERT_TRUE(first);
    // The source builds a new shape on each call, so equal pointers prove that the second answer
    // came from the cache.
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(e.source->computed, 1u);
    ExpectNotImplemented([&] { e.eval->GetDouble(0); });
}

TEST(AttributeEvalFloatArray, AnswersTheSourcesListAndKeepsNothing)
{
    Evaluator<CAttributeEvalFloatArray> e;
    e.source->list.Add(0.25);
    e.eval->SetPath(PathOf(2));
    EXPECT_EQ(e.source->boundCount, 0u); // the list templates do not bind their source
    // The addresses are compared: the evaluator hands on the source's own list, not a copy.
    EXPECT_EQ(e.eval->GetDoubleArray(1), &e.source->list);
    e.eval->Clear();
    EXPECT_EQ(e.source->clears, 1u);
    ExpectNotImplemented([&] { e.eval->GetStringArray(0); });
}

} // namespace
