// The street directions container: its faces, the routes in the order added, emptying through the
// route array, a container that could not make its array, and documents built anew on every call,
// as text and saved to a file.

#include "DirectionsXml.h"
#include "RVStreetDirectionsContainer.h"
#include "ResultObjects.h"
#include "com/IClassID.h"
#include "com/IRVStreetDirectionsContainer.h"
#include "host/ObjectArray.h"
#include "host/geometry/GeometryFactory.h"
#include "support/platform/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

using namespace rovadel::com;
using comtest::Create;
using comtest::NewContainer;
using comtest::NewRoute;
using comtest::RouteFields;
using comtest::XmlOf;
using rovadel::test::TakeText;

namespace
{
// The small route of the street directions tests with its own id and name.
RouteFields Route(std::int32_t id, std::u16string name)
{
    // Only the id and the name differ between two routes made here, so a difference between their
    // documents comes from those two fields.
    RouteFields route = comtest::SmallRoute();
    route.routeId = id;
    route.routeName = std::move(name);
    return route;
}

// Takes any face of the container, since the read face is queried for here. The count starts at
// -1, so a call that leaves it unwritten can't pass for an empty container.
std::int32_t CountOf(IUnknown* container)
{
    std::int32_t count = -1;
    EXPECT_EQ(ComPtr<IUnknown>(container).As<IRVStreetDirectionsContainer>()->get_Count(&count),
              S_OK);
    return count;
}

// The object's reference count, read by an AddRef and Release pair.
ULONG References(IUnknown* object)
{
    // The AddRef has to come first, or Release could destroy the object. Release returns the count
    // after its own decrement, so a count of 2 goes to 3 and comes back as 2.
    object->AddRef();
    return object->Release();
}

// Adds nothing to the shared fixture but a suite name of its own for these tests.
class StreetDirectionsContainerTest : public comtest::ResultObjectsTest
{
};
} // namespace

TEST_F(StreetDirectionsContainerTest, NewContainerIsEmptyAndAnswersItsTwoFacesOnly)
{
    auto container = Create<IRVStreetDirectionsContainer>(CLSID_RVStreetDirectionsContainer);
    ASSERT_TRUE(container);
    EXPECT_EQ(CountOf(container.Get()), 0);
    ComPtr<IRVStreetDirections> item;
    EXPECT_EQ(container->get_Item(0, item.Put()), E_INVALIDARG) << "the host array's answer";
    EXPECT_FALSE(item);
    EXPECT_TRUE(container.As<IRVStreetDirectionsContainerImpl>());
    EXPECT_FALSE(container.As<IPersistStream>()) << "nothing of it is persisted";
    EXPECT_FALSE(container.As<IXMLSerialize>());
    CLSID classId{};
    ASSERT_EQ(container.As<IClassID>()->get_CLSID(&classId), S_OK);
    EXPECT_EQ(classId, CLSID_RVStreetDirectionsContainer);

    auto impl = container.As<IRVStreetDirectionsContainerImpl>();
    // A null pointer argument is answered with E_POINTER on both faces, while a bad index gets
    // E_INVALIDARG.
    EXPECT_EQ(container->get_Count(nullptr), E_POINTER);
    EXPECT_EQ(container->get_Item(0, nullptr), E_POINTER);
    EXPECT_EQ(impl->Add(nullptr), E_POINTER);
    EXPECT_EQ(impl->get_XML(nullptr), E_POINTER);
}

TEST_F(StreetDirectionsContainerTest, RoutesAreReadInTheOrderTheyWereAdded)
{
    // The ids run 3, 1, 2, so a container that sorted by id would give 1, 2, 3 and fail the loop
    // below.
    auto container = NewContainer({Route(3, u"First"), Route(1, u"Second")});
    // Added through its write face: the container keeps the object's identity.
    auto third = NewRoute(Route(2, u"Third"));
    ASSERT_EQ(container->Add(third.Get()), S_OK);
    auto read = container.As<IRVStreetDirectionsContainer>();
    ASSERT_EQ(CountOf(container.Get()), 3);
    const std::int32_t ids[] = {3, 1, 2};
    for (std::int32_t i = 0; i < 3; ++i)
    {
        ComPtr<IRVStreetDirections> item;
        ASSERT_EQ(read->get_Item(i, item.Put()), S_OK);
        std::int32_t id = 0;
        item->get_RouteID(&id);
        EXPECT_EQ(id, ids[i]);
    }
    ComPtr<IRVStreetDirections> last;
    ASSERT_EQ(read->get_Item(2, last.Put()), S_OK);
    // COM promises one pointer per object for IUnknown only, so both sides are queried for it
    // before they are compared.
    EXPECT_EQ(last.As<IUnknown>(), third.As<IUnknown>());
    // With three routes the valid indexes are 0 to 2; these two calls try the first one past each
    // end.
    EXPECT_EQ(read->get_Item(3, last.Put()), E_INVALIDARG);
    EXPECT_EQ(read->get_Item(-1, last.Put()), E_INVALIDARG);
}

TEST_F(StreetDirectionsContainerTest, AnEntryThatIsNoRouteIsRefusedWhenItIsRead)
{
    auto container = NewContainer({Route(1, u"Route")});
    // Add doesn't check what kind of object it gets, so the point lands at index 1. The type
    // matters only once an entry is read as a route, by get_Item or while a document is built.
    ASSERT_EQ(container->Add(rovadel::host::NewPoint(1.0, 2.0).Get()), S_OK) << "Add takes it";
    ComPtr<IRVStreetDirections> item;
    EXPECT_EQ(container.As<IRVStreetDirectionsContainer>()->get_Item(1, item.Put()), E_FAIL);
    EXPECT_FALSE(item);
    // A non-null start value shows that get_XML itself clears the result when it fails. It is
    // never read as a string.
    BSTR xml = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(container->get_XML(&xml), E_FAIL);
    EXPECT_EQ(xml, nullptr);

    const rovadel::test::TempFolder folder;
    const std::filesystem::path path = folder.Path() / "directions.xml";
    EXPECT_EQ(container.As<IRVStreetDirectionsContainer>()->SaveAsXML(
                  BstrOwner(rovadel::crt::Utf8ToUtf16(path.string()))),
              E_FAIL);
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing of a failed document is written";
}

TEST_F(StreetDirectionsContainerTest, ForwardingToTheInnerArrayEmptiesItAndReleasesTheRoutes)
{
    auto container = NewContainer({Route(1, u"First")});
    auto route = NewRoute(Route(2, u"Second"));
    // The count is measured, not assumed to be 1. The local pointer keeps the route alive, so its
    // count can still be read after the container lets go: if it starts at 1, it is 2 after Add
    // and 1 again after the emptying.
    const ULONG before = References(route.Get());
    ASSERT_EQ(container->Add(route.Get()), S_OK);
    EXPECT_EQ(References(route.Get()), before + 1);
    EXPECT_EQ(container->ForwardToInnerArray(), S_OK);
    EXPECT_EQ(CountOf(container.Get()), 0);
    EXPECT_EQ(References(route.Get()), before);
    EXPECT_EQ(container->ForwardToInnerArray(), S_OK) << "an empty container too";
}

TEST_F(StreetDirectionsContainerTest, WithoutItsRouteArrayEveryOperationFails)
{
    // The host's array class is gone while the container is made.
    rovadel::host::UnregisterArrayClasses();
    auto container = Create<IRVStreetDirectionsContainerImpl>(CLSID_RVStreetDirectionsContainer);
    // Registered again before the first assertion that can end the test, so that a failed creation
    // doesn't leave later tests without array classes. The container made in between stays without
    // its array even though the class is back.
    ASSERT_EQ(rovadel::host::RegisterArrayClasses(), S_OK);
    ASSERT_TRUE(container);
    auto read = container.As<IRVStreetDirectionsContainer>();
    std::int32_t count = -1;
    // E_FAIL tells a container without an array from an empty one, which answers S_OK and 0.
    EXPECT_EQ(read->get_Count(&count), E_FAIL);
    ComPtr<IRVStreetDirections> item;
    EXPECT_EQ(read->get_Item(0, item.Put()), E_FAIL);
    EXPECT_EQ(container->Add(NewRoute(Route(1, u"Route")).Get()), E_FAIL);
    EXPECT_EQ(container->ForwardToInnerArray(), E_FAIL);
    BSTR xml = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(container->get_XML(&xml), E_FAIL);
    EXPECT_EQ(xml, nullptr);
    const rovadel::test::TempFolder folder;
    const std::filesystem::path path = folder.Path() / "directions.xml";
    EXPECT_EQ(read->SaveAsXML(BstrOwner(rovadel::crt::Utf8ToUtf16(path.string()))), E_FAIL);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(StreetDirectionsContainerTest, EveryDocumentIsBuiltFromTheRoutesHeldAtTheTime)
{
    auto container = NewContainer({Route(1, u"First")});
    const std::u16string first = XmlOf(container.Get());
    EXPECT_EQ(XmlOf(container.Get()), first) << "nothing changed, nothing differs";
    ASSERT_EQ(container->Add(NewRoute(Route(2, u"Second")).Get()), S_OK);
    const std::u16string second = XmlOf(container.Get());
    EXPECT_NE(second.find(u"name=\"Second\""), std::u16string::npos);
    // The 8 is the length of the closing tag, so the cut keeps everything up to and including the
    // first route. What follows it must differ once a second route is added, so only this part is
    // compared.
    const std::u16string firstRoute = first.substr(0, first.find(u"</ROUTE>") + 8);
    EXPECT_EQ(second.substr(0, firstRoute.size()), firstRoute) << "the first route as before";
    EXPECT_EQ(first.find(u"Second"), std::u16string::npos);
}

TEST_F(StreetDirectionsContainerTest, SavingWritesTheDocumentOrAnswersTheFileFailure)
{
    // The dash lies outside ASCII and takes three bytes in UTF-8, so the byte comparison below
    // also covers the encoding.
    auto container = NewContainer({Route(1, u"Home \u2013 Work")});
    auto read = container.As<IRVStreetDirectionsContainer>();
    const rovadel::test::TempFolder folder;
    const std::filesystem::path path = folder.Path() / "directions.xml";
    ASSERT_EQ(read->SaveAsXML(BstrOwner(rovadel::crt::Utf8ToUtf16(path.string()))), S_OK);
    // Binary mode keeps line ends from being translated, so the bytes compared are exactly those
    // on disk.
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, rovadel::crt::Utf16ToUtf8(XmlOf(container.Get())));

    // The parent folder doesn't exist; saving must fail and not create it.
    const std::filesystem::path missing = folder.Path() / "no such folder" / "directions.xml";
    EXPECT_EQ(read->SaveAsXML(BstrOwner(rovadel::crt::Utf8ToUtf16(missing.string()))), E_FAIL);
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
    EXPECT_EQ(read->SaveAsXML(nullptr), E_INVALIDARG);
}
