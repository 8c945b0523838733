#pragma once

// Reader of one language resource file: the language's id and description, its strings and its
// lookup mappings.

#include "config/CDirConfigResourceI.h"
#include "parser/CDirConfigDOMParserIm.h"

#include <cstdint>

class CDirConfigResourceIm;

class CDirLanguageReader
{
  public:
    explicit CDirLanguageReader(CDirConfigDOMParserIm& parser) noexcept;

    // Loads the file and reads the first Language child of its Directions element; throws on
    // every failure.
    void ReadLanguageFile(const char16_t* path,
                          std::uint32_t isDefault,
                          CMyUnkPtr<CDirConfigResourceI>& out);
    // The same from a file loaded before (the reading is the same as from its path).
    void ReadLanguageFile(SDirConfigLoadedDocument document,
                          std::uint32_t isDefault,
                          CMyUnkPtr<CDirConfigResourceI>& out);
    // Collection readers without handlers. With tree (the reader of the language's file), the
    // resource keeps it and holds its strings where the tree does instead of copying them.
    void ReadLanguage(const QXML::CXmlElement* language,
                      std::uint32_t isDefault,
                      CMyUnkPtr<CDirConfigResourceI>& out,
                      DirConfigDocumentHolder tree = {});
    void ReadStrings(const QXML::CXmlElement* strings, CDirConfigResourceIm& resource);
    void ReadString(const QXML::CXmlElement* string, CDirConfigResourceIm& resource);
    void ReadLookupMapping(const QXML::CXmlElement* mapping, CDirConfigResourceIm& resource);

  private:
    CDirConfigDOMParserIm& m_parser;
};
