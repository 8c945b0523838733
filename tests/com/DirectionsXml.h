#pragma once

// Helpers of the directions document tests: containers of real result objects, their document
// parsed by Xerces-C as a tool reading it would, the parsed tree as comparable text, the values
// of one attribute in document order, and the golden documents under tests/com/golden/
// (ROVADEL_UPDATE_GOLDEN=1 writes them anew; review the diff).

#include "DirectionsDocument.h"
#include "ResultObjects.h"
#include "com/IRVStreetDirectionsContainer.h"
#include "platform/win/Crt.h"
#include "support/com/ParsedXml.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace comtest
{
// A new container (through the class registry) holding new street directions for each route.
inline ComPtr<IRVStreetDirectionsContainerImpl> NewContainer(const std::vector<RouteFields>& routes)
{
    auto container =
        Create<IRVStreetDirectionsContainerImpl>(rovadel::com::CLSID_RVStreetDirectionsContainer);
    for (const RouteFields& route : routes)
        EXPECT_EQ(container->Add(NewRoute(route).Get()), S_OK);
    return container;
}

// The container's document text (get_XML), expected to succeed.
inline std::u16string XmlOf(IRVStreetDirectionsContainerImpl* container)
{
    BSTR xml = nullptr;
    EXPECT_EQ(container->get_XML(&xml), S_OK);
    return rovadel::test::TakeText(xml);
}

using rovadel::test::AttributeValues;
using rovadel::test::ParsedXml;
using rovadel::test::TreeText;
using rovadel::test::XmlText;

// Checks the document as a reader sees it: the declaration first, well-formed, the root
// "RV:DIRECTIONS" in the directions namespace.
inline void ExpectDirectionsDocument(const std::u16string& xml)
{
    EXPECT_EQ(xml.rfind(u"<?xml version='1.0'?>\n<RV:DIRECTIONS ", 0), 0u)
        << "the declaration comes first";
    const ParsedXml parsed(xml);
    ASSERT_TRUE(parsed.WellFormed()) << rovadel::crt::Utf16ToUtf8(xml);
    ASSERT_NE(parsed.Root(), nullptr);
    EXPECT_EQ(XmlText(parsed.Root()->getTagName()), u"RV:DIRECTIONS");
    EXPECT_EQ(XmlText(parsed.Root()->getNamespaceURI()), rovadel::com::DirectionsNamespaceURI);
    EXPECT_EQ(XmlText(parsed.Root()->getLocalName()), u"DIRECTIONS");
}

inline std::filesystem::path GoldenFile(const std::string& name)
{
    return std::filesystem::path(ROVADEL_COM_GOLDEN) / name;
}

// Compares the text, as UTF-8, with the golden file name exactly.
inline void ExpectGolden(const std::string& name, const std::u16string& text)
{
    rovadel::test::ExpectGoldenFile(GoldenFile(name), rovadel::crt::Utf16ToUtf8(text));
}
} // namespace comtest
