/*
 * Keeps results that tokens would otherwise make again: one shared empty result and two small
 * rings of texts, one for numbers and one for measure formats. Find and Keep work as pairs on the
 * same key, and each reads the thread's held number format for itself, so a text kept under one
 * format is not found under another. The remaining functions give a result the variable or
 * constant flag a parent needs, passing the object through when its flag already fits.
 */
#include "tokens/CLngTokenResultCache.h"

#include "core/CMyUnkWrap.h"
#include "tokens/CLngTokenResults.h"

#include <bit>
#include <cstdint>

CLngTokenResultCache::~CLngTokenResultCache() = default;

void CLngTokenResultCache::GetEmptyResult(CMyUnkPtr<CLngTokenResultI>& result)
{
    // A null text is what makes CLngTokenResultSimple report no pieces.
    if (!m_empty)
        m_empty = MakeMyUnk<CLngTokenResultSimple>(CMyUnkPtr<CLngTokenTextI>(), 1u);
    result = m_empty;
}

bool CLngTokenResultCache::FindNumberText(double value,
                                          std::uint32_t decimals,
                                          CMyUnkPtr<CLngTokenResultI>& result)
{
    const HeldNumberFormatKey format = CurrentHeldNumberFormat();
    if (format.IsEmpty())
        return false;
    // A slot with a null result is unused or was dropped by Reset, so result is tested before the
    // key fields.
    for (const SNumberText& kept : m_numbers)
        if (kept.result && kept.value == value && kept.decimals == decimals &&
            kept.format == format)
        {
            result = kept.result;
            return true;
        }
    return false;
}

void CLngTokenResultCache::KeepNumberText(double value,
                                          std::uint32_t decimals,
                                          const CMyUnkPtr<CLngTokenResultI>& result)
{
    const HeldNumberFormatKey format = CurrentHeldNumberFormat();
    if (format.IsEmpty())
        return;
    // The four slots are filled in turn, 0, 1, 2, 3, then 0 again, so the fifth number kept
    // replaces the first. Nothing here looks for an equal entry; callers try FindNumberText first
    // if they want to avoid holding a number twice.
    SNumberText& slot = m_numbers[m_nextNumber];
    m_nextNumber = (m_nextNumber + 1) % kKeptNumbers;
    slot.format = format;
    slot.value = value;
    slot.decimals = decimals;
    slot.result = result;
}

// Only the address is stored, without a reference, so the format must outlive its entry. Entering
// it again changes nothing.
void CLngTokenResultCache::AddValueOnlyFormat(const CLngTokenI& format)
{
    if (!IsValueOnlyFormat(format))
        m_valueOnlyFormats.push_back(&format);
}

bool CLngTokenResultCache::IsValueOnlyFormat(const CLngTokenI& format) const noexcept
{
    for (const CLngTokenI* known : m_valueOnlyFormats)
        if (known == &format)
            return true;
    return false;
}

bool CLngTokenResultCache::FindMeasureText(const CLngTokenI& format,
                                           double value,
                                           CMyUnkPtr<CLngTokenResultI>& result)
{
    // Formats that were never entered are refused here and in KeepMeasureText, because their text
    // may depend on more than the value.
    if (m_valueOnlyFormats.empty() || !IsValueOnlyFormat(format))
        return false;
    const HeldNumberFormatKey held = CurrentHeldNumberFormat();
    if (held.IsEmpty())
        return false;
    // Values are compared by their bits, so 0.0 and -0.0 are different keys, and a NaN can match a
    // slot kept with the same bits.
    for (const SMeasureText& kept : m_measures)
        if (kept.result && kept.measure == &format &&
            std::bit_cast<std::uint64_t>(kept.value) == std::bit_cast<std::uint64_t>(value) &&
            kept.format == held)
        {
            result = kept.result;
            return true;
        }
    return false;
}

void CLngTokenResultCache::KeepMeasureText(const CLngTokenI& format,
                                           double value,
                                           const CMyUnkPtr<CLngTokenResultI>& result)
{
    if (m_valueOnlyFormats.empty() || !IsValueOnlyFormat(format))
        return;
    const HeldNumberFormatKey held = CurrentHeldNumberFormat();
    if (held.IsEmpty())
        return;
    SMeasureText& slot = m_measures[m_nextMeasure];
    m_nextMeasure = (m_nextMeasure + 1) % kKeptMeasures;
    slot.format = held;
    slot.measure = &format;
    slot.value = value;
    slot.result = result;
}

// Releasing the results is enough to empty the slots, since both Find methods skip a null result.
// The ring positions and the entered formats stay as they are.
void CLngTokenResultCache::Reset() noexcept
{
    m_empty.Release();
    for (SNumberText& kept : m_numbers)
        kept.result.Release();
    for (SMeasureText& kept : m_measures)
        kept.result.Release();
}

void CLngTokenResultCache::MakeVariableResult(const CMyUnkPtr<CLngTokenResultI>& in,
                                              CMyUnkPtr<CLngTokenResultI>& out)
{
    // The count is tested before wrapping, so a constant result without pieces becomes the shared
    // object and costs no wrapper.
    if (in->IsVariable() == 1)
        out.Assign(in);
    else if (in->GetCount() == 0)
        GetEmptyResult(out);
    else
        out = MakeMyUnk<CLngTokenResultWrap>(1u, in);
}

void MakeTextTokenResult(const char16_t* text, CMyUnkPtr<CLngTokenResultI>& result)
{
    CMyUnkPtr<CLngTokenTextI> piece = MakeMyUnk<CLngTokenTextIm>(text);
    result = MakeMyUnk<CLngTokenResultSimple>(std::move(piece), 1u);
}

// There is no shortcut for a result without pieces as in MakeVariableResult: the shared empty
// result is variable, so an empty one is wrapped here too.
void MakeConstantResult(const CMyUnkPtr<CLngTokenResultI>& in, CMyUnkPtr<CLngTokenResultI>& out)
{
    if (in->IsVariable() == 0)
        out.Assign(in);
    else
        out = MakeMyUnk<CLngTokenResultWrap>(0u, in);
}
