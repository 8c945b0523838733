#include "loading/CDirConfigFileReader.h"

#include "core/CMyUnkWrap.h"
#include "core/CodeIdentity.h"
#include "core/ThreadLocale.h"
#include "languages/CMultipleFileLocalizationAccess.h"
#include "model/CDirConfigIm.h"
#include "model/CDirConfigStyleIm.h"
#include "platform/win/Crt.h"
#include "styles/CDirStylesReader.h"

#include <bit>
#include <cfenv>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace
{

// The note a file's tree gets when its styles were read whole, self-contained.
constexpr std::string_view kStylesNote = "styles";

// What that note says: which code read them so, by the build ids of the objects that hold the
// readers, core (the tree, texts, numbers) and the platform (integers), and in which rounding of
// the numbers. Another build, or a load in another rounding, finds no note and reads the styles
// at load again.
std::optional<std::string> StylesNoteText()
{
    const auto code = [](auto* function) { return std::bit_cast<const void*>(function); };
    std::optional<std::string> identity =
        CodeIdentityOf({code(&StylesNoteText), code(&TextToDouble), code(&rovadel::crt::wtoi)});
    if (identity)
    {
        identity->insert(0, "styles read whole without an error by ");
        *identity += " rounding " + std::to_string(std::fegetround());
    }
    return identity;
}

// The tree of a styles file whose styles' sections are read when first asked for.
class CLaterStyles final : public CDirConfigStyleSource
{
  public:
    CLaterStyles(DirConfigDocumentHolder holder, QXML::CXmlElement* root, const CMyString& path)
    {
        m_document.holder = std::move(holder);
        m_document.root = root;
        m_document.path = path;
        std::fegetenv(&m_environment);
    }

    void ReadSection(const QXML::CXmlElement* element,
                     EDirStyleSection section,
                     CDirConfigStyleIm& style) override
    {
        // A parser of its own, at the element path of the style, as at load.
        CDirConfigDOMParserIm parser;
        parser.ResetErrors();
        parser.UseDocument(m_document);
        const CDirConfigDOMParserIm::CPathScope settings(parser, u"Settings");
        const CDirConfigDOMParserIm::CPathScope styles(parser, u"Styles");
        const CDirConfigDOMParserIm::CPathScope scope(parser, u"Style");
        CDirStylesReader reader(parser);
        // The numbers are read in the floating-point environment of the load.
        struct SEnvironmentScope
        {
            explicit SEnvironmentScope(const std::fenv_t& load)
            {
                std::fegetenv(&asked);
                std::fesetenv(&load);
            }
            ~SEnvironmentScope() { std::fesetenv(&asked); }
            std::fenv_t asked;
        } const environment(m_environment);
        try
        {
            reader.ReadStyleSection(reader.FindStyleSections(element), section, style);
        }
        catch (const std::bad_alloc&)
        {
            throw;
        }
        catch (const std::exception&)
        {
            // (Not met: this code read the same tree whole without an error. The section would
            // stay empty.)
        }
    }

  private:
    SDirConfigLoadedDocument m_document;
    std::fenv_t m_environment{};
};

} // namespace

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
    // Styles that this very code read whole from these very bytes without an error and without
    // anything but the tree deciding (a self-contained read) read alike again: each style's
    // sections are read when first asked for, and a style no one asks for is never read. Every
    // other file is read whole now, and a self-contained read leaves the note for the next load.
    const std::optional<std::string> note =
        holder->ReadItself() ? StylesNoteText() : std::optional<std::string>();
    if (note && holder->FindNote(kStylesNote, *note))
    {
        holder->ReleaseBytes();
        const std::shared_ptr<CDirConfigStyleSource> later =
            std::make_shared<CLaterStyles>(std::move(holder), root, m_parser.GetFilePath());
        CDirStylesReader(m_parser).ReadStyles(settings, out, later);
        return;
    }
    CDirStylesReader(m_parser).ReadStyles(settings, out);
    if (note && m_parser.ReadSelfContained())
        holder->LeaveNote(kStylesNote, *note);
}
