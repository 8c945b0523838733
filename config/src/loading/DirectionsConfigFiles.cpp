/*
 * Finds the two configuration files under the installation folder, reads them into a
 * configuration, a style set or a language list, and turns a read error into one line of text. The
 * readers that take an error list run on a parser made for that call, and hand over their result
 * only after the read has succeeded. They let exceptions through, while the functions returning an
 * HRESULT work inside RunAtBoundary. Opening the languages locates both files first, then loads
 * the language list alone.
 */
#include "config/DirectionsConfigFiles.h"

#include "com/Module.h"
#include "config/CDirConfigI.h"
#include "config/CDirLanguagesI.h"
#include "core/CMyUnkWrap.h"
#include "core/dirgen_xml_error.h"
#include "languages/CMultipleFileLocalizationAccess.h"
#include "loading/CDirConfigFileReader.h"
#include "parser/CDirConfigDOMParserIm.h"
#include "parser/CXmlParsingErrors.h"
#include "platform/com/Boundary.h"
#include "platform/qm/FileSystemPath.h"
#include "platform/qm/MessageCatalogue.h"
#include "platform/qm/SxS.h"
#include "platform/win/Crt.h"

#include <string>

namespace
{

// Copies the parser's error list out, when the caller asked for it.
void CopyErrors(const CDirConfigDOMParserIm& parser, std::vector<SDirConfigParseError>* errors)
{
    if (errors == nullptr)
        return;
    // The caller's list is replaced, not extended, so a vector reused across calls holds only the
    // latest read's errors. A parser without a list counts as zero errors.
    errors->clear();
    const CXmlParsingErrors* list = parser.GetErrors();
    const std::uint32_t count = list != nullptr ? list->GetCount() : 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const auto index = static_cast<std::int32_t>(i);
        errors->push_back({list->GetMessage(index), list->GetContext(index)});
    }
}

// Runs read on a parser of its own and copies its errors out on every way out.
template <class Read> void WithParser(std::vector<SDirConfigParseError>* errors, Read&& read)
{
    CDirConfigDOMParserIm parser;
    try
    {
        read(parser);
    }
    catch (...)
    {
        // The errors must be taken before the rethrow: the parser is local, and its list goes with
        // it once the exception leaves this function.
        CopyErrors(parser, errors);
        throw;
    }
    CopyErrors(parser, errors);
}

HRESULT ReportMissing(const qm::FileSystemPath& path, qm::String* message)
{
    // The text is optional; the return code alone already tells a missing file from other
    // failures.
    if (message != nullptr)
        message->Format(qm::IDS_CONFIG_FILE_MISSING, rovadel::com::ResourceModule(), path.c_str());
    return DIRECTIONS_E_CONFIG_FILE_MISSING;
}

std::u16string Decimal(std::uint64_t number)
{
    // Decimal digits are ASCII, so widening each char gives the same digit in UTF-16.
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

std::u16string DescribeConfigError(const dirgen_xml_error& error)
{
    const std::u16string context = rovadel::crt::Utf8ToUtf16(error.what());
    const std::u16string& file = error.file();
    std::u16string message = error.message();
    std::u16string text;
    if (file.empty())
        text = context;
    else if (error.line() > 0)
        text = file + u":" + Decimal(error.line()) + u":" + Decimal(error.column());
    else if (context.size() > file.size() + 2 && context.starts_with(file + u" :"))
        // The settings reader's context: the file, " :" and the element path.
        text = file + u": " + context.substr(file.size() + 2);
    else
    {
        text = file;
        // "File not found" has the path for its message.
        if (message == file)
            message = context;
    }
    // An empty message adds nothing, so the text does not end in a dangling colon.
    if (!message.empty())
        text += u": " + message;
    return text;
}

HRESULT FindDirectionsConfigFiles(qm::String& directionsPath,
                                  qm::String& resourcesPath,
                                  qm::String* message)
{
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            const std::u16string installation = qm::TOVUSxS::GetCurrentInstallDir();
            if (installation.empty())
                return E_UNEXPECTED;
            qm::FileSystemPath folder(installation);
            folder.AppendFile(u"Rovadel").AppendFile(u"Directions");
            // AppendFile changes the path it is called on, so each file name goes onto its own
            // copy of the folder.
            qm::FileSystemPath directions = folder;
            directions.AppendFile(u"directions.xml");
            qm::FileSystemPath resources = folder;
            resources.AppendFile(u"resources.xml");

            // The styles file is checked first, so when both are missing the message names
            // directions.xml. The two output paths are assigned only after both checks pass; a
            // failure leaves them as they were.
            if (!directions.Exists())
                return ReportMissing(directions, message);
            if (!resources.Exists())
                return ReportMissing(resources, message);
            directionsPath = qm::String(directions.GetPath());
            resourcesPath = qm::String(resources.GetPath());
            return S_OK;
        });
}

void LoadDirectionsConfig(const char16_t* directionsPath,
                          const char16_t* resourcesPath,
                          CMyUnkPtr<CDirConfigI>& config,
                          std::vector<SDirConfigParseError>* errors)
{
    WithParser(errors,
               [&](CDirConfigDOMParserIm& parser)
               {
                   CMyUnkPtr<CDirConfigI> root;
                   CDirConfigFileReader(parser).Parse(directionsPath, resourcesPath, root);
                   config = root;
               });
}

void ParseStylesFile(const char16_t* path,
                     CMyUnkPtr<CDirConfigStylesI>& styles,
                     std::vector<SDirConfigParseError>* errors)
{
    WithParser(errors,
               [&](CDirConfigDOMParserIm& parser)
               {
                   CMyUnkPtr<CDirConfigStylesI> read;
                   CDirConfigFileReader(parser).ParseStylesFile(path, read);
                   styles = read;
               });
}

HRESULT OpenDirectionsLanguages(CMyUnkPtr<CDirLanguagesI>& languages)
{
    qm::String directionsPath;
    qm::String resourcesPath;
    const HRESULT located = FindDirectionsConfigFiles(directionsPath, resourcesPath);
    if (FAILED(located))
        return located;
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            CMyUnkPtr<CMultipleFileLocalizationAccess> access =
                MakeMyUnk<CMultipleFileLocalizationAccess>();
            // Load keeps its failure instead of throwing, so the error has to be asked for here.
            // Without this check a failed load would hand out an object with no languages and
            // S_OK. Rethrowing inside the lambda sends it through RunAtBoundary like any other
            // exception.
            access->Load(resourcesPath.c_str());
            if (const std::exception_ptr error = access->GetLoadError())
                std::rethrow_exception(error);
            languages = CMyUnkPtr<CDirLanguagesI>(access);
            return S_OK;
        });
}
