#pragma once

// CLngTokenResultCache: the shared empty result of one token factory, and the helpers every token
// uses to emit text.

#include "core/CMyUnkPtr.h"
#include "core/TextFormat.h"
#include "language/CLngTokenI.h"

#include <cstdint>
#include <vector>

class CMyUnknownI;

class CLngTokenResultCache
{
  public:
    CLngTokenResultCache() = default;
    CLngTokenResultCache(const CLngTokenResultCache&) = delete;
    CLngTokenResultCache& operator=(const CLngTokenResultCache&) = delete;
    virtual ~CLngTokenResultCache();

    // The shared empty result (no piece, variable), made at the first call; the same object ever
    // after.
    void GetEmptyResult(CMyUnkPtr<CLngTokenResultI>& result);
    // in as a variable result: a variable one unchanged, one without pieces as the shared empty
    // result, any other wrapped with the flag set. out may be in.
    void MakeVariableResult(const CMyUnkPtr<CLngTokenResultI>& in,
                            CMyUnkPtr<CLngTokenResultI>& out);
    // The result of a number printed with decimals under the thread's held number format
    // (NumberFormatHold), when one of the last few kept is that number's: a format's text that
    // tests a number and then says it ("#IsEmpty(#Distance(1), {}, (#Distance(1) ...))") prints
    // it once. Outside a hold nothing is found or kept.
    bool FindNumberText(double value, std::uint32_t decimals, CMyUnkPtr<CLngTokenResultI>& result);
    void
    KeepNumberText(double value, std::uint32_t decimals, const CMyUnkPtr<CLngTokenResultI>& result);
    // Enters a measure format whose texts read nothing but the value it formats (its parts,
    // literals, and tokens that only rearrange those): for the same value under the same held
    // number format it says the same. Entries stay until the cache goes: the formats entered
    // are the ones the factory of this cache made, which its formatter factory holds for as long
    // as that factory can make another.
    void AddValueOnlyFormat(const CLngTokenI& format);
    // The result format gave for value, when format is such a format and one of the last few
    // kept is that value's under the thread's held number format: an item's Drive, Length and
    // Time texts say its length and time once each. Outside a hold nothing is found or kept.
    bool FindMeasureText(const CLngTokenI& format, double value, CMyUnkPtr<CLngTokenResultI>& result);
    void KeepMeasureText(const CLngTokenI& format,
                         double value,
                         const CMyUnkPtr<CLngTokenResultI>& result);
    // Drops the shared empty result and the kept numbers and measures; the next GetEmptyResult
    // makes a new one.
    void Reset() noexcept;

    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    struct SNumberText
    {
        HeldNumberFormatKey format;
        double value = 0.0;
        std::uint32_t decimals = 0;
        CMyUnkPtr<CLngTokenResultI> result;
    };
    static constexpr std::uint32_t kKeptNumbers = 4;
    struct SMeasureText
    {
        HeldNumberFormatKey format;
        const CLngTokenI* measure = nullptr;
        double value = 0.0;
        CMyUnkPtr<CLngTokenResultI> result;
    };
    static constexpr std::uint32_t kKeptMeasures = 4;

    bool IsValueOnlyFormat(const CLngTokenI& format) const noexcept;

    CMyUnkPtr<CLngTokenResultI> m_empty;
    SNumberText m_numbers[kKeptNumbers];
    std::uint32_t m_nextNumber = 0;
    std::vector<const CLngTokenI*> m_valueOnlyFormats;
    SMeasureText m_measures[kKeptMeasures];
    std::uint32_t m_nextMeasure = 0;
};

// Data text: a copy of text as the one piece of a new variable result.
void MakeTextTokenResult(const char16_t* text, CMyUnkPtr<CLngTokenResultI>& result);
// in as literal text: a non-variable result unchanged, any other wrapped with the flag clear.
// out may be in.
void MakeConstantResult(const CMyUnkPtr<CLngTokenResultI>& in, CMyUnkPtr<CLngTokenResultI>& out);
