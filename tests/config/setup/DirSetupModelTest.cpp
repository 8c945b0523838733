// The directions setup model: value records, name field sets, shield descriptions, copies and the
// signpost streets' "Sequence" probe.

#include "DirectionsTestNetwork.h"
#include "config/CDirSetupIm.h"
#include "core/CMyUnkWrap.h"
#include "host/geodatabase/GeoPackage.h"
#include "network/FeatureTables.h"
#include "setup/CDirShieldDescIm.h"
#include "setup/CDirSourceSetupIm.h"
#include "setup/CLandmarksSetupIm.h"
#include "setup/CSignPostsIm.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <ostream>
#include <string>

namespace host = rovadel::host;

namespace
{
std::u16string Value(CDirSetupI& setup, std::uint32_t id)
{
    const char16_t* text = u"<unchanged>";
    if (!setup.GetValue(id, text))
        return u"<none>";
    return text;
}

CMyUnkPtr<CDirSetupIm> SetupWithValues()
{
    CMyUnkPtr<CDirSetupIm> setup = MakeMyUnk<CDirSetupIm>();
    setup->AddValue(kDirSetupLengthAttribute, u"Meters");
    setup->AddValue(kDirSetupTimeAttribute, u"Minutes");
    return setup;
}

TEST(DirSetupValues, DisabledRecordAnswersNothingUntilEnabledAgain)
{
    auto setup = SetupWithValues();
    ASSERT_TRUE(setup->SetEnabled(kDirSetupTimeAttribute, 0));
    EXPECT_EQ(Value(*setup, kDirSetupTimeAttribute), u"<none>");
    EXPECT_EQ(Value(*setup, kDirSetupLengthAttribute), u"Meters");
    // Passing all bits set instead of 1 checks that the flag is not compared with 1. The old text
    // must come back, so disabling may not erase it.
    ASSERT_TRUE(setup->SetEnabled(kDirSetupTimeAttribute, 0xFFFFFFFFu));
    EXPECT_EQ(Value(*setup, kDirSetupTimeAttribute), u"Minutes");
    // Id 7 was never added, and enabling it must not create a record.
    EXPECT_FALSE(setup->SetEnabled(7, 1));
}

TEST(DirSetupValues, OverrideAnswersItsTextEvenWhenEmptyAndClearingRestoresTheDefault)
{
    auto setup = SetupWithValues();
    ASSERT_TRUE(setup->SetOverride(kDirSetupTimeAttribute, u""));
    EXPECT_EQ(Value(*setup, kDirSetupTimeAttribute), u"");
    ASSERT_TRUE(setup->SetOverride(kDirSetupTimeAttribute, u"TravelTime"));
    EXPECT_EQ(Value(*setup, kDirSetupTimeAttribute), u"TravelTime");
    ASSERT_TRUE(setup->ClearOverride(kDirSetupTimeAttribute));
    EXPECT_EQ(Value(*setup, kDirSetupTimeAttribute), u"Minutes");
    // A cleared record must accept a new override, so clearing may not leave it locked to the
    // default.
    ASSERT_TRUE(setup->SetOverride(kDirSetupTimeAttribute, u"DriveTime"));
    EXPECT_EQ(Value(*setup, kDirSetupTimeAttribute), u"DriveTime");
    // Both calls need an existing record and answer false for id 5.
    EXPECT_FALSE(setup->SetOverride(5, u"x"));
    EXPECT_FALSE(setup->ClearOverride(5));
}

TEST(DirSetupValues, AddValueAcceptsTheSameNameInOtherCaseAndRejectsAnother)
{
    auto setup = SetupWithValues();
    EXPECT_NO_THROW(setup->AddValue(kDirSetupTimeAttribute, u"MINUTES"));
    // The accepted repeat adds no second record: the count stays at the two from SetupWithValues.
    EXPECT_EQ(setup->GetValueCount(), 2);
    EXPECT_THROW(setup->AddValue(kDirSetupTimeAttribute, u"Seconds"), std::runtime_error);
    // The effective text counts: an override is compared, not the default.
    ASSERT_TRUE(setup->SetOverride(kDirSetupLengthAttribute, u"Feet"));
    EXPECT_NO_THROW(setup->AddValue(kDirSetupLengthAttribute, u"feet"));
    // "Meters" is the default of this record, yet it conflicts, because the override "Feet" is the
    // text in effect.
    EXPECT_THROW(setup->AddValue(kDirSetupLengthAttribute, u"Meters"), std::runtime_error);
}

TEST(DirSetupValues, AddValueOnDisabledIdIsFoundByLookupsInsteadOfLost)
{
    auto setup = SetupWithValues();
    // The record gets an override before it is disabled, so the later add has two stale texts to
    // beat: the override "Old" and the default "Minutes".
    ASSERT_TRUE(setup->SetOverride(kDirSetupTimeAttribute, u"Old"));
    ASSERT_TRUE(setup->SetEnabled(kDirSetupTimeAttribute, 0));
    setup->AddValue(kDirSetupTimeAttribute, u"AgentTime");
    EXPECT_EQ(Value(*setup, kDirSetupTimeAttribute), u"AgentTime");
    // The add took over the disabled record. An appended duplicate would make the count 3.
    EXPECT_EQ(setup->GetValueCount(), 2);
    // Adding a value the setup never had appends it.
    setup->AddValue(9, u"Extra");
    EXPECT_EQ(Value(*setup, 9), u"Extra");
}

TEST(DirSetupPairs, IndexEqualToTheCountAnswersFalse)
{
    CMyUnkPtr<CDirSetupIm> setup = MakeMyUnk<CDirSetupIm>();
    setup->AddStringPair(u"Hierarchy", u"ROAD_CLASS");
    setup->AddStringPair(u"", u"EMPTY");
    ASSERT_EQ(setup->GetStringPairCount(), 2u);
    const char16_t* first = nullptr;
    const char16_t* second = nullptr;
    ASSERT_TRUE(setup->GetStringPair(0, first, second));
    EXPECT_EQ(std::u16string(first), u"Hierarchy");
    EXPECT_EQ(std::u16string(second), u"ROAD_CLASS");
    ASSERT_TRUE(setup->GetStringPair(1, first, second));
    EXPECT_EQ(std::u16string(first), u"");
    // With two pairs the valid indexes are 0 and 1. The count itself and a negative index must
    // both answer false.
    EXPECT_FALSE(setup->GetStringPair(2, first, second));
    EXPECT_FALSE(setup->GetStringPair(-1, first, second));
}

TEST(DirSetupParts, AbsentPartsAnswerFalseButLandmarksAnswerTrueWithAnEmptyPair)
{
    CMyUnkPtr<CDirSetupIm> setup = MakeMyUnk<CDirSetupIm>();
    CMyUnkPtr<CSignPostsI> signPosts;
    CMyUnkPtr<CRoadSplitsI> roadSplits;
    CMyUnkPtr<CDirSourceSetupI> source;
    EXPECT_FALSE(setup->GetSignPosts(signPosts));
    EXPECT_FALSE(setup->GetRoadSplits(roadSplits));
    EXPECT_FALSE(setup->GetSourceSetup(1, source));
    // Starts with an object in the pointer, so that the check for an empty result proves the call
    // cleared it rather than left it alone.
    CMyUnkPtr<CLandmarksSetupI> landmarks = MakeMyUnk<CLandmarksSetupIm>();
    EXPECT_TRUE(setup->GetLandmarksSetup(landmarks));
    EXPECT_FALSE(landmarks);
    EXPECT_TRUE(setup->IsValid());
}

// The copy is changed and the original read back to show separate values, while the parts are
// compared by address to show that both setups hold the same objects.
TEST(DirSetupCopy, CopiesHaveTheirOwnValuesAndShareTheParts)
{
    auto setup = SetupWithValues();
    CMyUnkPtr<CDirSourceSetupIm> source = MakeMyUnk<CDirSourceSetupIm>();
    setup->AddSourceSetup(3, source);
    setup->AddStringPair(u"A", u"B");
    setup->SetLandmarksSetup(MakeMyUnk<CLandmarksSetupIm>());

    CMyUnkPtr<CDirSetupIm> copy = MakeMyUnk<CDirSetupIm>();
    setup->CopyInto(*copy);
    ASSERT_TRUE(copy->SetEnabled(kDirSetupTimeAttribute, 0));
    ASSERT_TRUE(copy->SetOverride(kDirSetupLengthAttribute, u"Feet"));
    EXPECT_EQ(Value(*setup, kDirSetupTimeAttribute), u"Minutes");
    EXPECT_EQ(Value(*setup, kDirSetupLengthAttribute), u"Meters");
    EXPECT_EQ(Value(*copy, kDirSetupLengthAttribute), u"Feet");

    CMyUnkPtr<CDirSourceSetupI> fromCopy;
    ASSERT_TRUE(copy->GetSourceSetup(3, fromCopy));
    // Converting to the interface type first makes both sides the same pointer type, so the
    // comparison is about one object and not about how the class is laid out.
    EXPECT_EQ(fromCopy.Get(), static_cast<CDirSourceSetupI*>(source.Get()));
    EXPECT_EQ(copy->GetStringPairCount(), 1u);
    CMyUnkPtr<CLandmarksSetupI> a;
    CMyUnkPtr<CLandmarksSetupI> b;
    setup->GetLandmarksSetup(a);
    copy->GetLandmarksSetup(b);
    // Without this check two empty pointers would also compare equal and the sharing would go
    // unproved.
    EXPECT_TRUE(a);
    EXPECT_EQ(a.Get(), b.Get());
}

TEST(DirSourceSetup, NameFieldsBySetAndKey)
{
    CMyUnkPtr<CDirSourceSetupIm> source = MakeMyUnk<CDirSourceSetupIm>();
    // AddNameSet answers the index of the new set, which AddNameField then takes as its first
    // argument.
    EXPECT_EQ(source->AddNameSet(), 0u);
    EXPECT_EQ(source->AddNameSet(), 1u);
    source->AddNameField(0, 2, u"NAME");
    source->AddNameField(0, 2, u"SECOND");
    source->AddNameField(1, 2, u"ALT_NAME");
    source->AddNameField(1, 6, u"");
    // Sets 0 and 1 exist, so index 2 is one past the end and must throw instead of creating a set.
    EXPECT_THROW(source->AddNameField(2, 2, u"X"), std::runtime_error);

    const char16_t* text = nullptr;
    ASSERT_EQ(source->GetNameCount(), 2u);
    ASSERT_TRUE(source->GetNameField(0, 2, text));
    EXPECT_EQ(std::u16string(text), u"NAME"); // the first entry of a key wins
    ASSERT_TRUE(source->GetNameField(1, 6, text));
    // A field stored as empty text is found, unlike key 0 below, which was never added to this
    // set.
    EXPECT_EQ(std::u16string(text), u"");
    EXPECT_FALSE(source->GetNameField(1, 0, text));
}

TEST(DirSourceSetup, ShieldFieldsAnswerOnlyForTheirKind)
{
    CMyUnkPtr<CDirSourceSetupIm> source = MakeMyUnk<CDirSourceSetupIm>();
    // All the fields are filled before a kind is chosen, so the answers below depend on the kind
    // alone: 1 opens the single shield field, 2 the number field, and each closes the other.
    source->SetShieldField(u"SHIELD");
    source->SetShieldTypeField(u"TYPE");
    source->SetShieldNumberField(u"NUMBER");
    const char16_t* text = nullptr;
    source->SetShieldKind(1);
    EXPECT_TRUE(source->GetShieldField(text));
    EXPECT_FALSE(source->GetShieldTypeField(text));
    source->SetShieldKind(2);
    EXPECT_FALSE(source->GetShieldField(text));
    EXPECT_TRUE(source->GetShieldNumberField(text));
    EXPECT_EQ(std::u16string(text), u"NUMBER");
    // The admin area field was never set, and it answers false whatever the shield kind.
    EXPECT_FALSE(source->GetAdminAreaField(text));
}

TEST(DirShieldDesc, FindsTheFirstTypeIgnoringCase)
{
    CMyUnkPtr<CDirShieldDescIm> shields = MakeMyUnk<CDirShieldDescIm>();
    shields->Add(u"I", u"Interstate");
    // Equal to the first type apart from case. Adding it is accepted, but a lookup stops at
    // "Interstate".
    shields->Add(u"i", u"Second");
    shields->Add(u"US", u"");
    const char16_t* text = nullptr;
    ASSERT_TRUE(shields->FindDescription(u"i", text));
    EXPECT_EQ(std::u16string(text), u"Interstate");
    ASSERT_TRUE(shields->FindDescription(u"us", text));
    // An empty description counts as found. Only an unknown type such as "SR" answers false.
    EXPECT_EQ(std::u16string(text), u"");
    EXPECT_FALSE(shields->FindDescription(u"SR", text));
}

// The Sequence probe over a streets table of the given numbers.
struct SequenceCase
{
    const char* name;
    std::vector<std::int32_t> sequences;
    // When false the second column is called "Position", which leaves the probe without the field
    // it looks for.
    bool hasSequenceField;
    // The answer expected from both SetStreetsTable and GetStreetsTable. The first and last
    // numbers are compared only when it is true.
    bool ready;
    std::uint32_t first;
    std::uint32_t last;
};

// GoogleTest finds this through the argument's namespace and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }

class SignPostSequence : public testing::TestWithParam<SequenceCase>
{
};

// Adds a streets table to the standard network, opens it through the host's workspace interfaces
// and hands it to the signposts object, which has to work out the lowest and highest number by
// itself.
TEST_P(SignPostSequence, FindsTheNumberingOfTheStreets)
{
    const SequenceCase& c = GetParam();
    setuptest::NetworkLayout layout = setuptest::StandardNetwork();
    setuptest::TableLayout table;
    table.name = u"Streets_Of_Signs";
    table.fields = {{u"SignpostID", host::kFieldInteger},
                    {c.hasSequenceField ? u"Sequence" : u"Position", host::kFieldInteger}};
    // Each row belongs to signpost 1, so the cases differ only in their numbers and in the name of
    // the second column.
    for (std::int32_t n : c.sequences)
        table.rows.push_back({1, n});
    layout.tables.push_back(table);
    setuptest::TestNetwork network(layout);

    ComPtr<host::IFeatureWorkspace> features;
    ASSERT_EQ(ComPtr<host::IWorkspace>(network.Workspace()).As(features), S_OK);
    ComPtr<host::ITable> hostTable;
    BSTR name = SysAllocString(u"Streets_Of_Signs");
    ASSERT_EQ(features->OpenTable(name, hostTable.Put()), S_OK);
    SysFreeString(name);

    CMyUnkPtr<CSignPostsIm> signPosts = MakeMyUnk<CSignPostsIm>();
    EXPECT_EQ(signPosts->SetStreetsTable(CreateFeatureTable(hostTable.Get())), c.ready);
    CMyUnkPtr<CTableI> streets;
    // A table that was refused must not be kept either, hence the same expected answer as for
    // setting it.
    EXPECT_EQ(signPosts->GetStreetsTable(streets), c.ready);
    if (c.ready)
    {
        EXPECT_EQ(signPosts->GetFirstSequence(), c.first);
        EXPECT_EQ(signPosts->GetLastSequence(), c.last);
    }
}

// The case names become test names, so they must be unique and hold only letters, digits or
// underscores. In the last case the zeros are placeholders that are not compared.
INSTANTIATE_TEST_SUITE_P(
    Probe,
    SignPostSequence,
    testing::Values(SequenceCase{"OneToThree", {1, 2, 3}, true, true, 1, 3},
                    // Numbered from 0, every street after the first must still be found.
                    SequenceCase{"ZeroToTwoKeepsEveryStreet", {0, 1, 2}, true, true, 0, 2},
                    SequenceCase{"OnlyOne", {1}, true, true, 1, 1},
                    SequenceCase{"FailingSelect", {1, 2}, false, false, 0, 0}),
    [](const testing::TestParamInfo<SequenceCase>& param)
    { return std::string(param.param.name); });

TEST(SignPostNames, SetNameReplacesTheFirstEntryOfAnIndex)
{
    CMyUnkPtr<CSignPostsIm> signPosts = MakeMyUnk<CSignPostsIm>();
    signPosts->SetName(1, u"Seq");
    // The second call for index 1 replaces "Seq". If it appended instead, a lookup that stops at
    // the first entry would still answer "Seq".
    signPosts->SetName(1, u"Sequence");
    const char16_t* text = nullptr;
    ASSERT_TRUE(signPosts->GetName(1, text));
    EXPECT_EQ(std::u16string(text), u"Sequence");
    EXPECT_FALSE(signPosts->GetName(0, text));
}
} // namespace
