#pragma once

// The tokens of measure formats: the distance and duration formats with their parts, the number
// part, the rebindable word part and "Sign".

#include "core/CMyArray.h"
#include "core/CMyIntMap.h"
#include "core/CMyUnkPtr.h"
#include "core/TextFormat.h"
#include "language/CLngTokenFactoryI.h"
#include "language/CLngTokenI.h"
#include "tokens/CLngTokenResultCache.h"

#include <cstdint>

class CDirConfigFormattingI;
class CDirConfigRangeI;
class CDirConfigUnitI;
class CLngTokenNumeric;

// A number printed with a fixed count of decimals through the thread's locale ("2,7" in German).
// A value that rounds to nothing at those decimals (0.5 / 10^n >= value), and one that is not
// finite, give the empty result.
class CNumConstTokenImp : public CLngTokenI
{
  public:
    CNumConstTokenImp(std::uint32_t decimals, CMyUnkPtr<CLngTokenResultCache> cache) noexcept;
    ~CNumConstTokenImp() override;

    void SetValue(double value) noexcept { m_value = value; }
    void SetDecimals(std::uint32_t decimals) noexcept
    {
        if (decimals != m_decimals)
        {
            m_decimals = decimals;
            m_least = LeastShown(decimals);
        }
    }
    double GetValue() const noexcept { return m_value; }
    std::uint32_t GetDecimals() const noexcept { return m_decimals; }

    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

  private:
    // 0.5 / 10^decimals: values up to it round to nothing.
    static double LeastShown(std::uint32_t decimals) noexcept;

    double m_value = 0.0;
    std::uint32_t m_decimals;
    // Kept for m_decimals, as a format sets its decimals before each generation.
    double m_least;
    CMyUnkPtr<CLngTokenResultCache> m_cache;
};

// A unit word the format binds before each generation, as a variable result; unbound gives the
// empty result.
class CMeasureWordToken : public CLngTokenI
{
  public:
    explicit CMeasureWordToken(CMyUnkPtr<CLngTokenResultCache> cache) noexcept;
    ~CMeasureWordToken() override;

    void Bind(const CMyUnkPtr<CLngTokenI>& word) noexcept { m_word = word; }
    void Unbind() noexcept { m_word.Release(); }

    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

  private:
    CMyUnkPtr<CLngTokenI> m_word;
    CMyUnkPtr<CLngTokenResultCache> m_cache;
};

// "Sign": "+" or "-" after the sign of the measure value; nothing for 0, NaN or no value.
class CLngTokenSign : public CLngTokenI
{
  public:
    explicit CLngTokenSign(CMyUnkPtr<CLngTokenResultCache> cache) noexcept;
    ~CLngTokenSign() override;

    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

  private:
    CMyUnkPtr<CLngTokenResultCache> m_cache;
};

// One part of a format: a number or a word.
struct SMeasurePart
{
    std::uint32_t kind = 0;
    // The decimals of its own argument, which a distance value in no range prints with.
    std::uint32_t ownDecimals = 0;
    CMyUnkPtr<CNumConstTokenImp> number;
    CMyUnkPtr<CMeasureWordToken> word;
};

// The head both formats share: the main and the optional alternative expression.
class CMeasureFormatBase : public CLngTokenI, public CMeasureTokenFactoryI
{
  public:
    // Compiles the main text (and the alternative when the factory knows it) while this format's
    // parts are the factory's measure tokens; throws "Not implemented" when one does not compile.
    void Load(const char16_t* mainId, const char16_t* alternativeId, double threshold);

  protected:
    CMeasureFormatBase(CLngTokenFactoryI& tokens, CMyUnkPtr<CLngTokenResultCache> cache) noexcept;
    ~CMeasureFormatBase() override;

    // The compiled token of a string id, "Not implemented" when unknown or not compiling.
    CMyUnkPtr<CLngTokenI> CompileString(const char16_t* id);
    // Appends a part; throws std::bad_alloc.
    SMeasurePart& AddPart(std::uint32_t kind);
    // Generates the alternative when there is one and threshold > value, else the main text.
    void GenerateExpression(const CLngGenerationContext* context,
                            double threshold,
                            double value,
                            CMyUnkPtr<CLngTokenResultI>& result);

    // Only while the format is built: the factory compiling its texts.
    CLngTokenFactoryI* m_tokens;
    CMyUnkPtr<CLngTokenResultCache> m_cache;
    std::uint32_t m_loaded = 0;
    double m_threshold = 0.0;
    CMyUnkPtr<CLngTokenI> m_main;
    CMyUnkPtr<CLngTokenI> m_alternative;
    CMyArray<SMeasurePart> m_parts;
};

// A length in the base unit, or in the display unit of the base unit's automatic range.
class CDistanceFormatToken : public CMeasureFormatBase
{
  public:
    // Compiles the words of the base unit and of every display unit of its unit switch; throws
    // "User erro." (a unit without its three words) or "Not implemented".
    CDistanceFormatToken(CMyUnkPtr<CDirConfigFormattingI> formatting,
                         CMyUnkPtr<CDirConfigUnitI> baseUnit,
                         CLngTokenFactoryI& tokens,
                         CMyUnkPtr<CLngTokenResultCache> cache);
    ~CDistanceFormatToken() override;

    struct SAutoRange
    {
        std::uint32_t unit = 0;
        std::uint32_t decimals = 0;
        double threshold = 0.0;
    };
    // The first range of the base unit's switch holding value (in the base unit); false when none.
    bool FindAutoRange(double value, SAutoRange& range);

    bool CreateToken(const char16_t* name,
                     const CMyUnkPtr<CLngTokenNumeric>& numeric,
                     CMyUnkPtr<CLngTokenI>& token) override;
    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

  private:
    struct SUnitWords
    {
        double ratio = 1.0;
        CMyUnkPtr<CLngTokenI> singular;
        CMyUnkPtr<CLngTokenI> plural;
        CMyUnkPtr<CLngTokenI> neutral;
    };
    // A range whose display unit, decimals and threshold were read under a held number format.
    struct SKeptRange
    {
        CMyUnkPtr<CDirConfigRangeI> range;
        SAutoRange found;
    };
    void LoadWords(CDirConfigUnitI& unit);
    void BindWords(const SUnitWords& words, double x);

    CMyUnkPtr<CDirConfigFormattingI> m_formatting;
    CMyUnkPtr<CDirConfigUnitI> m_baseUnit;
    CMyIntMap<SUnitWords> m_words{17, 10};
    // The ranges read in the current hold (their thresholds are read through the thread's
    // locale, so they are kept only while its number format is held).
    HeldNumberFormatKey m_rangesFormat;
    CMyArray<SKeptRange> m_ranges;
};

// A duration in seconds as days, hours, minutes and seconds, with the minute carry.
class CTimeSpanFormatToken : public CMeasureFormatBase
{
  public:
    // Compiles the singular and plural words of the time units the section defines; throws
    // "User erro." (a unit without them) or "Not implemented".
    CTimeSpanFormatToken(const CMyUnkPtr<CDirConfigFormattingI>& formatting,
                         CLngTokenFactoryI& tokens,
                         CMyUnkPtr<CLngTokenResultCache> cache);
    ~CTimeSpanFormatToken() override;

    bool CreateToken(const char16_t* name,
                     const CMyUnkPtr<CLngTokenNumeric>& numeric,
                     CMyUnkPtr<CLngTokenI>& token) override;
    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

  private:
    // Singular and plural of day, hour, minute and second.
    CMyUnkPtr<CLngTokenI> m_words[8];
};
