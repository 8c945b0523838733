/*
 * Scans a route's elements from front to back and, through the evaluators' SetString, copies road
 * names into short stretches where they are missing. Setup has to come first, Init then starts a
 * route, and ProcessElement carries the scan on until the requested element is decided. The scan
 * position is kept between calls, so a later call resumes instead of starting over. m_a holds the
 * names of the current stretch, m_b those of the element under test and m_c those read ahead.
 */
#include "plugins/CFixUnnamedPluginImp.h"

#include "config/CNamesSetupI.h"
#include "core/Ensure.h"
#include "core/Utf16Text.h"
#include "network/CNetworkAttributeColl.h"

#include <cstring>
#include <new>

namespace
{
constexpr std::uint32_t kFamilyFields = 4;

bool Empty(const CMyString& text) noexcept { return text.IsEmpty(); }

bool SameText(const CMyString& a, const CMyString& b) noexcept
{
    // Texts alike unit for unit (most often the same street) need no case folding; their
    // lengths tell most others apart before any unit is compared.
    const std::uint32_t n = a.GetUnitLength();
    // Equal lengths are required before memcmp, which would otherwise read past the shorter text.
    // Unequal lengths do not settle the answer here: such texts still go to the comparison that
    // ignores case.
    if (n == b.GetUnitLength() && std::memcmp(a.GetText(), b.GetText(), n * sizeof(char16_t)) == 0)
        return true;
    return TextsEqualIgnoringCase(a.GetText(), b.GetText());
}

CMyUnkPtr<CAttributeEvalI> EvaluatorOf(CNetworkAttributeColl& attributes, const char16_t* name)
{
    std::uint32_t index = 0;
    EnsureImplemented(attributes.FindByName(name, index));
    CMyUnkPtr<CAttributeEvalI> evaluator = attributes.GetEntry(index).evaluator;
    EnsureImplemented(static_cast<bool>(evaluator));
    return evaluator;
}
} // namespace

CFixUnnamedPluginImp::CFixUnnamedPluginImp() = default;
CFixUnnamedPluginImp::~CFixUnnamedPluginImp() = default;

void CFixUnnamedPluginImp::Setup(double sensitivity,
                                 CNetworkAttributeColl& attributes,
                                 CNamesSetupI& names)
{
    // 0 and 1 would divide by zero and values beyond them give negative limits; the default
    // sensitivity stands in for all of them (NaN fails the test too).
    const double p = (sensitivity > 0.0 && sensitivity < 1.0) ? sensitivity : 0.5;
    const double q = p > 0.5 ? 1.0 - p : p;
    // q lies above 0 and is at most 0.5, so k is at least 1. A sensitivity of 0.75 gives q = 0.25
    // and k = 2, hence a gap limit of 0.2 and a ratio limit of 140; 0.25 gives the same.
    const double k = 0.5 / q;
    m_gapLimit = k * 0.1;
    m_tailLimit = k * 0.00625;
    m_ratioLimit = k * 70.0;

    m_length = EvaluatorOf(attributes, u"LENGTH");
    m_families = names.GetCount();
    m_names.RemoveAll();
    // The evaluators of family j land at 4j to 4j + 3. ReadNames steps through them by that
    // layout, so the nesting of the loops matters.
    for (std::uint32_t j = 0; j < m_families; ++j)
        for (std::uint32_t f = 0; f < kFamilyFields; ++f)
            m_names.Add(EvaluatorOf(attributes, names.GetFieldName(j, f).GetText()));
    m_a.SetSize(static_cast<std::int32_t>(m_families));
    m_b.SetSize(static_cast<std::int32_t>(m_families));
    m_c.SetSize(static_cast<std::int32_t>(m_families));
}

void CFixUnnamedPluginImp::Init(std::uint32_t count)
{
    // Only the scan state is reset; limits and evaluators from Setup remain for the next route.
    m_count = count;
    m_last = 0;
    m_start = 0;
    m_lastNamed = 0;
}

void CFixUnnamedPluginImp::Finish() {}

void CFixUnnamedPluginImp::ReadNames(std::uint32_t e, SNames& names)
{
    for (std::uint32_t k = 0; k < m_families; ++k)
    {
        const char16_t* text = m_names[static_cast<std::int32_t>(k * kFamilyFields)]->GetString(e);
        if (text == nullptr)
            throw std::bad_alloc();
        names[static_cast<std::int32_t>(k)] = text;
    }
}

bool CFixUnnamedPluginImp::IsNamed(const SNames& names) noexcept
{
    for (std::int32_t k = 0; k < names.GetSize(); ++k)
        if (!Empty(names[k]))
            return true;
    return false;
}

bool CFixUnnamedPluginImp::HasNoName(const SNames& names) noexcept { return !IsNamed(names); }

bool CFixUnnamedPluginImp::IsGapElement(const SNames& a, const SNames& b) noexcept
{
    bool missing = false;
    for (std::int32_t k = 0; k < a.GetSize(); ++k)
    {
        // A single differing name rejects the element, even when another family lacks its name. A
        // name that b has and a lacks is such a difference too.
        if (Empty(b[k]))
        {
            if (!Empty(a[k]))
                missing = true;
        }
        else if (!SameText(a[k], b[k]))
            return false;
    }
    return missing;
}

bool CFixUnnamedPluginImp::Differ(const SNames& a, const SNames& b) noexcept
{
    for (std::int32_t k = 0; k < a.GetSize(); ++k)
        if (!SameText(a[k], b[k]))
            return true;
    return false;
}

double CFixUnnamedPluginImp::SumLength(std::uint32_t first, std::uint32_t last)
{
    double sum = 0.0;
    for (std::uint32_t e = first; e <= last && e < m_count; ++e)
        sum += m_length->GetDouble(e);
    return sum;
}

void CFixUnnamedPluginImp::Fill(std::uint32_t source, std::uint32_t first, std::uint32_t last)
{
    for (std::int32_t f = 0; f < m_names.GetSize(); ++f)
    {
        CAttributeEvalI& evaluator = *m_names[f];
        const char16_t* text = evaluator.GetString(source);
        if (text == nullptr)
            throw std::bad_alloc();
        // The text belongs to the evaluator until its next call.
        const CMyString value(text);
        for (std::uint32_t e = first; e <= last; ++e)
            evaluator.SetString(e, value.GetText());
    }
}

void CFixUnnamedPluginImp::ProcessElement(std::uint32_t i)
{
    if (i < m_last)
        return;
    if (m_last == 0)
    {
        // Leading elements without any name are passed over, since no named stretch lies before
        // them.
        while (m_last < m_count)
        {
            ReadNames(m_last, m_a);
            if (IsNamed(m_a))
                break;
            ++m_last;
        }
        if (m_last >= m_count)
            return;
        m_lastNamed = m_last;
    }

    std::uint32_t pending = 0; // R
    std::uint32_t unnamed = 0; // U: leading pending elements without any name
    bool ranOut = true;
    std::uint32_t e = m_last + 1;
    for (; e < m_count; ++e)
    {
        ReadNames(e, m_b);
        if (IsGapElement(m_a, m_b))
        {
            // Counts the unbroken run at the front of the gap; once a partly named element has
            // come, later unnamed ones no longer add to it.
            if (HasNoName(m_b) && unnamed == pending)
                ++unnamed;
            ++pending;
            continue;
        }
        if (pending == 0)
        {
            if (Differ(m_a, m_b))
            {
                m_a = m_b;
                m_start = e;
            }
            m_lastNamed = e;
        }
        else
        {
            bool filled = false;
            const bool differs = Differ(m_a, m_b);
            if (!differs)
            {
                const double gap = SumLength(m_lastNamed + 1, e - 1);
                const double before = SumLength(m_start, m_lastNamed);
                std::uint32_t end = e + 1;
                // Measures the stretch after the gap by reading ahead into m_c, which leaves m_a
                // and m_b intact for the steps below. An element lacking one of the names ends the
                // stretch.
                for (; end < m_count; ++end)
                {
                    ReadNames(end, m_c);
                    if (Differ(m_b, m_c))
                        break;
                }
                const double after = SumLength(e, end - 1);
                // The gap limit is at least 0.1, so a gap of length 0 passes the first test and is
                // never used as a divisor.
                if (gap < m_gapLimit || (before / gap > m_ratioLimit && after / gap > m_ratioLimit))
                {
                    Fill(e, m_lastNamed + 1, e - 1);
                    // m_start stays where it is, so the filled gap counts towards the stretch
                    // before the next gap.
                    m_lastNamed = e;
                    filled = true;
                }
            }
            if (!filled)
            {
                // Resumes at the first gap element that has some name, or at e when there is none.
                // With the last named element 4, elements 5 and 6 unnamed and 7 partly named, that
                // is 4 + 2 + 1 = 7. The position grows by at least 1, so the scan cannot loop
                // forever.
                m_lastNamed = m_lastNamed + unnamed + 1;
                if (differs)
                {
                    ReadNames(m_lastNamed, m_a);
                    m_start = m_lastNamed;
                }
                e = m_lastNamed;
            }
            pending = 0;
            unnamed = 0;
        }
        // e may have just moved back, so element i can still lie ahead and the loop then goes on.
        if (i <= e)
        {
            ranOut = false;
            break;
        }
    }
    m_last = ranOut ? m_count : e;

    if (ranOut && unnamed > 0 && m_families > 0)
    {
        // The length covers the whole rest of the route, including partly named elements after the
        // unnamed ones, and the fill overwrites those as well.
        const double gap = SumLength(m_lastNamed + 1, m_count - 1);
        if (gap < m_tailLimit)
            Fill(m_lastNamed, m_lastNamed + 1, m_count - 1);
    }
}
