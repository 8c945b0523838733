/*
 * Hands out the sections of a style and has each read from its source when it is first asked for.
 * A section getter calls Need, which passes the style to the source to be filled, and then copies
 * the reference. ReadLater supplies the source and element and marks the sections unread. An
 * atomic bit mask and one mutex let several threads ask at once.
 */
#include "model/CDirConfigStyleIm.h"

#include "model/DirConfigModelHelpers.h"

using rovadel::config::detail::CopyReference;

const char16_t* CDirConfigStyleIm::GetId() { return m_id.GetText(); }

std::uint32_t CDirConfigStyleIm::IsDefault() { return m_default; }

void CDirConfigStyleIm::GetFacts(CMyUnkPtr<CDirConfigFactsI>& facts)
{
    Need(eDSSFacts);
    CopyReference(m_facts, facts);
}

void CDirConfigStyleIm::GetRecognition(CMyUnkPtr<CDirConfigRecognitionI>& recognition)
{
    Need(eDSSRecognition);
    CopyReference(m_recognition, recognition);
}

void CDirConfigStyleIm::GetConflictResolver(CMyUnkPtr<CDirConfigConflictResolverI>& resolver)
{
    Need(eDSSConflictResolver);
    CopyReference(m_conflictResolver, resolver);
}

void CDirConfigStyleIm::GetInstructions(CMyUnkPtr<CDirConfigInstructionsI>& instructions)
{
    Need(eDSSInstructions);
    CopyReference(m_instructions, instructions);
}

std::uint32_t CDirConfigStyleIm::FindToken(const char16_t* id, CMyUnkPtr<CDirConfigTokenI>& token)
{
    Need(eDSSTokens);
    return rovadel::config::detail::CopyFound(m_tokens.FindValue(id), token);
}

void CDirConfigStyleIm::GetFormatting(CMyUnkPtr<CDirConfigFormattingI>& formatting)
{
    Need(eDSSFormatting);
    CopyReference(m_formatting, formatting);
}

void CDirConfigStyleIm::GetNetwork(CMyUnkPtr<CDirConfigNetworkI>& network)
{
    Need(eDSSNetwork);
    CopyReference(m_network, network);
}

void CDirConfigStyleIm::GetLandmarks(CMyUnkPtr<CDirConfigLandmarksRecognitionI>& landmarks)
{
    Need(eDSSLandmarks);
    CopyReference(m_landmarks, landmarks);
}

void CDirConfigStyleIm::SetId(const char16_t* id) { m_id = id; }

void CDirConfigStyleIm::SetDefault(std::uint32_t isDefault) noexcept { m_default = isDefault; }

// Like the other setters, neither calls Need nor locks, so it can be used from ReadSection while
// Need holds the mutex.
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

// Counts the tokens held now and does not call Need, so it does not cause an unread token section
// to be read.
std::uint32_t CDirConfigStyleIm::GetTokenCount() const noexcept { return m_tokens.GetCount(); }

void CDirConfigStyleIm::ReadLater(std::shared_ptr<CDirConfigStyleSource> source,
                                  const QXML::CXmlElement* element) noexcept
{
    m_source = std::move(source);
    m_element = element;
    // Clearing the mask marks all sections unread. It comes after the source and element are
    // stored, so a thread that loads this 0 with acquire also sees both.
    m_sectionsRead.store(0, std::memory_order_release);
}

bool CDirConfigStyleIm::HasRead(EDirStyleSection section) const noexcept
{
    return (m_sectionsRead.load(std::memory_order_acquire) & (1u << section)) != 0;
}

void CDirConfigStyleIm::Need(EDirStyleSection section)
{
    // A section numbered 3 has the bit 1 << 3 = 8, so section numbers have to stay below 32.
    const std::uint32_t bit = 1u << section;
    if ((m_sectionsRead.load(std::memory_order_acquire) & bit) != 0)
        return;
    // One mutex serves all sections and a thread cannot lock it twice, so code run by ReadSection
    // must not call a getter whose section is still unread.
    const std::lock_guard<std::mutex> lock(m_reading);
    // Another thread may have read the section while this one waited. Relaxed is enough here, as
    // the mutex already orders the two.
    if ((m_sectionsRead.load(std::memory_order_relaxed) & bit) != 0)
        return;
    // Out of memory passes on with the section unread, to be read again on the next ask.
    m_source->ReadSection(m_element, section, *this);
    // Set after the reading, so a thread that finds the bit without taking the lock sees the
    // finished section.
    m_sectionsRead.fetch_or(bit, std::memory_order_release);
}
