/*
 * Builds XML documents through COM-style DOM interfaces and compares the text they write,
 * character for character. Each test starts with a fresh document, which makes the elements,
 * attributes and texts; these are linked into a tree and written by get_xml or save. Much of the
 * checking concerns identity and ownership: which node is handed back, when a text or attribute
 * gets a node of its own, and how long nodes live without their document. Failures are expected as
 * exact result codes.
 */
#include "platform/qm/XmlDom.h"

#include "platform/com/AutomationOwners.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Counted.h"
#include "platform/win/Crt.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using rovadel::com::BstrOwner;
using rovadel::com::VariantOwner;

constexpr char16_t kUri[] = u"http://www.rovadel.org/kovala/directions";

class XmlDomTest : public ::testing::Test
{
  protected:
    // An assertion that fails here keeps the test body from running, so no test works on a null
    // document.
    void SetUp() override
    {
        ASSERT_EQ(S_OK,
                  QmCreateXML(CLSID_DOMDocument60, IidOf<IXMLDOMDocument>(), document.PutVoid()));
    }

    // Makes an element in the shared namespace, not yet attached to any parent. A prefix in the
    // name, as in RV:PATH, is bound to the same address.
    ComPtr<IXMLDOMElement> Element(const char16_t* name)
    {
        VariantOwner type;
        type.Get()->vt = VT_I4;
        type.Get()->lVal = NODE_ELEMENT;
        ComPtr<IXMLDOMNode> node;
        // EXPECT and not ASSERT, here and in the other helpers with a result, because ASSERT can
        // only be used in functions returning void.
        EXPECT_EQ(S_OK, document->createNode(*type, BstrOwner(name), BstrOwner(kUri), node.Put()));
        return node.As<IXMLDOMElement>();
    }

    // Goes the long way through an attribute node, unlike setAttribute, which the later tests use
    // to set a value by name. A null value is passed on as a VT_BSTR with a null pointer.
    void SetAttribute(IXMLDOMElement* element, const char16_t* name, const char16_t* value)
    {
        ComPtr<IXMLDOMAttribute> attribute;
        ASSERT_EQ(S_OK, document->createAttribute(BstrOwner(name), attribute.Put()));
        BstrOwner text(value == nullptr ? u"" : value);
        // A plain VARIANT that only borrows the string: text owns it and frees it, so v is not
        // cleared.
        VARIANT v;
        v.vt = VT_BSTR;
        v.bstrVal = value == nullptr ? nullptr : text.Get();
        ASSERT_EQ(S_OK, attribute->put_value(v));
        // The null second argument means that a replaced attribute is not asked for.
        ASSERT_EQ(S_OK, element->setAttributeNode(attribute.Get(), nullptr));
    }

    // Returns the node that appendChild hands out, which the removal tests need to name the child
    // they take away.
    ComPtr<IXMLDOMNode> AppendText(IXMLDOMNode* parent, const char16_t* text)
    {
        ComPtr<IXMLDOMText> node;
        EXPECT_EQ(S_OK, document->createTextNode(BstrOwner(text), node.Put()));
        ComPtr<IXMLDOMNode> appended;
        EXPECT_EQ(S_OK, parent->appendChild(node.Get(), appended.Put()));
        return appended;
    }

    std::u16string Xml(IXMLDOMNode* node)
    {
        BstrOwner xml;
        EXPECT_EQ(S_OK, node->get_xml(xml.Put()));
        return std::u16string(xml.View());
    }

    // The set-up of the directions document: settings, processing instruction, root element.
    ComPtr<IXMLDOMElement> StartDirectionsDocument()
    {
        EXPECT_EQ(S_OK, document->put_async(VARIANT_FALSE));
        EXPECT_EQ(S_OK, document->put_resolveExternals(VARIANT_FALSE));
        EXPECT_EQ(S_OK, document->put_preserveWhiteSpace(VARIANT_TRUE));
        EXPECT_EQ(S_OK, document->put_validateOnParse(VARIANT_FALSE));
        ComPtr<IXMLDOMProcessingInstruction> pi;
        EXPECT_EQ(S_OK, document->createProcessingInstruction(
                            BstrOwner(u"xml"), BstrOwner(u"version='1.0'"), pi.Put()));
        EXPECT_EQ(S_OK, document->appendChild(pi.Get(), nullptr));
        ComPtr<IXMLDOMElement> root = Element(u"RV:DIRECTIONS");
        SetAttribute(root.Get(), u"version", u"1.0");
        // The root declares its namespace through ordinary attributes. Descendants then find the
        // declaration on an ancestor and do not repeat it.
        SetAttribute(root.Get(), u"xmlns:RV", kUri);
        SetAttribute(root.Get(), u"xmlns", kUri);
        EXPECT_EQ(S_OK, document->appendChild(root.Get(), nullptr));
        return root;
    }

    ComPtr<IXMLDOMDocument> document;
};

TEST_F(XmlDomTest, TheEmptyContainerDocumentIsExactlyItsInstructionAndRootElement)
{
    StartDirectionsDocument();
    // Written as a whole document, the instruction and the root are each followed by a line break.
    // A single node written by itself gets none.
    EXPECT_EQ(
        u"<?xml version='1.0'?>\n"
        u"<RV:DIRECTIONS version=\"1.0\" xmlns:RV=\"http://www.rovadel.org/kovala/directions\""
        u" xmlns=\"http://www.rovadel.org/kovala/directions\"/>\n",
        Xml(document.Get()));
    // Set to the opposite of the expected value, so a getter that writes nothing would be noticed.
    VARIANT_BOOL value = VARIANT_TRUE;
    EXPECT_EQ(S_OK, document->get_resolveExternals(&value));
    EXPECT_EQ(VARIANT_FALSE, value);
    EXPECT_EQ(S_OK, document->get_preserveWhiteSpace(&value));
    EXPECT_EQ(VARIANT_TRUE, value);
}

TEST_F(XmlDomTest, WhitespaceTextNodesAreKeptAndChildrenInheritTheNamespace)
{
    ComPtr<IXMLDOMElement> root = StartDirectionsDocument();
    // Indentation is not added by the writer; each line break in the result comes from a text node
    // such as this one.
    AppendText(root.Get(), u"\n  ");
    ComPtr<IXMLDOMElement> route = Element(u"ROUTE");
    SetAttribute(route.Get(), u"id", u"1");
    AppendText(route.Get(), u"\n    ");
    // The child already holds its own text when it is attached, and brings it along.
    ASSERT_EQ(S_OK, root->appendChild(route.Get(), nullptr));
    AppendText(root.Get(), u"\n");
    EXPECT_EQ(
        u"<RV:DIRECTIONS version=\"1.0\" xmlns:RV=\"http://www.rovadel.org/kovala/directions\""
        u" xmlns=\"http://www.rovadel.org/kovala/directions\">\n  <ROUTE id=\"1\">\n    "
        u"</ROUTE>\n</RV:DIRECTIONS>",
        Xml(root.Get()));
}

TEST_F(XmlDomTest, AnElementOutsideADeclaringAncestorDeclaresItsNamespace)
{
    // The element has no parent whose declaration it could use, so the writer adds one although no
    // xmlns attribute was set.
    EXPECT_EQ(u"<ROUTE xmlns=\"http://www.rovadel.org/kovala/directions\"/>",
              Xml(Element(u"ROUTE").Get()));
}

TEST_F(XmlDomTest, AttributeValuesAndTextsAreEscaped)
{
    ComPtr<IXMLDOMElement> element = Element(u"STRING");
    // Inside an attribute, quotes, tabs and line breaks are written as references, because a
    // parser would end the value at a quote and turn a raw tab or line break into a space.
    SetAttribute(element.Get(), u"text", u"A & B <\"quoted\">\ttab\nline");
    SetAttribute(element.Get(), u"style", nullptr);
    // In text only &, < and > are replaced; quotes have no meaning there and stay.
    AppendText(element.Get(), u"x < y & z > 0 \"kept\"");
    EXPECT_EQ(u"<STRING xmlns=\"http://www.rovadel.org/kovala/directions\" text=\"A &amp; B "
              u"&lt;&quot;quoted&quot;&gt;&#9;tab&#10;line\" style=\"\">x &lt; y &amp; z &gt; 0 "
              u"\"kept\"</STRING>",
              Xml(element.Get()));
}

TEST_F(XmlDomTest, ARemovedTextNodeIsGone)
{
    ComPtr<IXMLDOMElement> path = Element(u"PATH");
    // Two texts with the same content, so the removal has to go by node and not by value.
    AppendText(path.Get(), u"\n      ");
    ComPtr<IXMLDOMNode> last = AppendText(path.Get(), u"\n      ");
    ComPtr<IXMLDOMNode> removed;
    ASSERT_EQ(S_OK, path->removeChild(last.Get(), removed.Put()));
    EXPECT_EQ(last, removed);
    // Once removed, the node is no longer a child, and a second removal is refused.
    EXPECT_EQ(E_INVALIDARG, path->removeChild(last.Get(), nullptr));
    EXPECT_EQ(u"<PATH xmlns=\"http://www.rovadel.org/kovala/directions\">\n      </PATH>",
              Xml(path.Get()));
}

TEST_F(XmlDomTest, TextsAppendedWithoutANodeAreWrittenAndGetOneWhenAskedFor)
{
    ComPtr<IXMLDOMElement> path = Element(u"PATH");
    // Asks the given node for its text-appending interface and passes either an owned string or
    // null. Used below for the empty text and for a parent that cannot take children.
    const auto append = [](IXMLDOMNode* parent, const char16_t* text)
    {
        ComPtr<IXMLDOMAppendText> appender;
        EXPECT_EQ(S_OK, parent->QueryInterface(IidOf<IXMLDOMAppendText>(), appender.PutVoid()));
        BstrOwner owned(text == nullptr ? u"" : text);
        return appender->appendText(text == nullptr ? nullptr : owned.Get());
    };
    BstrOwner first(u"\n  "), last(u"x & y");
    ComPtr<IXMLDOMAppendText> appender;
    // The same element seen through another interface, so texts added here and children added with
    // appendChild share one order.
    ASSERT_EQ(S_OK, path->QueryInterface(IidOf<IXMLDOMAppendText>(), appender.PutVoid()));
    ASSERT_EQ(S_OK, appender->appendText(first.Get()));
    ASSERT_EQ(S_OK, path->appendChild(Element(u"DIRECTION").Get(), nullptr));
    ASSERT_EQ(S_OK, appender->appendText(last.Get()));
    // DIRECTION repeats the namespace because PATH carries no xmlns attribute; the declaration on
    // PATH is only added while writing and does not count for its children.
    EXPECT_EQ(u"<PATH xmlns=\"http://www.rovadel.org/kovala/directions\">\n  "
              u"<DIRECTION xmlns=\"http://www.rovadel.org/kovala/directions\"/>x &amp; y</PATH>",
              Xml(path.Get()));
    BstrOwner text;
    ASSERT_EQ(S_OK, path->get_text(text.Put()));
    // The text of an element joins the texts below it without escapes: "\n  ", nothing from
    // DIRECTION, then "x & y".
    EXPECT_EQ(u"\n  x & y", text.View());

    // Asked for, the text gets a node, the same each time, that can be taken out.
    ComPtr<IXMLDOMNode> node, again, parent;
    ASSERT_EQ(S_OK, path->get_lastChild(node.Put()));
    ASSERT_EQ(S_OK, path->get_lastChild(again.Put()));
    // The same pointer both times: the node made on the first request is kept and not made anew.
    EXPECT_EQ(node, again);
    std::int32_t type = 0;
    ASSERT_EQ(S_OK, node->get_nodeType(&type));
    EXPECT_EQ(NODE_TEXT, type);
    ASSERT_EQ(S_OK, node->get_text(text.Put()));
    EXPECT_EQ(u"x & y", text.View());
    ASSERT_EQ(S_OK, node->get_parentNode(parent.Put()));
    // Both sides are compared as IXMLDOMNode, the interface type that get_parentNode returns.
    EXPECT_EQ(path.As<IXMLDOMNode>(), parent);
    ASSERT_EQ(S_OK, path->removeChild(node.Get(), nullptr));
    // From here on node is the first text. It also serves at the end of the test as the text that
    // refuses children.
    ASSERT_EQ(S_OK, path->get_firstChild(node.Put()));
    ASSERT_EQ(S_OK, node->get_text(text.Put()));
    EXPECT_EQ(u"\n  ", text.View());
    EXPECT_EQ(u"<PATH xmlns=\"http://www.rovadel.org/kovala/directions\">\n  "
              u"<DIRECTION xmlns=\"http://www.rovadel.org/kovala/directions\"/></PATH>",
              Xml(path.Get()));

    // The empty text is a child, as an empty text node is; a text holds no children.
    ComPtr<IXMLDOMElement> empty = Element(u"STRINGS");
    ASSERT_EQ(S_OK, append(empty.Get(), nullptr));
    // With an empty text as its child the element is written with a start and an end tag, not in
    // the short form.
    EXPECT_EQ(u"<STRINGS xmlns=\"http://www.rovadel.org/kovala/directions\"></STRINGS>",
              Xml(empty.Get()));
    EXPECT_EQ(E_FAIL, append(node.Get(), u"t"));
}

TEST_F(XmlDomTest, SettingAnAttributeAgainReplacesItInPlace)
{
    ComPtr<IXMLDOMElement> element = Element(u"POINT");
    SetAttribute(element.Get(), u"x", u"1");
    SetAttribute(element.Get(), u"y", u"2");
    // The third call changes the value of x but not its position: x stays before y.
    SetAttribute(element.Get(), u"x", u"3");
    EXPECT_EQ(u"<POINT xmlns=\"http://www.rovadel.org/kovala/directions\" x=\"3\" y=\"2\"/>",
              Xml(element.Get()));
    VariantOwner value;
    EXPECT_EQ(S_OK, element->getAttribute(BstrOwner(u"x"), value.Put()));
    EXPECT_EQ(u"3", std::u16string_view(value->bstrVal));
}

// Attributes set by name keep no node of their own: one is made when a replaced attribute is
// handed back, and a node set in its place is the attribute from then on.
TEST_F(XmlDomTest, AttributesSetByNameAreReadReplacedAndHandedBackInTheirPlace)
{
    ComPtr<IXMLDOMElement> element = Element(u"POINT");
    auto set = [&](const char16_t* name, VARIANT value)
    { return element->setAttribute(BstrOwner(name), value); };
    // These own the strings that the VARIANT below only points to, so they must outlive each call
    // that uses it.
    BstrOwner one(u"1"), two(u"2"), five(u"5");
    VARIANT text{};
    text.vt = VT_BSTR;
    text.bstrVal = one.Get();
    ASSERT_EQ(S_OK, set(u"x", text));
    text.bstrVal = two.Get();
    ASSERT_EQ(S_OK, set(u"y", text));
    VARIANT number{};
    number.vt = VT_I4;
    number.lVal = 7;
    // A number is stored as its text, so z reads "7" in the output.
    ASSERT_EQ(S_OK, set(u"z", number));
    // A null string gives an empty value, and the attribute is still written.
    text.bstrVal = nullptr;
    ASSERT_EQ(S_OK, set(u"empty", text));
    // A name may not begin with a digit. The failed call adds nothing, as the full output further
    // down shows.
    EXPECT_EQ(E_FAIL, set(u"1st", number));
    VariantOwner value;
    EXPECT_EQ(S_OK, element->getAttribute(BstrOwner(u"y"), value.Put()));
    EXPECT_EQ(u"2", std::u16string_view(value->bstrVal));

    // A node put in the place of x hands x back as a node of its own, outside the element.
    ComPtr<IXMLDOMAttribute> x;
    ASSERT_EQ(S_OK, document->createAttribute(BstrOwner(u"x"), x.Put()));
    text.bstrVal = BstrOwner(u"3").Detach();
    ASSERT_EQ(S_OK, x->put_value(text));
    // Freed right after the call, which the attribute survives because put_value keeps a copy of
    // its own.
    SysFreeString(text.bstrVal);
    ComPtr<IXMLDOMAttribute> replaced;
    // The element knew x only by name and value, so the old attribute is first turned into a node,
    // with value "1", before it is handed out.
    ASSERT_EQ(S_OK, element->setAttributeNode(x.Get(), replaced.Put()));
    ASSERT_TRUE(replaced);
    BstrOwner name;
    ASSERT_EQ(S_OK, replaced->get_nodeName(name.Put()));
    EXPECT_EQ(u"x", name.View());
    VariantOwner old;
    ASSERT_EQ(S_OK, replaced->get_value(old.Put()));
    EXPECT_EQ(u"1", std::u16string_view(old->bstrVal));
    ComPtr<IXMLDOMNode> parent;
    // S_FALSE reports that there is no parent, which is not an error.
    EXPECT_EQ(S_FALSE, replaced->get_parentNode(parent.Put()));
    // Setting a node on the element that already has it is accepted.
    EXPECT_EQ(S_OK, element->setAttributeNode(x.Get(), nullptr));

    // The node set is the attribute: its new value is the element's.
    text.bstrVal = BstrOwner(u"4").Detach();
    ASSERT_EQ(S_OK, x->put_value(text));
    SysFreeString(text.bstrVal);
    EXPECT_EQ(u"<POINT xmlns=\"http://www.rovadel.org/kovala/directions\" x=\"4\" y=\"2\" "
              u"z=\"7\" empty=\"\"/>",
              Xml(element.Get()));
    ComPtr<IXMLDOMElement> other = Element(u"POINT");
    // The node still belongs to the first element, and an attribute node can have only one owner.
    EXPECT_EQ(E_INVALIDARG, other->setAttributeNode(x.Get(), nullptr));

    // Set by name again, x leaves its node, which another element may then take; so may the
    // node handed back.
    text.bstrVal = five.Get();
    ASSERT_EQ(S_OK, set(u"x", text));
    // Gives the second element the old x with value "1", which the next call replaces.
    ASSERT_EQ(S_OK, other->setAttributeNode(replaced.Get(), nullptr));
    ComPtr<IXMLDOMAttribute> none;
    // Setting x by name gave the element a plain value, "5", and left this node free with its "4".
    // It takes the place of the earlier node, which comes back as the very same object.
    ASSERT_EQ(S_OK, other->setAttributeNode(x.Get(), none.Put()));
    EXPECT_TRUE(replaced == none);
    EXPECT_EQ(u"<POINT xmlns=\"http://www.rovadel.org/kovala/directions\" x=\"5\" y=\"2\" "
              u"z=\"7\" empty=\"\"/>",
              Xml(element.Get()));
    EXPECT_EQ(u"<POINT xmlns=\"http://www.rovadel.org/kovala/directions\" x=\"4\"/>",
              Xml(other.Get()));
}

// Names alike in length and in their first, middle and last letters meet in the document's
// table of shared names; each stays its own attribute, set again in its place.
TEST_F(XmlDomTest, AlikeNamesStayDistinctAttributesInTheirOrder)
{
    ComPtr<IXMLDOMElement> element = Element(u"E");
    std::u16string expected = u"<E xmlns=\"http://www.rovadel.org/kovala/directions\"";
    std::vector<std::u16string> names;
    // Makes twelve names from "namaz" to "ncmdz" that differ only in their second and fourth
    // letters.
    for (char16_t a = u'a'; a < u'd'; ++a)
        for (char16_t b = u'a'; b < u'e'; ++b)
            names.push_back(std::u16string{u'n', a, u'm', b, u'z'});
    // The first round creates every attribute with the value "0". The second sets each one again
    // to its own letter, a to l, so a mix-up between two names would show as a wrong or leftover
    // value.
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            BstrOwner value(round == 0 ? u"0" : std::u16string(1, static_cast<char16_t>(u'a' + i)));
            VARIANT text{};
            text.vt = VT_BSTR;
            text.bstrVal = value.Get();
            ASSERT_EQ(S_OK, element->setAttribute(BstrOwner(names[i]), text));
        }
    // The expected text follows the order of creation, which the second round must not change.
    for (std::size_t i = 0; i < names.size(); ++i)
        expected += u" " + names[i] + u"=\"" + static_cast<char16_t>(u'a' + i) + u"\"";
    EXPECT_EQ(expected + u"/>", Xml(element.Get()));
}

TEST_F(XmlDomTest, NodesRefuseBadNamesCyclesAndChildrenOfTexts)
{
    ComPtr<IXMLDOMElement> bad;
    EXPECT_EQ(E_FAIL, document->createElement(BstrOwner(u"1st"), bad.Put()));
    // A space cannot be part of a name either.
    EXPECT_EQ(E_FAIL, document->createElement(BstrOwner(u"a b"), bad.Put()));
    ComPtr<IXMLDOMElement> outer = Element(u"A");
    ComPtr<IXMLDOMElement> inner = Element(u"B");
    ASSERT_EQ(S_OK, outer->appendChild(inner.Get(), nullptr));
    // outer is already the parent of inner, so this would close a cycle. The next line tries the
    // shortest one, a node inside itself.
    EXPECT_EQ(E_INVALIDARG, inner->appendChild(outer.Get(), nullptr));
    EXPECT_EQ(E_INVALIDARG, outer->appendChild(outer.Get(), nullptr));
    ComPtr<IXMLDOMNode> text = AppendText(outer.Get(), u"t");
    EXPECT_EQ(E_FAIL, text->appendChild(Element(u"C").Get(), nullptr));
    // An unknown class id is refused even though the requested interface exists.
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE,
              QmCreateXML(GUID_NULL, IidOf<IXMLDOMDocument>(), bad.PutVoid()));
}

// A node of no DOM: every operation refused.
class ForeignNode final : public rovadel::com::Counted<IXMLDOMText>
{
  public:
    // Takes the reference that the owning pointer in the test below receives through Attach.
    ForeignNode() { AddRef(); }
    HRESULT get_nodeType(std::int32_t*) override { return E_NOTIMPL; }
    HRESULT get_nodeName(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_text(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_parentNode(IXMLDOMNode**) override { return E_NOTIMPL; }
    HRESULT hasChildNodes(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT get_firstChild(IXMLDOMNode**) override { return E_NOTIMPL; }
    HRESULT get_lastChild(IXMLDOMNode**) override { return E_NOTIMPL; }
    HRESULT appendChild(IXMLDOMNode*, IXMLDOMNode**) override { return E_NOTIMPL; }
    HRESULT removeChild(IXMLDOMNode*, IXMLDOMNode**) override { return E_NOTIMPL; }
    HRESULT get_xml(BSTR*) override { return E_NOTIMPL; }
};

TEST_F(XmlDomTest, NodesOfNoDomAreRefusedAndElementsKeepTheirOwnNamespace)
{
    ComPtr<IXMLDOMElement> root = Element(u"A");
    const auto foreign = ComPtr<IXMLDOMText>::Attach(new ForeignNode());
    // The node itself answers E_NOTIMPL, so E_INVALIDARG shows that the element refused it without
    // relying on its methods.
    EXPECT_EQ(E_INVALIDARG, root->appendChild(foreign.Get(), nullptr));
    EXPECT_EQ(E_INVALIDARG, root->removeChild(foreign.Get(), nullptr));
    EXPECT_EQ(E_INVALIDARG, root->appendChild(nullptr, nullptr));

    // Elements made one after the other in two namespaces.
    VariantOwner type;
    type.Get()->vt = VT_I4;
    type.Get()->lVal = NODE_ELEMENT;
    // The first namespace returns after another one was used, under the same element name, so
    // neither the name nor the last namespace may decide what a new element gets.
    for (const char16_t* uri : {u"urn:b", u"urn:a", u"urn:b"})
    {
        ComPtr<IXMLDOMNode> child;
        ASSERT_EQ(S_OK, document->createNode(*type, BstrOwner(u"B"), BstrOwner(uri), child.Put()));
        ASSERT_EQ(S_OK, root->appendChild(child.Get(), nullptr));
    }
    EXPECT_EQ(u"<A xmlns=\"http://www.rovadel.org/kovala/directions\"><B xmlns=\"urn:b\"/>"
              u"<B xmlns=\"urn:a\"/><B xmlns=\"urn:b\"/></A>",
              Xml(root.Get()));
}

TEST_F(XmlDomTest, SaveWritesTheTextAsUtf8)
{
    ComPtr<IXMLDOMElement> root = StartDirectionsDocument();
    SetAttribute(root.Get(), u"name", u"Stra\u00dfe");
    // The process id keeps test runs at the same time from writing the same file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("rovadel-dom-" + std::to_string(::getpid()) + ".xml");
    BstrOwner path(rovadel::crt::Utf8ToUtf16(file.string()));
    VARIANT destination;
    destination.vt = VT_BSTR;
    destination.bstrVal = path.Get();
    ASSERT_EQ(S_OK, document->save(destination));
    // Opened in binary mode so that the bytes are compared exactly as they were written.
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    // Removed before the checks, so a failed comparison leaves no file behind.
    std::filesystem::remove(file);
    // The file holds the same text that get_xml returns, only as UTF-8 and with no byte order mark
    // in front.
    EXPECT_EQ(rovadel::crt::Utf16ToUtf8(Xml(document.Get())), content.str());
    // Looks for the two UTF-8 bytes of the sharp s. The literal is split because the e after \x9f
    // would be read as another hex digit.
    EXPECT_NE(std::string::npos, content.str().find("Stra\xc3\x9f"
                                                    "e"));
    VARIANT none;
    // Only a path in a VT_BSTR is accepted as destination in this test; an empty VARIANT is
    // refused.
    none.vt = VT_EMPTY;
    EXPECT_EQ(E_INVALIDARG, document->save(none));
}
} // namespace

TEST_F(XmlDomTest, NodesOutliveTheirDocumentAndMoveBetweenDocuments)
{
    // Nodes of a released document keep their names, values and texts.
    ComPtr<IXMLDOMElement> kept = Element(u"RV:PATH");
    SetAttribute(kept.Get(), u"fromStop", u"West Oakland Station");
    AppendText(kept.Get(), u"\n  ");
    ComPtr<IXMLDOMProcessingInstruction> pi;
    ASSERT_EQ(S_OK, document->createProcessingInstruction(BstrOwner(u"xml"),
                                                          BstrOwner(u"version='1.0'"), pi.Put()));
    // Drops the fixture's only reference to the document while the element and the instruction are
    // still held.
    document = nullptr;
    EXPECT_EQ(u"<RV:PATH xmlns:RV=\"http://www.rovadel.org/kovala/directions\" "
              u"fromStop=\"West Oakland Station\">\n  </RV:PATH>",
              Xml(kept.Get()));
    // The instruction is written on its own here, so no line break follows it.
    EXPECT_EQ(u"<?xml version='1.0'?>", Xml(pi.Get()));

    // Appended into a second document, the node and its children are written there, also after
    // the second document is released and the element holds the last reference.
    ASSERT_EQ(S_OK, QmCreateXML(CLSID_DOMDocument60, IidOf<IXMLDOMDocument>(), document.PutVoid()));
    ComPtr<IXMLDOMElement> root = Element(u"RV:DIRECTIONS");
    // The element was made by the first, already released document, and is accepted without being
    // imported first.
    ASSERT_EQ(S_OK, root->appendChild(kept.Get(), nullptr));
    // From here the tree is the only holder of the element, and after the next line root is the
    // only way into the tree.
    kept = nullptr;
    document = nullptr;
    // RV:PATH declares its prefix again because the root has no xmlns:RV attribute of its own,
    // only the declaration added while writing.
    EXPECT_EQ(u"<RV:DIRECTIONS xmlns:RV=\"http://www.rovadel.org/kovala/directions\">"
              u"<RV:PATH xmlns:RV=\"http://www.rovadel.org/kovala/directions\" "
              u"fromStop=\"West Oakland Station\">\n  </RV:PATH></RV:DIRECTIONS>",
              Xml(root.Get()));
}
