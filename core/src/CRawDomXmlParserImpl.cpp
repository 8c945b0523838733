/*
 * Reads a local XML file into a Xerces-C DOM document. CDomRead lets the shared ReadLocalFile
 * drive the parser and ask what came of the parse. Failures come back in an SXercesFailure and are
 * thrown from here once the shared code has returned.
 */
#include "CRawDomXmlParserImpl.h"

#include "XercesFileRead.h"

#include <xercesc/dom/DOMDocument.hpp>

namespace QXML
{

class CConfigDomParser final : public detail::CEntityRefusingParser<xercesc::XercesDOMParser>
{
  public:
    using detail::CEntityRefusingParser<xercesc::XercesDOMParser>::CEntityRefusingParser;
};

namespace
{

class CDomRead final : public detail::CLocalFileRead
{
  public:
    explicit CDomRead(CConfigDomParser& parser) noexcept : m_parser(parser) {}

    void Parse(const xercesc::InputSource& source) override
    {
        // The parser serves one file after another, so a mark left by an earlier file must be
        // cleared before each parse.
        m_parser.ResetEntityDeclared();
        m_parser.parse(source);
    }
    bool MadeDocument() const override { return m_parser.getDocument() != nullptr; }
    bool EntityDeclared() const override { return m_parser.EntityDeclared(); }

  private:
    CConfigDomParser& m_parser;
};

} // namespace

CRawDomXmlParserImpl::CRawDomXmlParserImpl()
    : m_parser(std::make_unique<CConfigDomParser>(
          nullptr, xercesc::XMLPlatformUtils::fgMemoryManager, nullptr))
{
    xercesc::XercesDOMParser& parser = *m_parser;
    detail::SetUpParser(parser, m_reporter, m_security);
    // The tree then has no entity reference or comment nodes, nor white space the parser knows to
    // be ignorable, which callers would have to skip.
    parser.setCreateEntityReferenceNodes(false);
    parser.setIncludeIgnorableWhitespace(false);
    parser.setCreateCommentNodes(false);
}

// Defined here because the unique_ptr needs the complete CConfigDomParser to delete it, and the
// header only declares that class.
CRawDomXmlParserImpl::~CRawDomXmlParserImpl() = default;

// The parser keeps ownership of the returned document: do not release it or use it after this
// reader is gone. A null path is taken as an empty one.
xercesc::DOMDocument* CRawDomXmlParserImpl::Parse(const char16_t* path)
{
    const std::u16string pathText = path != nullptr ? path : u"";
    CDomRead read(*m_parser);
    detail::SXercesFailure failure;
    detail::ReadLocalFile(pathText, m_reporter, read, failure);
    if (failure.failed)
        detail::ThrowXercesFailure(failure);
    return m_parser->getDocument();
}

} // namespace QXML

std::unique_ptr<QXML::CRawDomXmlParserI> CreateRawDomXmlParser()
{
    QXML::detail::SXercesFailure failure;
    std::unique_ptr<QXML::CRawDomXmlParserI> parser =
        QXML::detail::CreateReader([]() -> std::unique_ptr<QXML::CRawDomXmlParserI>
                                   { return std::make_unique<QXML::CRawDomXmlParserImpl>(); },
                                   failure);
    if (!parser)
        QXML::detail::ThrowXercesFailure(failure);
    return parser;
}
