// Named data sources: sources put in from outside, and tables opened from the workspace once.

#include "TableFixture.h"
#include "network/CDataSourceCollection.h"
#include "network/FeatureTables.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
using namespace rovadel::host;
using namespace rovadel::host::tables_test;

class DataSources : public GeodatabaseFixture
{
  protected:
    void SetUp() override
    {
        // The base set-up comes first because the tables and the collection below need its
        // workspace.
        GeodatabaseFixture::SetUp();
        CreateTable(u"Landmarks", {MakeField(u"Label", kFieldString, 30)});
        CreateTable(u"Signs", {MakeField(u"Text", kFieldString, 30)});
        collection = CreateDeferredDataSourceCollection();
        collection->SetWorkspace(workspace.Get());
    }

    CMyUnkPtr<CTableI> TableOf(std::uint32_t index)
    {
        // This helper returns a value, and the ASSERT macros work only in functions returning
        // void, hence EXPECT.
        CMyUnkPtr<CCustomDataSourceI> source;
        EXPECT_TRUE(collection->GetItem(index, source));
        CMyUnkPtr<CTableI> table;
        EXPECT_TRUE(source->GetTable(table));
        return table;
    }

    CMyUnkPtr<CDeferredAoDataSourceCollI> collection;
};
} // namespace

TEST_F(DataSources, SourcesPutInAreFoundIgnoringCase)
{
    // Only the identity of this table matters: the collection must give back the same object.
    auto signs = CreateFeatureTable(nullptr);
    collection->SetDataSource(CreateCustomDataSource(u"SIGNPOSTS", signs));
    std::uint32_t index = 99;
    ASSERT_TRUE(collection->Find(u"signposts", index));
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(collection->GetCount(), 1u);
    EXPECT_EQ(TableOf(0).Get(), signs.Get());

    CMyUnkPtr<CCustomDataSourceI> source;
    ASSERT_TRUE(collection->GetItem(0, source));
    EXPECT_EQ(std::u16string(source->GetName()), u"SIGNPOSTS");
    // A source made from just a name and a table still has a description, but one without a first
    // or second field.
    CMyUnkPtr<CDataSourceFieldsDescI> description;
    ASSERT_TRUE(source->GetFieldsDesc(description));
    std::uint32_t field = 0;
    EXPECT_FALSE(description->GetFirstFieldIndex(field));
    EXPECT_FALSE(description->GetSecondFieldIndex(field));
    // Index 1 equals the count, so GetItem answers false.
    EXPECT_FALSE(collection->GetItem(1, source));
}

TEST_F(DataSources, WorkspaceTablesOpenOnceAndAreShared)
{
    std::uint32_t first = 99;
    ASSERT_TRUE(collection->Find(u"landmarks", first));
    CMyUnkPtr<CTableI> table = TableOf(first);
    ASSERT_TRUE(table);
    // SetUp named one field, "Label"; the opened table has one more.
    EXPECT_EQ(table->GetFieldCount(), 2u);
    std::uint32_t again = 99;
    // Another spelling must find the entry already opened: same index, same table object and a
    // count still at 1.
    ASSERT_TRUE(collection->Find(u"LANDMARKS", again));
    EXPECT_EQ(again, first);
    EXPECT_EQ(TableOf(again).Get(), table.Get());
    EXPECT_EQ(collection->GetCount(), 1u);

    CMyUnkPtr<CCustomDataSourceI> source;
    collection->GetItem(first, source);
    EXPECT_EQ(std::u16string(source->GetName()), u"landmarks"); // the caller's spelling

    std::uint32_t second = 99;
    ASSERT_TRUE(collection->Find(u"Signs", second));
    // Class ids are given in the order of opening, so Signs gets the id after that of Landmarks.
    // Only a lower bound is checked for the first id, which keeps the test independent of tables
    // opened earlier.
    const std::uint32_t id = table->GetClassId();
    EXPECT_GE(id, kFirstOpenedTableId);
    EXPECT_EQ(TableOf(second)->GetClassId(), id + 1);
    EXPECT_EQ(TableOf(second)->GetSourceId(), id + 1);
}

TEST_F(DataSources, UnknownNamesLeaveTheCollectionUnchanged)
{
    std::uint32_t index = 99;
    EXPECT_FALSE(collection->Find(u"Nowhere", index));
    // A path that ends in an existing table's name is not resolved to that table.
    EXPECT_FALSE(collection->Find(u"../Landmarks", index));
    EXPECT_EQ(collection->GetCount(), 0u);

    // This collection never gets a workspace, so even the name of an existing table is not found.
    auto without = CreateDeferredDataSourceCollection();
    EXPECT_FALSE(without->Find(u"Landmarks", index));
}

TEST_F(DataSources, OpenedSourcesAreRemovedButSourcesPutInStay)
{
    std::uint32_t index = 0;
    ASSERT_TRUE(collection->Find(u"Landmarks", index));
    ASSERT_TRUE(collection->Find(u"Signs", index));
    auto replacement = CreateFeatureTable(nullptr);
    // The name matches the opened "Signs" ignoring case, so the source replaces that entry and the
    // count stays at 2. The entry now counts as put in from outside.
    collection->SetDataSource(CreateCustomDataSource(u"SIGNS", replacement));
    EXPECT_EQ(collection->GetCount(), 2u);

    collection->RemoveOpenedSources();
    ASSERT_EQ(collection->GetCount(), 1u);
    // Removing Landmarks can shift the remaining entry, so its index is looked up anew.
    ASSERT_TRUE(collection->Find(u"signs", index));
    EXPECT_EQ(TableOf(index).Get(), replacement.Get());

    // Removal does not bar the name: the next Find opens the table from the workspace again, and
    // the count goes from 1 to 2.
    ASSERT_TRUE(collection->Find(u"Landmarks", index));
    EXPECT_EQ(collection->GetCount(), 2u);
}
