#include "CRawDomXmlParserImpl.h"

#include "core/XmlDom.h"
#include "core/dirgen_xml_error.h"
#include "platform/win/Crt.h"

#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>

namespace QXML
{

namespace
{

// No entity may be declared (see CConfigDomParser), so only character references and the
// predefined entities are left; the limit stays as a second line of defence.
constexpr XMLSize_t kEntityExpansionLimit = 10000;

// The message of a document that declares an entity.
constexpr const char16_t* kEntityDeclared = u"Entity declarations are not allowed";

} // namespace

// The Xerces-C DOM parser, refusing every entity declaration (general or parameter, in the internal
// subset): no configuration file needs one, and a declared entity used many times lets a small file
// grow into a huge text (the expansion limit counts expansions, not their size). The refusal is a
// fatal error at the declaration, which ends the scan at once, before any expansion.
class CConfigDomParser final : public xercesc::XercesDOMParser
{
  public:
    using xercesc::XercesDOMParser::XercesDOMParser;

    void entityDecl(const xercesc::DTDEntityDecl& /*decl*/, bool /*isPEDecl*/,
                    bool /*isIgnored*/) override
    {
        m_entityDeclared = true;
        getScanner()->emitError(xercesc::XMLErrs::EntityExpansionLimitExceeded);
    }

    // Whether the last parse met an entity declaration.
    bool EntityDeclared() const noexcept
    {
        return m_entityDeclared;
    }
    void ResetEntityDeclared() noexcept
    {
        m_entityDeclared = false;
    }

  private:
    bool m_entityDeclared = false;
};

namespace
{

std::u16string MessageOf(const XMLCh* message)
{
    return message != nullptr ? std::u16string(message) : std::u16string();
}

// "<path>:<line>:<column>", the usual way of naming a place in a file.
std::u16string LocationOf(const std::u16string& path, std::uint64_t line, std::uint64_t column)
{
    std::u16string location = path;
    for (const std::uint64_t number : {line, column})
    {
        location += u':';
        for (const char c : std::to_string(number))
            location += static_cast<char16_t>(c);
    }
    return location;
}

} // namespace

CRawDomXmlParserImpl::CRawDomXmlParserImpl()
    : m_parser(std::make_unique<CConfigDomParser>(
          nullptr, xercesc::XMLPlatformUtils::fgMemoryManager, nullptr))
{
    xercesc::XercesDOMParser& parser = *m_parser;
    parser.setValidationScheme(xercesc::XercesDOMParser::Val_Never);
    parser.setDoNamespaces(false);
    parser.setCreateEntityReferenceNodes(false);
    parser.setIncludeIgnorableWhitespace(false);
    parser.setCreateCommentNodes(false);
    // A fatal error fails the whole read (Parse reports the first one), so scanning on is wasted.
    parser.setExitOnFirstFatalError(true);
    // The configuration files need neither a DTD nor outside entities; reading them would let a
    // file pull other files or URLs into its text.
    parser.setLoadExternalDTD(false);
    parser.setDisableDefaultEntityResolution(true);
    // Bounds the expansion of entities declared in the document (character references and the
    // predefined entities do not count), so a small file cannot grow into a huge text.
    m_security.setEntityExpansionLimit(kEntityExpansionLimit);
    parser.setSecurityManager(&m_security);
    parser.setErrorHandler(&m_reporter);
}

CRawDomXmlParserImpl::~CRawDomXmlParserImpl() = default;

xercesc::DOMDocument* CRawDomXmlParserImpl::Parse(const char16_t* path)
{
    const std::u16string pathText = path != nullptr ? path : u"";
    try
    {
        m_reporter.resetErrors();
        m_parser->ResetEntityDeclared();
        // Only regular files are read: a folder makes Xerces-C leak its reader, and a device or
        // pipe (/dev/zero, a FIFO) would block the read or never end.
        std::error_code ignored;
        if (!std::filesystem::is_regular_file(rovadel::crt::NativePath(pathText), ignored))
            throw dirgen_xml_error(u"File not found", pathText, pathText);
        {
            // A local file source: the path is never taken for a URL to fetch.
            const xercesc::LocalFileInputSource source(pathText.c_str());
            m_parser->parse(source);
        }
        xercesc::DOMDocument* const document = m_parser->getDocument();
        if (document == nullptr)
            throw dirgen_xml_error(u"File not found", pathText, pathText);
        if (m_reporter.GetFatalCount() != 0)
        {
            const std::uint64_t line = m_reporter.GetFirstLine();
            const std::uint64_t column = m_reporter.GetFirstColumn();
            throw dirgen_xml_error(LocationOf(pathText, line, column),
                                   m_parser->EntityDeclared() ? std::u16string(kEntityDeclared)
                                                              : m_reporter.GetFirstMessage(),
                                   pathText, line, column);
        }
        return document;
    }
    catch (const dirgen_xml_error&)
    {
        rovadel::crt::fpreset();
        throw;
    }
    catch (const xercesc::DOMException& error)
    {
        rovadel::crt::fpreset();
        throw dirgen_xml_error(pathText, MessageOf(error.getMessage()), pathText);
    }
    catch (const xercesc::OutOfMemoryException&)
    {
        rovadel::crt::fpreset();
        throw std::bad_alloc();
    }
    catch (const std::bad_alloc&)
    {
        rovadel::crt::fpreset();
        throw;
    }
    catch (const xercesc::XMLException& error)
    {
        rovadel::crt::fpreset();
        throw dirgen_xml_error(pathText, MessageOf(error.getMessage()), pathText);
    }
    catch (...)
    {
        rovadel::crt::fpreset();
        throw dirgen_xml_error(pathText, u"", pathText);
    }
}

} // namespace QXML

std::unique_ptr<QXML::CRawDomXmlParserI> CreateRawDomXmlParser()
{
    try
    {
        if (!IsXercesInitialized())
            throw dirgen_xml_error(u"Cannot create XML parser", u"");
        return std::make_unique<QXML::CRawDomXmlParserImpl>();
    }
    catch (const dirgen_xml_error&)
    {
        rovadel::crt::fpreset();
        throw;
    }
    catch (...)
    {
        rovadel::crt::fpreset();
        throw dirgen_xml_error(u"Cannot create XML parser", u"");
    }
}
