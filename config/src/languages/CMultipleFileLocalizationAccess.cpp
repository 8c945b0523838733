#include "languages/CMultipleFileLocalizationAccess.h"

#include "config/CDirConfigResourceI.h"
#include "config/DirectionsConfigFiles.h"
#include "core/DirectionsWarning.h"
#include "core/XmlTree.h"
#include "core/dirgen_xml_error.h"
#include "languages/CDirLanguageReader.h"
#include "model/DirConfigModelHelpers.h"
#include "parser/CDirConfigDOMParserIm.h"
#include "platform/win/Crt.h"
#include "platform/win/FileFind.h"

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace crt = rovadel::crt;

namespace
{

// Closes a directory search on every way out; Close reports a failing close.
class CFindHandle
{
  public:
    explicit CFindHandle(HANDLE handle) noexcept : m_handle(handle) {}
    CFindHandle(const CFindHandle&) = delete;
    CFindHandle& operator=(const CFindHandle&) = delete;
    ~CFindHandle()
    {
        if (IsOpen())
            ::FindClose(m_handle);
    }

    bool IsOpen() const noexcept { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const noexcept { return m_handle; }
    void Close()
    {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        if (::FindClose(handle) == FALSE)
            throw std::runtime_error("Generic exception");
    }

  private:
    HANDLE m_handle;
};

// The language ids of default files read in this process, by path, with the digest of the text
// each was read from: a list of languages opened again over an unchanged file answers its id
// without loading the whole file for it. Only ids read without failure are kept, so a file that
// fails fails the same way every time.
class CKnownLanguageIds
{
  public:
    // The digest of the file's text; none when it cannot be read (the load then reports why).
    static std::optional<std::size_t> DigestOf(const char16_t* path)
    {
        std::ifstream file(crt::NativePath(path), std::ios::binary | std::ios::ate);
        const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
        if (size < 0)
            return std::nullopt;
        // Room for the text, not filled ahead.
        const auto text = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(size));
        file.seekg(0);
        if (!file.read(text.get(), size))
            return std::nullopt;
        return QXML::XmlBytesDigest(text.get(), static_cast<std::size_t>(size));
    }

    bool Find(const char16_t* path, std::size_t digest, CMyString& id)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto known = m_ids.find(path);
        if (known == m_ids.end() || known->second.first != digest)
            return false;
        id = known->second.second.c_str();
        return true;
    }

    void Keep(const char16_t* path, std::size_t digest, const CMyString& id)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_ids[path] = {digest, std::u16string(id.GetText())};
    }

  private:
    std::mutex m_mutex;
    std::map<std::u16string, std::pair<std::size_t, std::u16string>> m_ids;
};

CKnownLanguageIds& KnownLanguageIds()
{
    static CKnownLanguageIds ids;
    return ids;
}

// Whether a path of length units fits a path buffer with its NUL.
bool FitsPath(std::size_t length) noexcept { return length < MAX_PATH; }

bool IsDotEntry(const char16_t* name)
{
    return crt::wcsicmp(name, u"..") == 0 || crt::wcsicmp(name, u".") == 0;
}

// Case-insensitive comparison of one UTF-16 unit each.
bool SameUnit(const char16_t* a, const char16_t* b) { return crt::wcsnicmp(a, b, 1) == 0; }

// How well language fits request: 0 when language is not a prefix of request ending at a part
// boundary, else the number of '-'-separated parts it matches.
std::uint32_t ScoreLanguage(const char16_t* language, const char16_t* request)
{
    std::uint32_t dashes = 0;
    for (std::size_t i = 0;; ++i)
    {
        if (language[i] == 0)
            return dashes + (request[i] == 0 || request[i] == u'-' ? 1u : 0u);
        if (request[i] == 0 || !SameUnit(language + i, request + i))
            return 0;
        if (language[i] == u'-')
            ++dashes;
    }
}

} // namespace

std::uint32_t CMultipleFileLocalizationAccess::GetCount()
{
    return static_cast<std::uint32_t>(m_names.GetSize());
}

const char16_t* CMultipleFileLocalizationAccess::GetName(std::int32_t index)
{
    return index < 0 || index >= m_names.GetSize() ? u"" : m_names[index].GetText();
}

std::uint32_t
CMultipleFileLocalizationAccess::GetResources(const char16_t* name,
                                              CMyUnkPtr<CDirConfigResourceI>& resources)
{
    return GetParsedLanguage(name, 0, resources);
}

std::uint32_t
CMultipleFileLocalizationAccess::GetDefaultResources(CMyUnkPtr<CDirConfigResourceI>& resources)
{
    return GetParsedLanguage(m_defaultName.GetText(), 1, resources);
}

void CMultipleFileLocalizationAccess::Load(const char16_t* defaultPath, bool keepDefaultFile)
{
    m_loadError = nullptr;
    try
    {
        ListLanguages(defaultPath != nullptr ? defaultPath : u"", keepDefaultFile);
    }
    catch (const std::exception&)
    {
        CDirConfigDOMParserIm::ResetFloatingPoint();
        m_table.RemoveAll();
        m_names.RemoveAll();
        m_defaultName.Empty();
        m_defaultFile = SDirConfigLoadedDocument{};
        m_loadError = std::current_exception();
    }
}

void CMultipleFileLocalizationAccess::ListLanguages(const char16_t* defaultPath,
                                                    bool keepDefaultFile)
{
    m_table.RemoveAll();
    m_names.RemoveAll();
    m_defaultName.Empty();
    m_defaultFile = SDirConfigLoadedDocument{};

    const std::u16string_view path(defaultPath);
    if (!FitsPath(path.size()))
        throw dirgen_xml_error(defaultPath, u"File path is too long.", defaultPath);
    char16_t drive[MAX_PATH] = {};
    char16_t folder[MAX_PATH] = {};
    char16_t name[MAX_PATH] = {};
    char16_t extension[MAX_PATH] = {};
    crt::wsplitpath(defaultPath, drive, folder, name, extension);

    const std::u16string folderPath = std::u16string(drive) + folder;
    const std::u16string fileName = std::u16string(name) + extension;
    const std::u16string pattern = folderPath + u"*";
    if (!FitsPath(pattern.size()))
        throw dirgen_xml_error(defaultPath, u"File path is too long.", defaultPath);

    WIN32_FIND_DATAW entry{};
    CFindHandle search(::FindFirstFileW(pattern.c_str(), &entry));
    if (search.IsOpen())
    {
        do
        {
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
                IsDotEntry(entry.cFileName))
                continue;
            // The subfolder's file of the same name; a folder whose file path would not fit a
            // path buffer is no language.
            const std::u16string subfolder = folderPath + entry.cFileName;
            if (!FitsPath(subfolder.size() + 1 + fileName.size()))
                continue;
            char16_t subfolderPath[MAX_PATH] = {};
            char16_t filePath[MAX_PATH] = {};
            crt::wmakepath(subfolderPath, drive, folder, entry.cFileName, nullptr);
            crt::wmakepath(filePath, nullptr, subfolderPath, name, extension);
            if (crt::waccess(filePath, 0) == 0)
                AddLanguage(entry.cFileName, filePath);
        } while (::FindNextFileW(search.Get(), &entry) != FALSE);
        search.Close();
    }

    CMyString id;
    if (keepDefaultFile)
    {
        CDirConfigDOMParserIm parser;
        parser.ReadLanguageId(defaultPath, id, &m_defaultFile);
        // Known by the digest of the very bytes the id was read from, when the tree reader read
        // them itself.
        if (const std::optional<std::size_t> read = m_defaultFile.holder->ReadDigest())
            KnownLanguageIds().Keep(defaultPath, *read, id);
    }
    else if (const std::optional<std::size_t> digest = KnownLanguageIds().DigestOf(defaultPath);
             !digest || !KnownLanguageIds().Find(defaultPath, *digest, id))
    {
        CDirConfigDOMParserIm parser;
        parser.ReadLanguageId(defaultPath, id);
        // (Kept only when the file did not change while it was read.)
        if (digest && KnownLanguageIds().DigestOf(defaultPath) == digest)
            KnownLanguageIds().Keep(defaultPath, *digest, id);
    }
    // The default language's file wins over a subfolder of the same name, and its name is
    // listed once, last.
    for (std::int32_t i = m_names.GetSize() - 1; i >= 0; --i)
        if (m_names[i] == id)
            m_names.RemoveAt(i);
    AddLanguage(id.GetText(), defaultPath);
    m_defaultName = id;
}

void CMultipleFileLocalizationAccess::AddLanguage(const char16_t* name, const char16_t* path)
{
    m_names.Add(CMyString(name));
    SLanguage& language = m_table[name];
    language.path = path;
    language.resources.Release();
}

std::uint32_t CMultipleFileLocalizationAccess::GetParsedLanguage(
    const char16_t* name, std::uint32_t isDefault, CMyUnkPtr<CDirConfigResourceI>& resources)
{
    SLanguage* language = name != nullptr ? m_table.FindValue(name) : nullptr;
    if (language == nullptr)
    {
        resources.Release();
        return 0;
    }
    if (language->resources)
        return rovadel::config::detail::CopyReference(language->resources, resources);

    try
    {
        ParseLanguage(name, isDefault, *language);
        return rovadel::config::detail::CopyReference(language->resources, resources);
    }
    catch (const dirgen_xml_error& error)
    {
        // The language is not used; the user learns why, once, instead of only that it was not
        // found.
        CDirConfigDOMParserIm::ResetFloatingPoint();
        resources.Release();
        if (!language->warned)
        {
            language->warned = true;
            ReportDirectionsWarning(u"the language " + std::u16string(name) + u" cannot be read: " +
                                    DescribeConfigError(error));
        }
        return 0;
    }
    catch (const std::exception&)
    {
        CDirConfigDOMParserIm::ResetFloatingPoint();
        resources.Release();
        return 0;
    }
}

void CMultipleFileLocalizationAccess::ParseLanguage(const char16_t* name,
                                                    std::uint32_t isDefault,
                                                    SLanguage& language)
{
    // The mark follows the language, not the call that parses it first.
    const std::uint32_t mark = isDefault != 0 || m_defaultName == name ? 1u : 0u;
    CMyUnkPtr<CDirConfigResourceI> parsed;
    CDirConfigDOMParserIm parser;
    if (m_defaultFile.holder && language.path == m_defaultFile.path)
    {
        // Read once from the file loaded for its id; a later reading loads it again.
        SDirConfigLoadedDocument file = std::move(m_defaultFile);
        m_defaultFile = SDirConfigLoadedDocument{};
        CDirLanguageReader(parser).ReadLanguageFile(std::move(file), mark, parsed);
    }
    else
        CDirLanguageReader(parser).ReadLanguageFile(language.path.GetText(), mark, parsed);
    language.resources = parsed;
}

void CMultipleFileLocalizationAccess::RequireDefaultLanguage()
{
    if (m_loadError)
        std::rethrow_exception(m_loadError);
    SLanguage* language = m_table.FindValue(m_defaultName.GetText());
    if (language == nullptr)
        throw std::runtime_error("Generic exception");
    if (!language->resources)
        ParseLanguage(m_defaultName.GetText(), 1, *language);
}

std::exception_ptr CMultipleFileLocalizationAccess::GetLoadError() const noexcept
{
    return m_loadError;
}

const char16_t* FindClosestLanguage(const CMyUnkPtr<CDirLanguagesI>& languages,
                                    const char16_t* request)
{
    if (!languages || request == nullptr || !FitsPath(std::u16string_view(request).size()))
        return nullptr;
    const char16_t* best = nullptr;
    std::uint32_t bestScore = 0;
    const std::uint32_t count = languages->GetCount();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const char16_t* name = languages->GetName(static_cast<std::int32_t>(i));
        const std::uint32_t score = ScoreLanguage(name, request);
        if (score > bestScore)
        {
            best = name;
            bestScore = score;
        }
    }
    return best;
}
