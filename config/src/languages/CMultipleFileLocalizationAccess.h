#pragma once

// The languages of a configuration folder: the default language's "resources.xml" and a file of
// the same name in each subfolder, one subfolder per language. The list is built once; each
// language's file is parsed the first time it is asked for and kept from then on.

#include "config/CDirLanguagesI.h"
#include "core/CMyArray.h"
#include "core/CMyStrMap.h"
#include "core/CMyString.h"
#include "parser/CDirConfigDOMParserIm.h"

#include <cstdint>
#include <exception>

class CMultipleFileLocalizationAccess : public CDirLanguagesI
{
  public:
    std::uint32_t GetCount() override;
    const char16_t* GetName(std::int32_t index) override;
    std::uint32_t GetResources(const char16_t* name,
                               CMyUnkPtr<CDirConfigResourceI>& resources) override;
    std::uint32_t GetDefaultResources(CMyUnkPtr<CDirConfigResourceI>& resources) override;

    // Lists the languages beside the default file defaultPath (full path of "resources.xml").
    // Never throws: any failure leaves the object without languages and is kept as the load
    // error. With keepDefaultFile (for a caller that reads the default language next), the
    // default file, loaded to read its language id, stays loaded until its language is read, so
    // that it is loaded once.
    void Load(const char16_t* defaultPath, bool keepDefaultFile = false);
    // The shared body of GetResources and GetDefaultResources. The default language's resources
    // are marked default whichever way they were first asked for.
    std::uint32_t GetParsedLanguage(const char16_t* name,
                                    std::uint32_t isDefault,
                                    CMyUnkPtr<CDirConfigResourceI>& resources);
    // What left the last load without languages; null after a successful load.
    std::exception_ptr GetLoadError() const noexcept;
    // Parses the default language now when it is not parsed yet; throws what made the load or
    // the parse fail.
    void RequireDefaultLanguage();

  private:
    struct SLanguage
    {
        CMyString path;
        CMyUnkPtr<CDirConfigResourceI> resources;
        // Whether a failure to parse the file was warned about (once per language).
        bool warned = false;
    };

    void ListLanguages(const char16_t* defaultPath, bool keepDefaultFile);
    // Parses the language's file into its entry; throws on every failure.
    void ParseLanguage(const char16_t* name, std::uint32_t isDefault, SLanguage& language);
    void AddLanguage(const char16_t* name, const char16_t* path);

    CMyString m_defaultName;
    CMyStrMap<SLanguage> m_table;
    CMyArray<CMyString> m_names;
    std::exception_ptr m_loadError;
    SDirConfigLoadedDocument m_defaultFile; // empty once read, or when the load failed
};
