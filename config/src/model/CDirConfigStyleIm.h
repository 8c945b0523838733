#pragma once

// One style: its id, default flag and sections; tokens by exact id.

#include "config/CDirConfigI.h"
#include "core/CMyStrMap.h"
#include "core/CMyString.h"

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
    std::uint32_t GetTokenCount() const noexcept;

  private:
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
