#pragma once

// The read-only configuration model: the root, the style list and one style.
//
// Every node is a counted object held through CMyUnkPtr pairs. Text results point at text the
// node stores (an empty text when the field is empty) and stay valid while the node lives.
// Lookups answer 1 (found) or 0 and write their result through the out parameter; when nothing is
// found the out text is empty and the out reference is emptied.

#include "core/CMyUnkPtr.h"

#include <cstdint>

class CMyUnknownI;
class CDirLanguagesI;
class CDirConfigStylesI;
class CDirConfigStyleI;
class CDirConfigFactsI;
class CDirConfigRecognitionI;
class CDirConfigConflictResolverI;
class CDirConfigInstructionsI;
class CDirConfigTokenI;
class CDirConfigFormattingI;
class CDirConfigNetworkI;
class CDirConfigLandmarksRecognitionI;

// The root of a loaded configuration: the styles of "directions.xml" and the languages.
class CDirConfigI
{
  public:
    virtual void GetStyles(CMyUnkPtr<CDirConfigStylesI>& styles) = 0;
    virtual void GetLanguages(CMyUnkPtr<CDirLanguagesI>& languages) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CDirConfigI() = default;
};

// The styles in document order and the default one.
class CDirConfigStylesI
{
  public:
    virtual std::uint32_t GetCount() = 0;
    // Style number index; an index outside 0..count-1 gives an empty reference.
    virtual void GetItem(std::int32_t index, CMyUnkPtr<CDirConfigStyleI>& style) = 0;
    // The style whose "default" is "yes".
    virtual void GetDefaultStyle(CMyUnkPtr<CDirConfigStyleI>& style) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CDirConfigStylesI() = default;
};

// One directions style with its sections.
class CDirConfigStyleI
{
  public:
    virtual const char16_t* GetId() = 0;
    // 1 for the default style, else 0.
    virtual std::uint32_t IsDefault() = 0;
    virtual void GetFacts(CMyUnkPtr<CDirConfigFactsI>& facts) = 0;
    virtual void GetRecognition(CMyUnkPtr<CDirConfigRecognitionI>& recognition) = 0;
    virtual void GetConflictResolver(CMyUnkPtr<CDirConfigConflictResolverI>& resolver) = 0;
    virtual void GetInstructions(CMyUnkPtr<CDirConfigInstructionsI>& instructions) = 0;
    // The token declared under exactly this id (letter case included).
    virtual std::uint32_t FindToken(const char16_t* id, CMyUnkPtr<CDirConfigTokenI>& token) = 0;
    virtual void GetFormatting(CMyUnkPtr<CDirConfigFormattingI>& formatting) = 0;
    virtual void GetNetwork(CMyUnkPtr<CDirConfigNetworkI>& network) = 0;
    // Empty when the style has no landmarks section.
    virtual void GetLandmarks(CMyUnkPtr<CDirConfigLandmarksRecognitionI>& landmarks) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CDirConfigStyleI() = default;
};
