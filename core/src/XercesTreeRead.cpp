// The entry of core's Xerces-C library (XercesReaders.h): the reader of the files that the tree
// reader's own scanner leaves to Xerces-C, building the same tree through CXmlTreeEvents.

#include "XercesFileRead.h"
#include "XercesReaders.h"
#include "platform/win/Module.h"

#include <new>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/framework/XMLAttr.hpp>
#include <xercesc/framework/XMLElementDecl.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/RefVectorOf.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace QXML::detail
{

namespace
{

std::uint32_t LengthOf(const char16_t* text) noexcept
{
    const char16_t* end = text;
    while (*end != 0)
        ++end;
    return static_cast<std::uint32_t>(end - text);
}

// The SAX parser whose scanner events build the tree.
class CXmlTreeBuilder final : public CEntityRefusingParser<xercesc::SAXParser>
{
  public:
    explicit CXmlTreeBuilder(CXmlTreeEvents& events)
        : CEntityRefusingParser(nullptr, xercesc::XMLPlatformUtils::fgMemoryManager, nullptr),
          m_events(events)
    {
        // The SAX parser hands the scanner's events on only to handlers installed on it; this
        // parser takes them itself, the document's and the DTD's (where entity declarations are
        // refused), as the DOM parser does.
        xercesc::XMLScanner& scanner = ScannerOf(getScanner());
        scanner.setDocHandler(this);
        scanner.setDocTypeHandler(this);
    }

    void startDocument() override
    {
        Build([&] { m_events.StartDocument(); });
    }

    void endDocument() override {}

    // The scanner may call this after the scan as well: the tree stays.
    void resetDocument() override {}

    void startElement(const xercesc::XMLElementDecl& decl,
                      unsigned int /*uriId*/,
                      const XMLCh* /*prefixName*/,
                      const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes,
                      XMLSize_t attributeCount,
                      bool isEmpty,
                      bool /*isRoot*/) override
    {
        Build(
            [&]
            {
                SXmlAttribute* list = nullptr;
                if (attributeCount != 0)
                {
                    list = m_events.NewAttributes(attributeCount);
                    for (XMLSize_t i = 0; i < attributeCount; ++i)
                    {
                        const xercesc::XMLAttr* const attribute = attributes.elementAt(i);
                        const XMLCh* const name = attribute->getQName();
                        list[i].name = m_events.Copy(name, LengthOf(name));
                        const XMLCh* const value = attribute->getValue();
                        list[i].valueLength = LengthOf(value);
                        list[i].value = m_events.Copy(value, list[i].valueLength);
                    }
                }
                const XMLCh* const name = decl.getFullName();
                m_events.StartElement(name, LengthOf(name), list, attributeCount, isEmpty);
            });
    }

    void endElement(const xercesc::XMLElementDecl& /*decl*/,
                    unsigned int /*uriId*/,
                    bool /*isRoot*/,
                    const XMLCh* /*prefixName*/) override
    {
        Build([&] { m_events.EndElement(); });
    }

    void docCharacters(const XMLCh* chars, XMLSize_t length, bool cdataSection) override
    {
        Build(
            [&]
            {
                if (cdataSection)
                    m_events.EndText();
                else
                    m_events.Characters(chars, length);
            });
    }

    void docPI(const XMLCh* /*target*/, const XMLCh* /*data*/) override
    {
        Build([&] { m_events.EndText(); });
    }

    void docComment(const XMLCh* /*comment*/) override {}
    void ignorableWhitespace(const XMLCh* /*chars*/,
                             XMLSize_t /*length*/,
                             bool /*cdataSection*/) override
    {
    }
    void startEntityReference(const xercesc::XMLEntityDecl& /*decl*/) override {}
    void endEntityReference(const xercesc::XMLEntityDecl& /*decl*/) override {}
    // The DOM builder refuses a version other than 1.0 and 1.1, which the scanner lets through
    // ("1.5"), with the DOM's exception; so does this builder, so that such a file fails the same.
    void XMLDecl(const XMLCh* version,
                 const XMLCh* /*encoding*/,
                 const XMLCh* /*standalone*/,
                 const XMLCh* /*autoEncoding*/) override
    {
        if (version != nullptr && *version != 0 &&
            !xercesc::XMLString::equals(version, xercesc::XMLUni::fgVersion1_0) &&
            !xercesc::XMLString::equals(version, xercesc::XMLUni::fgVersion1_1))
            throw xercesc::DOMException(xercesc::DOMException::NOT_SUPPORTED_ERR, 0,
                                        xercesc::XMLPlatformUtils::fgMemoryManager);
    }

  private:
    // Runs a step of the build inside the scanner; memory failing is reported as Xerces-C reports
    // its own, so that the scanner unwinds as it does for it.
    template <class Step> static void Build(Step&& step)
    {
        try
        {
            step();
        }
        catch (const std::bad_alloc&)
        {
            throw xercesc::OutOfMemoryException();
        }
    }

    CXmlTreeEvents& m_events;
};

// The reader of the files the plain scanner leaves to Xerces-C.
class CXercesTreeReadImpl final : public CXercesTreeRead, public CLocalFileRead
{
  public:
    explicit CXercesTreeReadImpl(CXmlTreeEvents& events) : m_builder(events), m_events(events)
    {
        SetUpParser(m_builder, m_reporter, m_security);
    }

    void Read(const std::u16string& path, SXercesFailure& failure) override
    {
        ReadLocalFile(path, m_reporter, *this, failure);
    }

    void Parse(const xercesc::InputSource& source) override
    {
        m_builder.ResetEntityDeclared();
        m_events.Clear();
        m_builder.parse(source);
    }
    bool MadeDocument() const override { return m_events.MadeDocument(); }
    bool EntityDeclared() const override { return m_builder.EntityDeclared(); }

  private:
    // The parser refers to both; it is declared last so that it goes first.
    CDOMErrorReporter m_reporter;
    xercesc::SecurityManager m_security;
    CXmlTreeBuilder m_builder;
    CXmlTreeEvents& m_events;
};

std::unique_ptr<CXercesTreeRead> NewTreeRead(CXmlTreeEvents& events, SXercesFailure& failure)
{
    return CreateReader([&]() -> std::unique_ptr<CXercesTreeRead>
                        { return std::make_unique<CXercesTreeReadImpl>(events); },
                        failure);
}

constexpr SXercesReaders kReaders = {
    sizeof(SXercesReaders),
    &NewTreeRead,
};

// Registers the table as the library is loaded.
struct Registration
{
    Registration()
    {
        rovadel::win::OnDemandLibrary::Of(kXercesReadersFile, sizeof(SXercesReaders))
            .Register(&kReaders, kReaders.size);
    }
} const g_registration;

} // namespace

} // namespace QXML::detail
