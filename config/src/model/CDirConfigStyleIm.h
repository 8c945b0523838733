#pragma once

// One style: its id, default flag and sections; tokens by exact id.

#include "config/CDirConfigI.h"
#include "core/CMyStrMap.h"
#include "core/CMyString.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace QXML
{
class CXmlElement;
}

class CDirConfigStyleIm;

// A style's sections, in the order the style reader reads them; the first seven are required.
enum EDirStyleSection : std::uint32_t
{
    eDSSFacts,
    eDSSRecognition,
    eDSSConflictResolver,
    eDSSInstructions,
    eDSSTokens,
    eDSSFormatting,
    eDSSNetwork,
    eDSSLandmarks,
    eDSSCount
};

// Where the sections of a style read later come from: the tree its element lives in, kept as long
// as a style needs it.
class CDirConfigStyleSource
{
  public:
    virtual ~CDirConfigStyleSource() = default;
    // Reads that section of the style element into style, as the style reader would have at load.
    virtual void ReadSection(const QXML::CXmlElement* element,
                             EDirStyleSection section,
                             CDirConfigStyleIm& style) = 0;
};

class CDirConfigStyleIm : public CDirConfigStyleI
{
  public:
    const char16_t* GetId() override;
    std::uint32_t IsDefault() override;
    void GetFacts(CMyUnkPtr<CDirConfigFactsI>& facts) override;
    void GetRecognition(CMyUnkPtr<CDirConfigRecognitionI>& recognition) override;
    void GetConflictResolver(CMyUnkPtr<CDirConfigConflictResolverI>& resolver) override;
    void GetInstructions(CMyUnkPtr<CDirConfigInstructionsI>& instructions) override;
    std::uint32_t FindToken(const char16_t* id, CMyUnkPtr<CDirConfigTokenI>& token) override;
    void GetFormatting(CMyUnkPtr<CDirConfigFormattingI>& formatting) override;
    void GetNetwork(CMyUnkPtr<CDirConfigNetworkI>& network) override;
    void GetLandmarks(CMyUnkPtr<CDirConfigLandmarksRecognitionI>& landmarks) override;

    // Filled by the style reader before the style is handed out.
    void SetId(const char16_t* id);
    void SetDefault(std::uint32_t isDefault) noexcept;
    void SetFacts(const CMyUnkPtr<CDirConfigFactsI>& facts) noexcept;
    void SetRecognition(const CMyUnkPtr<CDirConfigRecognitionI>& recognition) noexcept;
    void SetConflictResolver(const CMyUnkPtr<CDirConfigConflictResolverI>& resolver) noexcept;
    void SetInstructions(const CMyUnkPtr<CDirConfigInstructionsI>& instructions) noexcept;
    void SetFormatting(const CMyUnkPtr<CDirConfigFormattingI>& formatting) noexcept;
    void SetNetwork(const CMyUnkPtr<CDirConfigNetworkI>& network) noexcept;
    void SetLandmarks(const CMyUnkPtr<CDirConfigLandmarksRecognitionI>& landmarks) noexcept;
    // Enters a token under its id; a later token with the same id replaces the earlier one.
    void SetToken(const char16_t* id, const CMyUnkPtr<CDirConfigTokenI>& token);
    // The tokens entered so far.
    std::uint32_t GetTokenCount() const noexcept;
    // The sections are read from element when each is first asked for, instead of at load. Only
    // for a style whose whole reading at load is known to go without an error (the style reader
    // knows when); a section is read once, whichever thread asks first.
    void ReadLater(std::shared_ptr<CDirConfigStyleSource> source,
                   const QXML::CXmlElement* element) noexcept;
    // Whether the section is read (always, for a style read at load).
    bool HasRead(EDirStyleSection section) const noexcept;

  private:
    // Reads the section first, when the style was read later and it is not read yet.
    void Need(EDirStyleSection section);

    std::shared_ptr<CDirConfigStyleSource> m_source;
    const QXML::CXmlElement* m_element = nullptr;
    // A bit per section read; all set for a style read at load.
    std::atomic<std::uint32_t> m_sectionsRead{~0u};
    std::mutex m_reading;
    std::uint32_t m_default = 0;
    CMyString m_id;
    CMyUnkPtr<CDirConfigFactsI> m_facts;
    CMyUnkPtr<CDirConfigRecognitionI> m_recognition;
    CMyUnkPtr<CDirConfigConflictResolverI> m_conflictResolver;
    CMyUnkPtr<CDirConfigInstructionsI> m_instructions;
    CMyUnkPtr<CDirConfigFormattingI> m_formatting;
    CMyUnkPtr<CDirConfigNetworkI> m_network;
    CMyUnkPtr<CDirConfigLandmarksRecognitionI> m_landmarks;
    CMyStrMap<CMyUnkPtr<CDirConfigTokenI>> m_tokens;
};
