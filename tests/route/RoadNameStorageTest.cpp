// Road names as a source row gives them: the name fields of a source, reading a row field by
// field, the composed full and base names, the text pool and the pool of road-name objects.

#include "NamesNetwork.h"
#include "core/CMyUnkWrap.h"
#include "names/CNameGen.h"
#include "names/CNamesCache.h"
#include "names/CSimpleNamesListReader.h"
#include "route/CRoadNameI.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using names_test::NamesNetwork;
using rovadel::test::NameParts;
using rovadel::test::Tags;

// Turns a null pointer into a visible text. A string cannot be built from null, and this way a
// null result also fails a comparison with the empty text.
std::u16string Text(const char16_t* text) { return text != nullptr ? text : u"<null>"; }

// Converts for comparison with plain literals and for readable failure messages. ASCII passes
// through and any other unit becomes '?', which is enough for the field names used here.
std::string Utf8(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// One way per name on a line of junctions a, b, c, ...; way k is object id k + 1.
class RoadNameStorage : public testing::Test
{
  protected:
    // Builds the ways, then the chain of generator, text pool and reader that the tests read names
    // through.
    void Open(const std::vector<Tags>& ways)
    {
        std::string map;
        // One junction more than there are ways: a single way gives "a--b", two give "a--b--c".
        for (std::size_t k = 0; k <= ways.size(); ++k)
            map += std::string(k == 0 ? "" : "--") + static_cast<char>('a' + k);
        m_net.builder.Map(map, 10.0).NameSets(2).Shields(2);
        m_net.builder.ShieldDescription(u"I", u"Interstate").ShieldDescription(u"US", u"US Route");
        for (std::size_t k = 0; k < ways.size(); ++k)
            m_net.builder.Way(std::string{static_cast<char>('a' + k), static_cast<char>('b' + k)},
                              ways[k]);
        ASSERT_TRUE(m_net.Open());
        m_generator = MakeMyUnk<CNameGen>();
        // Must come before the reader's Init, which asks the generator for the field names and
        // binds them to the table.
        m_generator->Init(m_net.SourceSetup(1));
        m_texts = MakeMyUnk<CNamesCache>();
        m_reader = MakeMyUnk<CSimpleNamesListReader>();
        m_reader->Init(m_net.SourceTable(u"Streets", 1), m_generator, m_texts);
    }

    // The road name of field f of way k (object id k + 1); empty when there is none.
    CMyUnkPtr<CRoadNameI> Read(std::uint32_t k, std::int32_t f)
    {
        CMyUnkPtr<CRoadNameI> name;
        // EXPECT is used because the ASSERT macros cannot return from a function that has a
        // result.
        EXPECT_TRUE(m_reader->Fetch(k + 1));
        // When the field gives no name the pointer is emptied, so callers can test the result
        // itself.
        if (!m_reader->Read(f, name))
            name.Release();
        // Callers use the returned name after this call, so its texts must not depend on the row
        // that was fetched.
        m_reader->Release();
        return name;
    }

    NamesNetwork m_net;
    CMyUnkPtr<CNameGen> m_generator;
    CMyUnkPtr<CNamesCache> m_texts;
    CMyUnkPtr<CSimpleNamesListReader> m_reader;
};

// Field numbers in the order the generator lists them for a source with shields and two name sets;
// the first test below checks that order.
constexpr std::int32_t kShieldField = 0;
constexpr std::int32_t kNameField = 1;
constexpr std::int32_t kName1Field = 2;

TEST_F(RoadNameStorage, NameFieldsOfASourceWithShieldsAndTwoNameSets)
{
    // One way without any tags is enough, since this test looks at the field setup and reads no
    // row.
    Open({Tags()});
    ASSERT_EQ(m_generator->GetFieldCount(), 3u);
    const char* names[] = {"Shield", "Name", "Name1"};
    for (std::uint32_t f = 0; f < 3; ++f)
    {
        CMyString name;
        m_generator->GetFieldName(f, name);
        EXPECT_EQ(Utf8(name.GetText()), names[f]);
    }
    // A shield field has two components and a name field eight. The keys are shared between them,
    // so a shield uses keys 1 and 2, not 0 and 1.
    EXPECT_EQ(m_generator->GetFieldComponentCount(0), 2u);
    EXPECT_EQ(m_generator->GetFieldComponentCount(1), 8u);
    struct Case
    {
        std::uint32_t field;
        std::uint32_t key;
        const char* source;
    };
    // The second name set has the same fields with "1" added, such as "Street1" for "Street". A
    // key without a field, such as 0 for the shield or 7 for a name, answers an empty text.
    const Case cases[] = {
        {0, 1, "ShieldType"}, {0, 2, "ShieldNum"}, {0, 0, ""},         {1, 0, "PreDir"},
        {1, 2, "Street"},     {1, 5, "HwyDir"},    {1, 6, "FullName"}, {2, 2, "Street1"},
        {2, 3, "SufType1"},   {1, 7, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "field " << c.field << " key " << c.key);
        // Starts with a text so that an expected empty answer proves the call cleared the value
        // and did not just leave it alone.
        CMyString value(u"stale");
        m_generator->GetComponentValue(c.field, c.key, value);
        EXPECT_EQ(Utf8(value.GetText()), c.source);
    }
    // Slot 0 reads the shield first; the alternate slots read the Name field first.
    EXPECT_EQ(m_generator->MapFieldIndex(0, 0), 0u);
    EXPECT_EQ(m_generator->MapFieldIndex(0, 1), 1u);
    EXPECT_EQ(m_generator->MapFieldIndex(1, 0), 1u);
    // Slot 2 reads the shield second and Name1 third, so the mapping is a change of order and not
    // an offset.
    EXPECT_EQ(m_generator->MapFieldIndex(2, 1), 0u);
    EXPECT_EQ(m_generator->MapFieldIndex(2, 2), 2u);
    // The kind depends on the key alone, so one list serves shield and name fields alike.
    const std::uint32_t kinds[8] = {2, 3, 3, 4, 2, 2, 2, 2};
    for (std::uint32_t k = 0; k < 8; ++k)
        EXPECT_EQ(m_generator->GetComponentKind(k), kinds[k]) << "key " << k;
    CMyUnkPtr<CNameValueMapI> map;
    // The type of a shield has a value map, which is how a code such as "I" is read as
    // "Interstate". The shield number and the prefix type of a name have none.
    EXPECT_TRUE(m_generator->GetValueMap(0, 1, map));
    EXPECT_FALSE(m_generator->GetValueMap(0, 2, map));
    EXPECT_FALSE(m_generator->GetValueMap(1, 1, map));
}

TEST_F(RoadNameStorage, ComponentsAreTrimmedExceptForTheSeparatorControls)
{
    // The three ways cover a blank part beside a filled one, control characters next to spaces and
    // tabs, and a field that is blank throughout.
    Open({Tags().Names({NameParts().PrefixType(u" \t ").Street(u"Main")}),
          Tags().Names({NameParts().Street(u"  \u001FMain\u001E \t")}),
          Tags().Names({NameParts().Street(u" \t")})});
    const CMyUnkPtr<CRoadNameI> blanks = Read(0, kNameField);
    ASSERT_TRUE(blanks);
    EXPECT_TRUE(blanks->IsEmpty(1));
    // An empty component answers an empty text and not null, which Text would show as "<null>".
    EXPECT_EQ(Text(blanks->GetComponent(1)), u"");
    EXPECT_EQ(Text(blanks->GetComponent(2)), u"Main");

    const CMyUnkPtr<CRoadNameI> separators = Read(1, kNameField);
    ASSERT_TRUE(separators);
    // The spaces and the tab outside the two control characters are gone, while the control
    // characters themselves stay at both ends.
    EXPECT_EQ(Text(separators->GetComponent(2)), u"\u001FMain\u001E");

    // A field whose every component is empty gives no road name at all.
    EXPECT_FALSE(Read(2, kNameField));
    // Way 2 never set a second name, so an unset field behaves like one that holds blanks.
    EXPECT_FALSE(Read(2, kName1Field));
}

TEST_F(RoadNameStorage, FullAndBaseNamesAsComposedFromTheComponents)
{
    Open(
        {Tags().Names({NameParts().PrefixType(u"Avenue").Street(u"Main")}),
         Tags().Names({NameParts().PrefixType(u"Avenue").Street(u"Main").FullName(u"Main Avenue")}),
         Tags().Names({NameParts()
                           .PrefixDirection(u"N")
                           .Street(u"Main")
                           .SuffixType(u"St")
                           .SuffixDirection(u"S")
                           .HighwayDirection(u"East")}),
         Tags().Shield(u"I", u"80"), Tags().Shield(u"XX", u"7")});
    // Each case picks one field of one way and gives both composed names, since the two leave out
    // different parts.
    struct Case
    {
        std::uint32_t way;
        std::int32_t field;
        const char16_t* full;
        const char16_t* base;
    };
    const Case cases[] = {
        {0, kNameField, u"Avenue Main", u"Avenue Main"},
        // A full-name field stands alone for the full name; it is not part of the base name.
        {1, kNameField, u"Main Avenue", u"Avenue Main"},
        // Prefix and suffix directions and the highway direction stay out of the base name.
        {2, kNameField, u"N Main St S East", u"Main St"},
        // The shield type code is read as its description; an unknown code stays as it is.
        {3, kShieldField, u"Interstate 80", u"Interstate 80"},
        {4, kShieldField, u"XX 7", u"XX 7"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "way " << c.way);
        // Reads the row anew for each case. The assertion that follows guards the calls on the
        // name, because Read may return an empty pointer.
        const CMyUnkPtr<CRoadNameI> name = Read(c.way, c.field);
        ASSERT_TRUE(name);
        EXPECT_EQ(Text(name->GetFullName()), c.full);
        EXPECT_EQ(Text(name->GetBaseName()), c.base);
        // Composed once: later calls answer the same stored text.
        EXPECT_EQ(name->GetFullName(), name->GetFullName());
    }
}

TEST_F(RoadNameStorage, LongValueIsCutAtAWholeCharacterNeverInsideASurrogatePair)
{
    // 1,100 units whose units 1,023 and 1,024 are one character: the cut keeps 1,023 units.
    std::u16string pairAtCut(1023, u'x');
    pairAtCut += u"\U0001F600";
    pairAtCut += std::u16string(75, u'y');
    // 1,023 units, two for the character outside the basic plane and 75 more make 1,100. Counted
    // from zero, the pair sits at 1,023 and 1,024, so keeping 1,024 units would leave half of it.
    ASSERT_EQ(pairAtCut.size(), 1100u);
    std::u16string plain(1100, u'z');
    Open(
        {Tags().Names({NameParts().Street(pairAtCut)}), Tags().Names({NameParts().Street(plain)})});

    const CMyUnkPtr<CRoadNameI> cut = Read(0, kNameField);
    ASSERT_TRUE(cut);
    // Copied into a string so that the comparison is by content; the bare result is a pointer.
    const std::u16string street = cut->GetComponent(2);
    EXPECT_EQ(street, std::u16string(1023, u'x'));

    const CMyUnkPtr<CRoadNameI> whole = Read(1, kNameField);
    ASSERT_TRUE(whole);
    // No pair lies across the cut here, so the full 1,024 units are kept.
    EXPECT_EQ(std::u16string(whole->GetComponent(2)), std::u16string(1024, u'z'));
}

TEST_F(RoadNameStorage, RoadNamesAreRecycledThroughAPoolOfFive)
{
    // Seven names, two more than the pool holds, from "Street A" to "Street G".
    std::vector<Tags> ways;
    for (int k = 0; k < 7; ++k)
        ways.push_back(
            Tags().Names({NameParts().Street(u"Street " + std::u16string(1, u'A' + k))}));
    Open(ways);
    // Holding the results keeps them in use, so the reader has to provide a new object for each
    // read.
    std::vector<CMyUnkPtr<CRoadNameI>> held;
    for (std::uint32_t k = 0; k < 7; ++k)
        held.push_back(Read(k, kNameField));
    // The two names beyond the pool are still delivered; they are just not counted among the
    // pooled ones.
    EXPECT_EQ(m_reader->GetPooledCount(), 5u);
    // Every held name keeps its own text.
    for (std::uint32_t k = 0; k < 7; ++k)
        EXPECT_EQ(std::u16string(held[k]->GetComponent(2)),
                  u"Street " + std::u16string(1, u'A' + k));

    // A name nobody holds any more is refilled by the next read.
    CRoadNameI* const second = held[1].Get();
    held[1].Release();
    const CMyUnkPtr<CRoadNameI> again = Read(6, kNameField);
    EXPECT_EQ(again.Get(), second);
    // The reused object carries the text of the new row, with nothing left of "Street B".
    EXPECT_EQ(std::u16string(again->GetComponent(2)), u"Street G");
    EXPECT_EQ(std::u16string(held[0]->GetComponent(2)), u"Street A");

    m_reader->ClearCache();
    // Clearing empties the pool but does not end names that are still held: each lives on through
    // the test's own reference, with its text intact.
    EXPECT_EQ(m_reader->GetPooledCount(), 0u);
    EXPECT_EQ(std::u16string(held[2]->GetComponent(2)), u"Street C");
}

TEST(NamesCache, InternKeepsOneCopyOfEachTextAndEmptyTextsOutside)
{
    CMyUnkPtr<CNamesCache> pool = MakeMyUnk<CNamesCache>();
    const char16_t* main = InternText(*pool, u"Main");
    // The temporary string has another address and is gone after this line. Getting the first
    // pointer back shows that texts are found by content and that the pool keeps its own copy.
    EXPECT_EQ(InternText(*pool, std::u16string(u"Main").c_str()), main);
    EXPECT_NE(InternText(*pool, u"main"), main); // case matters
    EXPECT_EQ(Text(InternText(*pool, u"")), u"");
    // Null is accepted and answered like an empty text, so the result can be used without a null
    // check.
    EXPECT_EQ(Text(InternText(*pool, static_cast<const char16_t*>(nullptr))), u"");
    // Counts "Main" and "main". The repeated text and the two empty ones added nothing.
    EXPECT_EQ(pool->GetCount(), 2u);
}

// A generator over the Streets table whose name field names the test chooses, by key.
class ListedNameGen : public CNameGenI
{
  public:
    // The position in the list is the component key, so the third entry names the street field.
    explicit ListedNameGen(std::vector<std::u16string> fields) : m_fields(std::move(fields)) {}
    std::uint32_t GetComponentKind(std::uint32_t k) override { return k == 2 ? 3u : 2u; }
    std::uint32_t GetFieldCount() override { return 1; }
    void GetFieldName(std::uint32_t, CMyString& name) override { name = u"Name"; }
    std::uint32_t GetComponentCount() override { return 8; }
    void GetComponentValue(std::uint32_t, std::uint32_t k, CMyString& value) override
    {
        // Keys past the end of the list answer an empty text, as the callers may ask for up to
        // eight components.
        value = k < m_fields.size() ? m_fields[k].c_str() : u"";
    }
    std::uint32_t GetFieldComponentCount(std::uint32_t) override
    {
        return static_cast<std::uint32_t>(m_fields.size());
    }
    // Position and key are the same here, unlike in a shield field, so the list needs no
    // translation.
    std::uint32_t GetComponentID(std::uint32_t, std::uint32_t p) override { return p; }
    bool GetValueMap(std::uint32_t, std::uint32_t, CMyUnkPtr<CNameValueMapI>&) override
    {
        // Without value maps the row's texts are taken as they stand.
        return false;
    }
    std::uint32_t GetFieldCountForSlot(std::uint32_t) override { return 1; }
    std::uint32_t MapFieldIndex(std::uint32_t, std::uint32_t p) override { return p; }
    void GetMappedFieldName(std::uint32_t, std::uint32_t, CMyString& name) override
    {
        name = u"Name";
    }

  private:
    std::vector<std::u16string> m_fields;
};

TEST_F(RoadNameStorage, NullFieldNamesAreNeverBoundAndAMissingFieldStopsTheBinding)
{
    Open({Tags().Name(u"Main Street")});
    const CMyUnkPtr<CTableI> table = m_net.SourceTable(u"Streets", 1);
    CMyUnkPtr<CSimpleNamesListReader> reader = MakeMyUnk<CSimpleNamesListReader>();
    // The first two entries spell "null" in different letter case, and neither is looked up as a
    // column. Their components stay empty while the third is read from "Name".
    CMyUnkPtr<CNameGenI> generator =
        MakeMyUnk<ListedNameGen>(std::vector<std::u16string>{u"NULL", u"nUlL", u"Name"});
    reader->Init(table, generator, m_texts);
    ASSERT_TRUE(reader->Fetch(1));
    CMyUnkPtr<CRoadNameI> name;
    ASSERT_TRUE(reader->Read(0, name));
    EXPECT_TRUE(name->IsEmpty(0));
    EXPECT_TRUE(name->IsEmpty(1));
    EXPECT_EQ(Text(name->GetComponent(2)), u"Main Street");

    // A second reader, so that the failed Init leaves the one used above untouched.
    CMyUnkPtr<CSimpleNamesListReader> broken = MakeMyUnk<CSimpleNamesListReader>();
    CMyUnkPtr<CNameGenI> missing =
        MakeMyUnk<ListedNameGen>(std::vector<std::u16string>{u"", u"", u"NoSuchField"});
    try
    {
        // The missing column is reported while binding, before any row is fetched, so a wrong
        // setup shows up at once and not as empty names later.
        broken->Init(table, missing, m_texts);
        FAIL() << "a missing name field was bound";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "User erro.");
    }
}
} // namespace
