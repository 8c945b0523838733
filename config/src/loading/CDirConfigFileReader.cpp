#include "loading/CDirConfigFileReader.h"

#include "core/CMyUnkWrap.h"
#include "languages/CMultipleFileLocalizationAccess.h"
#include "model/CDirConfigIm.h"
#include "styles/CDirStylesReader.h"

CDirConfigFileReader::CDirConfigFileReader(CDirConfigDOMParserIm& parser) noexcept
    : m_parser(parser)
{
}

void CDirConfigFileReader::Parse(const char16_t* directionsPath,
                                 const char16_t* resourcesPath,
                                 CMyUnkPtr<CDirConfigI>& out)
{
    CMyUnkPtr<CDirConfigStylesI> styles;
    ParseStylesFile(directionsPath, styles);

    CMyUnkPtr<CMultipleFileLocalizationAccess> languages =
        MakeMyUnk<CMultipleFileLocalizationAccess>();
    languages->Load(resourcesPath, true);
    // A configuration whose default language cannot be read would load but never generate:
    // report the default file's error now rather than at the first request.
    languages->RequireDefaultLanguage();

    CMyUnkPtr<CDirLanguagesI> access(languages);
    out = MakeMyUnk<CDirConfigIm>(styles, access);
}

void CDirConfigFileReader::ParseStylesFile(const char16_t* path, CMyUnkPtr<CDirConfigStylesI>& out)
{
    m_parser.ResetErrors();
    DirConfigDocumentHolder holder;
    QXML::CXmlElement* root = m_parser.LoadDocument(path, holder);
    QXML::CXmlElement* settings = nullptr;
    m_parser.FindChildElement(root, u"Settings", settings);
    CDirConfigDOMParserIm::CPathScope scope(m_parser, u"Settings");
    CDirStylesReader(m_parser).ReadStyles(settings, out);
}
