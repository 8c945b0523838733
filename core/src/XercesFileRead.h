#pragma once

// What the DOM reader and the tree reader share: the parser options, the refusal of entity
// declarations and the read of a local file with its errors.

#include "CDOMErrorReporter.h"
#include "XercesReaders.h"
#include "core/XmlDom.h"
#include "platform/win/Crt.h"

#include <cstdint>
#include <string>
#include <xercesc/framework/XMLErrorCodes.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/util/SecurityManager.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DTDEntityDecl;
class InputSource;
XERCES_CPP_NAMESPACE_END

namespace QXML::detail
{

// No entity may be declared (see CEntityRefusingParser), so only character references and the
// predefined entities are left; the limit stays as a second line of defence.
inline constexpr XMLSize_t kEntityExpansionLimit = 10000;

// The message of a document that declares an entity.
inline constexpr const char16_t* kEntityDeclared = u"Entity declarations are not allowed";

inline xercesc::XMLScanner& ScannerOf(xercesc::XMLScanner* scanner) noexcept { return *scanner; }
inline xercesc::XMLScanner& ScannerOf(const xercesc::XMLScanner& scanner) noexcept
{
    // The SAX parser hands out its scanner read-only; the error is raised on the scanner that
    // the parser runs.
    return const_cast<xercesc::XMLScanner&>(scanner);
}

// A Xerces-C parser refusing every entity declaration (general or parameter, in the internal
// subset): no configuration file needs one, and a declared entity used many times lets a small file
// grow into a huge text (the expansion limit counts expansions, not their size). The refusal is a
// fatal error at the declaration, which ends the scan at once, before any expansion.
template <class Base> class CEntityRefusingParser : public Base
{
  public:
    using Base::Base;

    void entityDecl(const xercesc::DTDEntityDecl& /*decl*/,
                    bool /*isPEDecl*/,
                    bool /*isIgnored*/) override
    {
        m_entityDeclared = true;
        ScannerOf(this->getScanner()).emitError(xercesc::XMLErrs::EntityExpansionLimitExceeded);
    }

    // Whether the last parse met an entity declaration.
    bool EntityDeclared() const noexcept { return m_entityDeclared; }
    void ResetEntityDeclared() noexcept { m_entityDeclared = false; }

  private:
    bool m_entityDeclared = false;
};

// The options of both readers: no validation, no namespaces, the first fatal error ends the scan,
// no external DTD or entity, a bounded number of entity expansions, errors to reporter.
template <class Parser>
void SetUpParser(Parser& parser, CDOMErrorReporter& reporter, xercesc::SecurityManager& security)
{
    parser.setValidationScheme(Parser::Val_Never);
    parser.setDoNamespaces(false);
    // A fatal error fails the whole read (the reader reports the first one), so scanning on is
    // wasted.
    parser.setExitOnFirstFatalError(true);
    // The configuration files need neither a DTD nor outside entities; reading them would let a
    // file pull other files or URLs into its text.
    parser.setLoadExternalDTD(false);
    parser.setDisableDefaultEntityResolution(true);
    // Bounds the expansion of entities declared in the document (character references and the
    // predefined entities do not count), so a small file cannot grow into a huge text.
    security.setEntityExpansionLimit(kEntityExpansionLimit);
    parser.setSecurityManager(&security);
    parser.setErrorHandler(&reporter);
}

// One read of a local file by a parser set up with SetUpParser.
class CLocalFileRead
{
  public:
    virtual ~CLocalFileRead() = default;
    // Parses source with the parser.
    virtual void Parse(const xercesc::InputSource& source) = 0;
    // Whether the parse made a document.
    virtual bool MadeDocument() const = 0;
    // Whether the parse met an entity declaration.
    virtual bool EntityDeclared() const = 0;
};

// Reads the file at path through read, with the errors of CRawDomXmlParserI::Parse left in failure
// (the reporter and the entity flag are reset first); std::bad_alloc when memory fails.
void ReadLocalFile(const std::u16string& path,
                   CDOMErrorReporter& reporter,
                   CLocalFileRead& read,
                   SXercesFailure& failure);

// A new reader made by make; null, with failure "Cannot create XML parser" (empty message), when
// the XML platform did not start or the reader cannot be made.
template <class Make> auto CreateReader(Make&& make, SXercesFailure& failure) -> decltype(make())
{
    try
    {
        if (IsXercesInitialized())
            return make();
    }
    catch (...)
    {
        rovadel::crt::fpreset();
    }
    failure.Set(u"Cannot create XML parser", u"", u"");
    return nullptr;
}

} // namespace QXML::detail
