/*
 * Checks a collection of network attributes and the attribute descriptions it holds. The
 * collection tests pair attributes with evaluators that answer a fixed tag, so the value read back
 * tells which entry answered. A lookup by name gives an index, and that index then goes to
 * GetEvaluator, which shows that names and evaluators stay in step when entries are inserted at
 * the front. Each test builds its own collection, so the tests share no state and can run in any
 * order.
 */
#include "core/CMyUnkWrap.h"
#include "network/CNetworkAttributeColl.h"
#include "network/CNetworkAttributeIm.h"
#include "route/CAttributeEvalBase.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace
{

// An evaluator that answers its own tag as its double value.
class TagEvaluator : public CAttributeEvalBase
{
  public:
    explicit TagEvaluator(double tag) : m_tag(tag) {}
    // The index is ignored: the answer identifies the evaluator, whatever element is asked for.
    double GetDouble(std::uint32_t) override { return m_tag; }

  private:
    double m_tag;
};

CMyUnkPtr<CNetworkAttributeI> Attribute(const char16_t* name, std::uint32_t type = 1)
{
    return MakeMyUnk<CNetworkAttributeIm>(name, kAttributeUsageOther, type);
}

CMyUnkPtr<CAttributeEvalI> Tag(double tag) { return MakeMyUnk<TagEvaluator>(tag); }

// The order of the entries matters, as the tests expect fixed indices. Each tag is the index plus
// one, so the evaluator at 3 answers 4.0.
CMyUnkPtr<CNetworkAttributeColl> Collection()
{
    CMyUnkPtr<CNetworkAttributeColl> coll = MakeMyUnk<CNetworkAttributeColl>();
    coll->Add(Attribute(u"LENGTH"), Tag(1));
    coll->Add(Attribute(u"TIME"), Tag(2));
    coll->Add(Attribute(u"length"), Tag(3));
    coll->Add(Attribute(u"Stra\u00DFe", 3), Tag(4));
    return coll;
}

TEST(NetworkAttribute, DescriptionAnswersWhatItWasMadeWith)
{
    const CMyUnkPtr<CNetworkAttributeI> attribute =
        MakeMyUnk<CNetworkAttributeIm>(u"ONE_WAY", kAttributeUsageOther, kAttributeValueInteger);
    EXPECT_EQ(std::u16string(attribute->GetName()), u"ONE_WAY");
    EXPECT_EQ(attribute->GetUsageKind(), kAttributeUsageOther);
    EXPECT_EQ(attribute->GetValueType(), kAttributeValueInteger);
    // A missing name reads back as an empty string, so callers can build a std::u16string from
    // GetName without checking for null.
    const CMyUnkPtr<CNetworkAttributeI> unnamed =
        MakeMyUnk<CNetworkAttributeIm>(nullptr, kAttributeUsageCost, kAttributeValueDouble);
    EXPECT_EQ(std::u16string(unnamed->GetName()), u"");
}

TEST(NetworkAttributeColl, FindByNameIgnoresCaseAndTakesTheFirstMatch)
{
    const CMyUnkPtr<CNetworkAttributeColl> coll = Collection();
    struct Case
    {
        const char16_t* name;
        bool found;
        std::uint32_t index;
    };
    const Case cases[] = {
        {u"length", true, 0}, // "LENGTH" at 0 hides "length" at 2
        {u"LENGTH", true, 0},   {u"tImE", true, 1},
        {u"STRASSE", true, 3}, // full case folding: sharp s folds to "ss"
        {u"LENGTHS", false, 0}, {u"", false, 0},
    };
    for (const Case& c : cases)
    {
        // Copying char16_t units into chars keeps the trace readable only because the names in the
        // table are ASCII.
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        // 99 is no index of the four entries. It must still be there after a failed lookup, which
        // proves that FindByName leaves the index alone when it finds nothing.
        std::uint32_t index = 99;
        EXPECT_EQ(coll->FindByName(c.name, index), c.found);
        EXPECT_EQ(index, c.found ? c.index : 99u);
    }
}

TEST(NetworkAttributeColl, InsertFirstMovesTheOthersUp)
{
    const CMyUnkPtr<CNetworkAttributeColl> coll = Collection();
    // The entry inserted last ends up at 0, so after both calls ROADGROUP is at 1 and LENGTH has
    // moved from 0 to 2.
    coll->InsertFirst(Attribute(u"ROADGROUP"), Tag(10));
    coll->InsertFirst(Attribute(u"ONE_WAY"), Tag(11));
    ASSERT_EQ(coll->GetCount(), 6u);
    EXPECT_EQ(std::u16string(coll->GetEntry(0).attribute->GetName()), u"ONE_WAY");
    EXPECT_EQ(std::u16string(coll->GetEntry(1).attribute->GetName()), u"ROADGROUP");
    EXPECT_EQ(std::u16string(coll->GetEntry(2).attribute->GetName()), u"LENGTH");
    std::uint32_t index = 0;
    ASSERT_TRUE(coll->FindByName(u"Length", index));
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(coll->GetEvaluator(index).GetDouble(0), 1.0);
}

// A lookup passes over the names that start with another ASCII letter; a first character outside
// ASCII may still fold onto the one looked for (the Kelvin sign onto "k"), and entries inserted
// first keep the names and indices in step.
TEST(NetworkAttributeColl, FindByNameComparesWholeNamesWhereAFirstCharacterIsNotAscii)
{
    const CMyUnkPtr<CNetworkAttributeColl> coll = MakeMyUnk<CNetworkAttributeColl>();
    // ONE_WAY, inserted first below, moves this entry from 0 to 1 and "key" from 1 to 2. Both fold
    // to the same name, so the lookups of either spelling stop at 1.
    coll->Add(Attribute(u"\u212AEY"), Tag(1));
    coll->Add(Attribute(u"key"), Tag(2));
    coll->InsertFirst(Attribute(u"ONE_WAY"), Tag(3));
    std::uint32_t index = 99;
    ASSERT_TRUE(coll->FindByName(u"KEY", index));
    EXPECT_EQ(index, 1u);
    ASSERT_TRUE(coll->FindByName(u"\u212Aey", index));
    EXPECT_EQ(index, 1u);
    ASSERT_TRUE(coll->FindByName(u"one_way", index));
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(coll->GetEvaluator(index).GetDouble(0), 3.0);
    EXPECT_FALSE(coll->FindByName(u"keys", index));
}

TEST(NetworkAttributeColl, EvaluatorAtOrPastTheCountThrowsInsteadOfReadingPastTheEntries)
{
    const CMyUnkPtr<CNetworkAttributeColl> coll = Collection();
    // This entry takes index 4 and has no evaluator, so the count is 5. The loop thus tries an
    // empty entry, the first index past the end and the largest index, and expects the same
    // exception from each.
    coll->Add(Attribute(u"EMPTY"), CMyUnkPtr<CAttributeEvalI>());
    for (const std::uint32_t index : {4u, 5u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(index);
        try
        {
            coll->GetEvaluator(index);
            // ADD_FAILURE does not leave the loop, so the remaining indices are still tried.
            ADD_FAILURE() << "no exception";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), "Not implemented");
        }
    }
    EXPECT_EQ(coll->GetEvaluator(3).GetDouble(0), 4.0);
}

} // namespace
