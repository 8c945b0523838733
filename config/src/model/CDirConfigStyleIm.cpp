#include "model/CDirConfigStyleIm.h"

#include "model/DirConfigModelHelpers.h"

using rovadel::config::detail::CopyReference;

const char16_t* CDirConfigStyleIm::GetId() { return m_id.GetText(); }

std::uint32_t CDirConfigStyleIm::IsDefault() { return m_default; }

void CDirConfigStyleIm::GetFacts(CMyUnkPtr<CDirConfigFactsI>& facts)
{
    CopyReference(m_facts, facts);
}

void CDirConfigStyleIm::GetRecognition(CMyUnkPtr<CDirConfigRecognitionI>& recognition)
{
    CopyReference(m_recognition, recognition);
}

void CDirConfigStyleIm::GetConflictResolver(CMyUnkPtr<CDirConfigConflictResolverI>& resolver)
{
    CopyReference(m_conflictResolver, resolver);
}

void CDirConfigStyleIm::GetInstructions(CMyUnkPtr<CDirConfigInstructionsI>& instructions)
{
    CopyReference(m_instructions, instructions);
}

std::uint32_t CDirConfigStyleIm::FindToken(const char16_t* id, CMyUnkPtr<CDirConfigTokenI>& token)
{
    return rovadel::config::detail::CopyFound(m_tokens.FindValue(id), token);
}

void CDirConfigStyleIm::GetFormatting(CMyUnkPtr<CDirConfigFormattingI>& formatting)
{
    CopyReference(m_formatting, formatting);
}

void CDirConfigStyleIm::GetNetwork(CMyUnkPtr<CDirConfigNetworkI>& network)
{
    CopyReference(m_network, network);
}

void CDirConfigStyleIm::GetLandmarks(CMyUnkPtr<CDirConfigLandmarksRecognitionI>& landmarks)
{
    CopyReference(m_landmarks, landmarks);
}

void CDirConfigStyleIm::SetId(const char16_t* id) { m_id = id; }

void CDirConfigStyleIm::SetDefault(std::uint32_t isDefault) noexcept { m_default = isDefault; }

void CDirConfigStyleIm::SetFacts(const CMyUnkPtr<CDirConfigFactsI>& facts) noexcept
{
    m_facts = facts;
}

void CDirConfigStyleIm::SetRecognition(
    const CMyUnkPtr<CDirConfigRecognitionI>& recognition) noexcept
{
    m_recognition = recognition;
}

void CDirConfigStyleIm::SetConflictResolver(
    const CMyUnkPtr<CDirConfigConflictResolverI>& resolver) noexcept
{
    m_conflictResolver = resolver;
}

void CDirConfigStyleIm::SetInstructions(
    const CMyUnkPtr<CDirConfigInstructionsI>& instructions) noexcept
{
    m_instructions = instructions;
}

void CDirConfigStyleIm::SetFormatting(const CMyUnkPtr<CDirConfigFormattingI>& formatting) noexcept
{
    m_formatting = formatting;
}

void CDirConfigStyleIm::SetNetwork(const CMyUnkPtr<CDirConfigNetworkI>& network) noexcept
{
    m_network = network;
}

void CDirConfigStyleIm::SetLandmarks(
    const CMyUnkPtr<CDirConfigLandmarksRecognitionI>& landmarks) noexcept
{
    m_landmarks = landmarks;
}

void CDirConfigStyleIm::SetToken(const char16_t* id, const CMyUnkPtr<CDirConfigTokenI>& token)
{
    m_tokens[id] = token;
}

std::uint32_t CDirConfigStyleIm::GetTokenCount() const noexcept { return m_tokens.GetCount(); }
