/*
 * Stores texts by numeric id, each with a default, an optional override and an enabled flag,
 * beside source setups, string pairs and the sign post, road split and landmark pointers. Reads
 * and edits of a text go through one linear search that answers the first record of an id, and
 * AddValue keeps to that by never appending a second record for an id. CopyInto carries the whole
 * content to another object. Nothing here locks.
 */
#include "config/CDirSetupIm.h"

#include <stdexcept>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

CDirSetupIm::CDirSetupIm() = default;
CDirSetupIm::~CDirSetupIm() = default;

// The answer points into m_values, so it must be used before records are added or removed.
CDirSetupIm::SValue* CDirSetupIm::FindFirst(std::uint32_t id) noexcept
{
    for (SValue& value : m_values)
        if (value.id == id)
            return &value;
    return nullptr;
}

// A disabled id reads like an unknown one: false, with text left untouched. On success text points
// at the record's own string.
bool CDirSetupIm::GetValue(std::uint32_t id, const char16_t*& text)
{
    const SValue* value = FindFirst(id);
    if (value == nullptr || value->enabled == 0)
        return false;
    text = value->overridden != 0 ? value->overrideText.GetText() : value->defaultText.GetText();
    return true;
}

bool CDirSetupIm::GetSourceSetup(std::uint32_t sourceId, CMyUnkPtr<CDirSourceSetupI>& setup)
{
    // The first entry of a source decides: if its setup is empty the answer is false, even when a
    // later entry has one.
    for (const SSourceSetup& entry : m_sources)
        if (entry.sourceId == sourceId)
        {
            if (entry.setup.IsEmpty())
                return false;
            setup = entry.setup;
            return true;
        }
    return false;
}

bool CDirSetupIm::GetSignPosts(CMyUnkPtr<CSignPostsI>& signPosts)
{
    if (m_signPosts.IsEmpty())
        return false;
    signPosts = m_signPosts;
    return true;
}

bool CDirSetupIm::GetRoadSplits(CMyUnkPtr<CRoadSplitsI>& roadSplits)
{
    if (m_roadSplits.IsEmpty())
        return false;
    roadSplits = m_roadSplits;
    return true;
}

bool CDirSetupIm::SetEnabled(std::uint32_t id, std::uint32_t enabled)
{
    SValue* value = FindFirst(id);
    if (value == nullptr)
        return false;
    // Default and override stay in the record, so enabling it again brings back the same text.
    value->enabled = enabled;
    return true;
}

bool CDirSetupIm::SetOverride(std::uint32_t id, const char16_t* text)
{
    SValue* value = FindFirst(id);
    if (value == nullptr)
        return false;
    try
    {
        // The copy is made before the record changes, so a failure leaves the earlier override and
        // its flag in force.
        CMyString copy(text);
        value->overrideText = std::move(copy);
    }
    catch (...)
    {
        return false;
    }
    value->overridden = 1;
    return true;
}

bool CDirSetupIm::ClearOverride(std::uint32_t id)
{
    SValue* value = FindFirst(id);
    if (value == nullptr)
        return false;
    // Only the flag is dropped; the old override text stays stored but is no longer read.
    value->overridden = 0;
    return true;
}

bool CDirSetupIm::IsValid() { return true; }

std::uint32_t CDirSetupIm::GetStringPairCount()
{
    return static_cast<std::uint32_t>(m_firstTexts.GetSize());
}

bool CDirSetupIm::GetStringPair(std::int32_t index, const char16_t*& first, const char16_t*& second)
{
    if (index < 0 || index >= m_firstTexts.GetSize() || index >= m_secondTexts.GetSize())
        return false;
    first = m_firstTexts[index].GetText();
    second = m_secondTexts[index].GetText();
    return true;
}

bool CDirSetupIm::GetLandmarksSetup(CMyUnkPtr<CLandmarksSetupI>& landmarks)
{
    // Unlike the sign posts and road splits, this answers true even when nothing is set, so the
    // caller must test the pointer.
    landmarks = m_landmarks;
    return true;
}

void CDirSetupIm::AddValue(std::uint32_t id, const char16_t* text)
{
    SValue* value = FindFirst(id);
    if (value != nullptr && value->enabled != 0)
    {
        // A repeated id is accepted only if it matches the text in force, ignoring case. With
        // "Main" stored, "MAIN" passes and "Main" stays, while "Side" throws. Once overridden, the
        // override is compared, not the default.
        const CMyString& effective =
            value->overridden != 0 ? value->overrideText : value->defaultText;
        if (u_strcasecmp(effective.GetText(), text != nullptr ? text : u"", U_FOLD_CASE_DEFAULT) !=
            0)
            throw std::runtime_error("Generic exception");
        return;
    }
    CMyString copy(text);
    if (value != nullptr)
    {
        // A record appended behind a disabled one would never be found: the first record of an
        // id is the one every lookup answers. So the disabled record itself takes the new text.
        value->defaultText = std::move(copy);
        // An override left from before the record was disabled would hide the new default.
        value->overridden = 0;
        value->overrideText.Empty();
        value->enabled = 1;
        return;
    }
    SValue added;
    added.enabled = 1;
    added.id = id;
    added.defaultText = std::move(copy);
    m_values.Add(std::move(added));
}

void CDirSetupIm::CopyInto(CDirSetupIm& target) const
{
    try
    {
        target.m_values.SetSize(m_values.GetSize());
        for (std::int32_t i = 0; i < m_values.GetSize(); ++i)
            target.m_values[i] = m_values[i];
        target.m_sources.SetSize(m_sources.GetSize());
        for (std::int32_t i = 0; i < m_sources.GetSize(); ++i)
            target.m_sources[i] = m_sources[i];
        target.m_signPosts = m_signPosts;
        target.m_firstTexts = m_firstTexts;
        target.m_secondTexts = m_secondTexts;
        target.m_landmarks = m_landmarks;
        target.m_roadSplits = m_roadSplits;
    }
    catch (...)
    {
        // Some members may already be replaced here, so the target is emptied rather than left
        // half copied.
        target.Clear();
        throw;
    }
}

void CDirSetupIm::Clear() noexcept
{
    m_values.RemoveAll();
    m_sources.RemoveAll();
    m_signPosts.Release();
    m_roadSplits.Release();
    m_firstTexts.RemoveAll();
    m_secondTexts.RemoveAll();
    m_landmarks.Release();
}

void CDirSetupIm::AddSourceSetup(std::uint32_t sourceId, const CMyUnkPtr<CDirSourceSetupI>& setup)
{
    SSourceSetup entry;
    entry.sourceId = sourceId;
    entry.setup = setup;
    m_sources.Add(std::move(entry));
}

void CDirSetupIm::SetSignPosts(const CMyUnkPtr<CSignPostsI>& signPosts) { m_signPosts = signPosts; }

void CDirSetupIm::SetRoadSplits(const CMyUnkPtr<CRoadSplitsI>& roadSplits)
{
    m_roadSplits = roadSplits;
}

void CDirSetupIm::AddStringPair(const char16_t* networkName, const char16_t* configurationName)
{
    if (m_firstTexts.GetSize() != m_secondTexts.GetSize())
        throw std::runtime_error("Not implemented");
    // Both texts are copied before either array grows, so a failing copy leaves the pairs as they
    // were.
    CMyString first(networkName);
    CMyString second(configurationName);
    m_firstTexts.Add(std::move(first));
    try
    {
        m_secondTexts.Add(std::move(second));
    }
    catch (...)
    {
        // Keep both arrays the same length.
        m_firstTexts.RemoveAt(m_firstTexts.GetSize() - 1);
        throw;
    }
}

void CDirSetupIm::SetLandmarksSetup(const CMyUnkPtr<CLandmarksSetupI>& landmarks)
{
    m_landmarks = landmarks;
}
