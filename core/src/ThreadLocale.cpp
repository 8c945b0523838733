#include "core/ThreadLocale.h"

#include "LocaleCodePages.h"
#include "core/CWideScratchBuffer.h"
#include "core/ThreadNumberSymbols.h"
#include "platform/win/Crt.h"
#include "platform/win/Nls.h"
#include "platform/win/System.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <atomic>
#include <mutex>
#include <new>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/uloc.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>
#include <vector>

struct ThreadLocaleList
{
    std::mutex lock;
    // Records keep their address for the life of the process: they are held by pointer.
    std::vector<std::unique_ptr<ThreadLocaleRecord>> records;
};

namespace
{

// An ICU failure inside the service; caught at the border of every public function.
struct IcuFailure
{
};

ThreadLocaleList* g_list = nullptr;
std::once_flag g_listOnce;

void CopyCut(char* target, std::size_t size, const char* source)
{
    if (source == nullptr)
        source = "";
    std::size_t n = std::strlen(source);
    if (n > size - 1)
        n = size - 1;
    std::memcpy(target, source, n);
    target[n] = '\0';
}

bool CreateThreadLocaleList()
{
    try
    {
        g_list = new ThreadLocaleList;
        return true;
    }
    catch (const std::bad_alloc&)
    {
        rovadel::crt::fpreset();
        g_list = nullptr;
        return false;
    }
}

std::atomic<std::uint64_t> g_numberFormatGeneration{0};

void CloseRecordHandles(ThreadLocaleRecord& record)
{
    if (record.numberFormat != nullptr)
    {
        unum_close(static_cast<UNumberFormat*>(record.numberFormat));
        g_numberFormatGeneration.fetch_add(1, std::memory_order_relaxed);
    }
    if (record.codePageConverter != nullptr)
        ucnv_close(record.codePageConverter);
    if (record.utf8Converter != nullptr)
        ucnv_close(record.utf8Converter);
    record.numberFormat = nullptr;
    record.codePageConverter = nullptr;
    record.utf8Converter = nullptr;
}

void DestroyThreadLocaleList()
{
    ThreadLocaleList* list = g_list;
    g_list = nullptr;
    if (list == nullptr)
        return;
    for (auto& record : list->records)
        CloseRecordHandles(*record);
    delete list;
}

// Caller holds the lock.
ThreadLocaleRecord* FindLocked(ThreadLocaleList& list, std::uint32_t threadId)
{
    for (auto& record : list.records)
        if (record->threadId == threadId)
            return record.get();
    return nullptr;
}

UConverter* OpenConverter(const char* name)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    if (U_FAILURE(status))
    {
        if (converter != nullptr)
            ucnv_close(converter);
        return nullptr;
    }
    return converter;
}

// Opens the code-page converter of the record's locale, derived from its name.
void OpenDerivedConverter(ThreadLocaleRecord& record)
{
    GetCodePageConverterName(record.localeName, record.codePageConverterName);
    record.codePageConverter = OpenConverter(record.codePageConverterName);
    if (record.codePageConverter == nullptr)
        throw IcuFailure{};
}

// The symbol of a number format into a NUL-terminated buffer; an empty text when it cannot be read.
int32_t
ReadSymbol(const UNumberFormat* format, UNumberFormatSymbol symbol, UChar* buffer, int32_t capacity)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = unum_getSymbol(format, symbol, buffer, capacity, &status);
    if (U_FAILURE(status) || n >= capacity)
        n = 0;
    buffer[n] = 0;
    return n;
}

// The symbols a record keeps of its locale, in the order of ThreadLocaleRecord::ownSymbols.
constexpr UNumberFormatSymbol kOwnSymbols[] = {
    UNUM_DECIMAL_SEPARATOR_SYMBOL,
    UNUM_MONETARY_SEPARATOR_SYMBOL,
    UNUM_CURRENCY_SYMBOL,
};
static_assert(std::size(kOwnSymbols) == std::extent_v<decltype(ThreadLocaleRecord::ownSymbols)>);

// A decimal format of the locale; null when ICU cannot open it.
UNumberFormat* OpenDecimalFormat(const char* localeName)
{
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat* format = unum_open(UNUM_DECIMAL, nullptr, 0, localeName, nullptr, &status);
    if (U_FAILURE(status))
    {
        if (format != nullptr)
            unum_close(format);
        return nullptr;
    }
    return format;
}

// Makes a newly opened format (or none) the record's, its symbols the record's own.
void TakeFormat(ThreadLocaleRecord& record, UNumberFormat* format)
{
    record.numberFormat = format;
    record.ownSymbolsRead = format != nullptr;
    if (format == nullptr)
        return;
    for (std::size_t i = 0; i < std::size(kOwnSymbols); ++i)
    {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = unum_getSymbol(format, kOwnSymbols[i], record.ownSymbols[i],
                                         kLocaleOwnSymbolUnits, &status);
        if (U_FAILURE(status) || n < 0 || static_cast<std::size_t>(n) >= kLocaleOwnSymbolUnits)
        {
            record.ownSymbolsRead = false;
            record.ownSymbols[i][0] = 0;
        }
        else
            record.ownSymbols[i][n] = 0;
    }
}

// Whether the format's symbol is exactly text.
bool HasSymbol(const UNumberFormat* format, UNumberFormatSymbol symbol, const char16_t* text)
{
    UChar current[kLocaleOwnSymbolUnits];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = unum_getSymbol(format, symbol, current, kLocaleOwnSymbolUnits, &status);
    return U_SUCCESS(status) && n >= 0 && static_cast<std::size_t>(n) < kLocaleOwnSymbolUnits &&
           std::char_traits<char16_t>::length(text) == static_cast<std::size_t>(n) &&
           std::char_traits<char16_t>::compare(current, text, static_cast<std::size_t>(n)) == 0;
}

// A "C" locale for strtod_l, so that reading does not depend on the process's LC_NUMERIC.
locale_t CNumericLocale()
{
    static locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// strtod of ASCII text held in UTF-16; answers the units read (0 when nothing was a number).
std::size_t ParseAsciiNumber(const char16_t* text, double* value)
{
    char narrow[400];
    std::size_t n = 0;
    std::vector<char> heap;
    while (text[n] != 0 && text[n] < 0x80)
        ++n;
    char* buffer = narrow;
    if (n + 1 > sizeof narrow)
    {
        heap.resize(n + 1);
        buffer = heap.data();
    }
    for (std::size_t i = 0; i < n; ++i)
        buffer[i] = static_cast<char>(text[i]);
    buffer[n] = '\0';
    char* end = buffer;
    *value = strtod_l(buffer, &end, CNumericLocale());
    return static_cast<std::size_t>(end - buffer);
}

bool IsSeparator(char16_t c) { return c == u',' || c == u' '; }

// A short plain number: ASCII digits, a leading '-' and one '.' between digits, nothing else. Every
// locale reads it as the C reader does, since its minus, point and digits are what the locale's own
// symbols are brought back to before that reader reads them.
bool IsPlainNumber(const char16_t* text, std::size_t length)
{
    constexpr std::size_t kLongest = 40;
    if (length == 0 || length > kLongest)
        return false;
    std::size_t i = text[0] == u'-' ? 1 : 0;
    const auto digits = [&]
    {
        const std::size_t start = i;
        while (i < length && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        return i > start;
    };
    if (!digits())
        return false;
    if (i < length && text[i] == u'.')
    {
        ++i;
        if (!digits())
            return false;
    }
    return i == length;
}

// A plain number whose digits, without the point, make an integer of at most 2^53 and that has at
// most 22 digits after the point: both that integer and the power of ten are doubles exactly, so
// their quotient, rounded once, is the double nearest the text, which is what the C reader
// answers. False for any other plain number.
bool ReadShortPlainNumber(const char16_t* text, std::size_t length, double& value)
{
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::uint64_t kLargestExact = std::uint64_t{1} << 53;
    const bool negative = text[0] == u'-';
    std::uint64_t digits = 0;
    std::size_t fraction = 0;
    bool inFraction = false;
    for (std::size_t i = negative ? 1 : 0; i < length; ++i)
    {
        if (text[i] == u'.')
        {
            inFraction = true;
            continue;
        }
        digits = digits * 10 + static_cast<std::uint64_t>(text[i] - u'0');
        if (digits > kLargestExact)
            return false;
        fraction += inFraction ? 1 : 0;
    }
    if (fraction >= std::size(kPowersOfTen))
        return false;
    const double magnitude = static_cast<double>(digits) / kPowersOfTen[fraction];
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

ThreadLocaleList* GetThreadLocaleList()
{
    std::call_once(g_listOnce,
                   []
                   {
                       if (CreateThreadLocaleList())
                           std::atexit(DestroyThreadLocaleList);
                   });
    return g_list;
}

bool FindThreadLocaleRecord(ThreadLocaleList* list,
                            std::uint32_t threadId,
                            ThreadLocaleRecord** record)
{
    if (list == nullptr || record == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(list->lock);
    ThreadLocaleRecord* found = FindLocked(*list, threadId);
    if (found == nullptr)
        return false;
    *record = found;
    return true;
}

bool CopyThreadLocaleRecord(ThreadLocaleList* list,
                            std::uint32_t threadId,
                            ThreadLocaleRecord* copy)
{
    if (list == nullptr || copy == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(list->lock);
    ThreadLocaleRecord* found = FindLocked(*list, threadId);
    if (found == nullptr)
        return false;
    *copy = *found;
    copy->utf8Converter = nullptr;
    return true;
}

bool UpdateThreadLocaleRecord(ThreadLocaleList* list,
                              std::uint32_t threadId,
                              const char* language,
                              const char* country,
                              const char* variant,
                              const char* converterName)
{
    if (list == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(list->lock);
    ThreadLocaleRecord* record = FindLocked(*list, threadId);
    bool created = false;
    try
    {
        if (record == nullptr)
        {
            auto fresh = std::make_unique<ThreadLocaleRecord>();
            std::memset(fresh.get(), 0, sizeof(ThreadLocaleRecord));
            fresh->threadId = threadId;
            list->records.push_back(std::move(fresh));
            record = list->records.back().get();
            created = true;
        }

        icu::Locale locale(language != nullptr ? language : "", country, variant);
        if (locale.isBogus())
            throw IcuFailure{};
        const char* name = locale.getName();
        if (record->localeName[0] == '\0' || std::strcmp(name, record->localeName) != 0)
        {
            // The format is opened when first asked for, from the name the record keeps; a name
            // cut to the record's width is opened now.
            UNumberFormat* format = nullptr;
            if (std::strlen(name) + 1 >= kLocaleNameChars &&
                (format = OpenDecimalFormat(name)) == nullptr)
                throw IcuFailure{};
            CopyCut(record->localeName, kLocaleNameChars, name);
            CopyCut(record->language, kLocaleLanguageChars, locale.getLanguage());
            CopyCut(record->country, kLocaleCountryChars, locale.getCountry());
            CopyCut(record->variant, kLocaleVariantChars, locale.getVariant());
            if (record->numberFormat != nullptr)
                unum_close(static_cast<UNumberFormat*>(record->numberFormat));
            TakeFormat(*record, format);
            record->numberFormatPending = format == nullptr;
            g_numberFormatGeneration.fetch_add(1, std::memory_order_relaxed);
        }

        if (record->utf8Converter == nullptr)
        {
            record->utf8Converter = OpenConverter("UTF-8");
            if (record->utf8Converter == nullptr)
                throw IcuFailure{};
        }

        if (converterName != nullptr && converterName[0] != '\0')
        {
            if (std::strcmp(converterName, record->codePageConverterName) != 0 ||
                record->codePageConverter == nullptr)
            {
                CopyCut(record->codePageConverterName, kLocaleConverterNameChars, converterName);
                if (record->codePageConverter != nullptr)
                    ucnv_close(record->codePageConverter);
                record->codePageConverter = OpenConverter(record->codePageConverterName);
                if (record->codePageConverter == nullptr)
                    OpenDerivedConverter(*record);
            }
        }
        else
        {
            if (record->codePageConverter != nullptr)
                ucnv_close(record->codePageConverter);
            record->codePageConverter = nullptr;
            OpenDerivedConverter(*record);
        }
        return true;
    }
    catch (...)
    {
        // IcuFailure, or memory: the list stays as it was for a new thread.
        rovadel::crt::fpreset();
        if (created)
        {
            CloseRecordHandles(*record);
            list->records.pop_back();
        }
        return false;
    }
}

bool FillLocaleRecordFromDefault(ThreadLocaleRecord* record)
{
    if (record == nullptr)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    uloc_getName(nullptr, record->localeName, kLocaleNameChars - 1, &status);
    uloc_getLanguage(nullptr, record->language, kLocaleLanguageChars - 1, &status);
    uloc_getCountry(nullptr, record->country, kLocaleCountryChars - 1, &status);
    uloc_getVariant(nullptr, record->variant, kLocaleVariantChars - 1, &status);
    if (U_FAILURE(status))
        return false;
    record->localeName[kLocaleNameChars - 1] = '\0';
    record->language[kLocaleLanguageChars - 1] = '\0';
    record->country[kLocaleCountryChars - 1] = '\0';
    record->variant[kLocaleVariantChars - 1] = '\0';
    return GetCodePageConverterName(record->localeName, record->codePageConverterName);
}

bool GetCodePageConverterName(const char* localeName, char* converterName)
{
    if (converterName == nullptr)
        return false;
    unsigned codePage = 0;
    if (localeName != nullptr && uloc_getLCID(localeName) != 0)
        codePage = detail::WindowsAnsiCodePage(localeName);
    if (codePage != 0)
    {
        std::snprintf(converterName, kLocaleConverterNameChars, "windows-%u", codePage);
        if (UConverter* probe = OpenConverter(converterName))
        {
            ucnv_close(probe);
            return true;
        }
    }
    CopyCut(converterName, kLocaleConverterNameChars, "windows-1252");
    return true;
}

bool GetThreadLocaleRecordOnly(ThreadLocaleRecord** record)
{
    if (record == nullptr)
        return false;
    // A thread's record, once found, stays its record at the same address while the list lives:
    // it is kept, so that the many reads of a text's numbers take no lock.
    thread_local ThreadLocaleList* t_foundIn = nullptr;
    thread_local ThreadLocaleRecord* t_found = nullptr;
    if (t_found != nullptr && t_foundIn == g_list)
    {
        *record = t_found;
        return true;
    }
    ThreadLocaleList* list = GetThreadLocaleList();
    if (list == nullptr)
        return false;
    std::uint32_t threadId = GetCurrentThreadId();
    if (!FindThreadLocaleRecord(list, threadId, record))
    {
        ThreadLocaleRecord defaults{};
        if (!FillLocaleRecordFromDefault(&defaults))
            return false;
        if (!UpdateThreadLocaleRecord(list, threadId, defaults.language, defaults.country,
                                      defaults.variant, defaults.codePageConverterName) ||
            !FindThreadLocaleRecord(list, threadId, record))
            return false;
    }
    t_foundIn = list;
    t_found = *record;
    return true;
}

namespace
{
// Opens the record's format, set aside when its locale was set.
void OpenPendingFormat(ThreadLocaleRecord& record)
{
    UNumberFormat* format = OpenDecimalFormat(record.localeName);
    ThreadLocaleList* list = GetThreadLocaleList();
    std::lock_guard<std::mutex> guard(list->lock);
    TakeFormat(record, format);
    record.numberFormatPending = false;
}
} // namespace

bool GetThreadLocaleRecord(ThreadLocaleRecord** record)
{
    if (!GetThreadLocaleRecordOnly(record))
        return false;
    if ((*record)->numberFormatPending)
        OpenPendingFormat(**record);
    return true;
}

std::uint64_t ThreadNumberFormatGeneration() noexcept
{
    return g_numberFormatGeneration.load(std::memory_order_relaxed);
}

bool SetThreadLocaleFromNames(const char* language, const char* country)
{
    ThreadLocaleList* list = GetThreadLocaleList();
    if (list == nullptr)
        return false;
    std::uint32_t threadId = GetCurrentThreadId();
    if (language == nullptr || language[0] == '\0')
    {
        ThreadLocaleRecord defaults{};
        if (!FillLocaleRecordFromDefault(&defaults))
            return false;
        return UpdateThreadLocaleRecord(list, threadId, defaults.language, defaults.country,
                                        defaults.variant, defaults.codePageConverterName);
    }
    return UpdateThreadLocaleRecord(list, threadId, language, country, "", "");
}

bool RestoreOwnNumberSymbols(const char* localeName)
{
    ThreadLocaleRecord* record = nullptr;
    if (localeName == nullptr || !GetThreadLocaleRecordOnly(&record))
        return false;
    // A name cut to the record's width is no proof of the same locale.
    if (std::strlen(record->localeName) + 1 >= kLocaleNameChars ||
        std::strcmp(localeName, record->localeName) != 0)
        return false;
    // A format not opened yet will have the locale's own symbols.
    if (record->numberFormatPending)
        return true;
    if (record->numberFormat == nullptr || !record->ownSymbolsRead)
        return false;
    auto* format = static_cast<UNumberFormat*>(record->numberFormat);
    for (std::size_t i = 0; i < std::size(kOwnSymbols); ++i)
    {
        // A symbol the format already has is left as it is: setting it again changes nothing
        // the format prints.
        if (HasSymbol(format, kOwnSymbols[i], record->ownSymbols[i]))
            continue;
        UErrorCode status = U_ZERO_ERROR;
        unum_setSymbol(format, kOwnSymbols[i], record->ownSymbols[i], -1, &status);
    }
    return true;
}

bool SetThreadLocaleFromLCID(std::uint32_t lcid)
{
    // The thread's Windows locale follows the request as well; an id the platform does not know
    // leaves it unchanged, and ICU then decides the answer.
    SetThreadLocale(lcid);
    UErrorCode status = U_ZERO_ERROR;
    char name[157] = {};
    uloc_getLocaleForLCID(lcid, name, sizeof name - 1, &status);
    if (U_FAILURE(status) || name[0] == '\0')
        return false;
    // ICU splits the name: a language may have three letters ("fil") and a script may stand
    // between language and country ("zh_Hant_TW").
    char language[ULOC_LANG_CAPACITY + ULOC_SCRIPT_CAPACITY] = {};
    char script[ULOC_SCRIPT_CAPACITY] = {};
    char country[ULOC_COUNTRY_CAPACITY] = {};
    uloc_getLanguage(name, language, ULOC_LANG_CAPACITY, &status);
    uloc_getScript(name, script, sizeof script, &status);
    uloc_getCountry(name, country, sizeof country, &status);
    if (U_FAILURE(status) || language[0] == '\0')
        return false;
    if (script[0] != '\0')
    {
        std::strcat(language, "_");
        std::strcat(language, script);
    }
    return SetThreadLocaleFromNames(language, country);
}

bool GetThreadLocaleNames(char16_t* localeName,
                          char16_t* language,
                          char16_t* country,
                          char16_t* variant,
                          char16_t* converterName)
{
    ThreadLocaleRecord* own = nullptr;
    if (!GetThreadLocaleRecordOnly(&own))
        return false;
    ThreadLocaleRecord copy{};
    if (!CopyThreadLocaleRecord(GetThreadLocaleList(), own->threadId, &copy))
        return false;
    auto widen = [](char16_t* target, std::size_t size, const char* source)
    {
        if (target == nullptr)
            return;
        std::size_t i = 0;
        // ICU locale names and converter names are ASCII.
        for (; source[i] != '\0' && i + 1 < size; ++i)
            target[i] = static_cast<unsigned char>(source[i]);
        target[i] = 0;
    };
    widen(localeName, kThreadLocaleNameUnits, copy.localeName);
    widen(language, kThreadLocalePartUnits, copy.language);
    widen(country, kThreadLocalePartUnits, copy.country);
    widen(variant, kThreadLocalePartUnits, copy.variant);
    widen(converterName, kThreadLocalePartUnits, copy.codePageConverterName);
    return true;
}

bool GetNumberSeparators(char16_t* decimalSeparator, char16_t* groupingSeparator)
{
    ThreadLocaleRecord* record = nullptr;
    if (!GetThreadLocaleRecordOnly(&record))
        return false;
    // A format not opened yet has the symbols of its locale's data.
    const rovadel::win::LocaleNumberSymbols* data =
        record->numberFormatPending ? LocaleDataNumberSymbols(*record) : nullptr;
    if (data == nullptr && (!GetThreadLocaleRecord(&record) || record->numberFormat == nullptr))
        return false;
    const auto* format = static_cast<const UNumberFormat*>(record->numberFormat);
    UChar symbol[16];
    auto readCut = [&](UNumberFormatSymbol which, const std::u16string* known, char16_t* target)
    {
        if (target == nullptr)
            return true;
        int32_t n = 0;
        if (known == nullptr)
            n = ReadSymbol(format, which, symbol, 16);
        else if (known->size() < 16)
        {
            n = static_cast<int32_t>(known->size());
            std::memcpy(symbol, known->data(), known->size() * sizeof(char16_t));
        }
        if (n > 2)
            n = 2;
        std::memcpy(target, symbol, static_cast<std::size_t>(n) * sizeof(char16_t));
        target[n] = 0;
        return n > 0;
    };
    bool decimalOk =
        readCut(UNUM_DECIMAL_SEPARATOR_SYMBOL, data ? &data->decimal : nullptr, decimalSeparator);
    bool groupingOk = readCut(UNUM_GROUPING_SEPARATOR_SYMBOL, data ? &data->grouping : nullptr,
                              groupingSeparator);
    return decimalOk && groupingOk;
}

double ParseDoubleWithIcuSymbols(const char16_t* text,
                                 std::size_t length,
                                 std::size_t* consumed,
                                 const ThreadLocaleRecord* record)
{
    if (consumed != nullptr)
        *consumed = 0;
    if (text == nullptr)
        return 0.0;
    try
    {
        if (length >= UINT32_MAX)
            return 0.0;
        CWideScratchBuffer scratch(static_cast<std::uint32_t>(length));
        char16_t* buffer = scratch.Data();
        std::memcpy(buffer, text, length * sizeof(char16_t));
        buffer[length] = 0;

        std::size_t pos = 0;
        while (buffer[pos] != 0 && u_isWhitespace(buffer[pos]))
            ++pos;

        UChar decimal[17] = u".";
        UChar plus[17] = u"+";
        UChar minus[17] = u"-";
        UChar exponent[17] = u"E";
        const void* format = record != nullptr ? record->numberFormat : nullptr;
        const rovadel::win::LocaleNumberSymbols* data = nullptr;
        if (record != nullptr && record->numberFormatPending)
        {
            // A format not opened yet has the symbols of its locale's data; the calling thread's
            // own record opens its format when the data does not give them.
            data = LocaleDataNumberSymbols(*record);
            ThreadLocaleRecord* own = nullptr;
            if (data == nullptr && GetThreadLocaleRecordOnly(&own) && own == record &&
                GetThreadLocaleRecord(&own))
                format = own->numberFormat;
        }
        if (data != nullptr)
        {
            const auto take = [](const std::u16string& symbol, UChar* target)
            {
                if (symbol.empty() || symbol.size() >= 17)
                    return false;
                std::memcpy(target, symbol.c_str(), (symbol.size() + 1) * sizeof(char16_t));
                return true;
            };
            if (!take(data->decimal, decimal) || !take(data->plus, plus) ||
                !take(data->minus, minus) || !take(data->exponent, exponent))
                return 0.0;
        }
        else if (format != nullptr)
        {
            const auto* icu = static_cast<const UNumberFormat*>(format);
            if (ReadSymbol(icu, UNUM_DECIMAL_SEPARATOR_SYMBOL, decimal, 17) == 0 ||
                ReadSymbol(icu, UNUM_PLUS_SIGN_SYMBOL, plus, 17) == 0 ||
                ReadSymbol(icu, UNUM_MINUS_SIGN_SYMBOL, minus, 17) == 0)
                return 0.0;
            if (ReadSymbol(icu, UNUM_EXPONENTIAL_SYMBOL, exponent, 17) == 0)
                return 0.0;
        }
        const int32_t plusLength = u_strlen(plus);
        const int32_t minusLength = u_strlen(minus);

        if (u_strncasecmp(buffer + pos, plus, plusLength, U_FOLD_CASE_DEFAULT) == 0)
        {
            pos += static_cast<std::size_t>(plusLength);
        }
        else if (u_strncmp(buffer + pos, minus, minusLength) == 0)
        {
            pos += static_cast<std::size_t>(minusLength - 1);
            buffer[pos] = u'-';
        }

        // Symbols of several units are reduced to the one ASCII unit the C reader knows; the
        // removed units count as read when they lie inside the number.
        std::vector<std::size_t> removedAt;
        auto reduce = [&](const UChar* symbol, char16_t ascii)
        {
            UChar* hit = u_strstr(buffer + pos, symbol);
            if (hit == nullptr)
                return;
            std::size_t at = static_cast<std::size_t>(hit - buffer);
            std::size_t n = static_cast<std::size_t>(u_strlen(symbol));
            buffer[at] = ascii;
            if (n > 1)
            {
                u_memmove(buffer + at + 1, buffer + at + n,
                          static_cast<int32_t>(u_strlen(buffer + at + n) + 1));
                for (std::size_t k = 1; k < n; ++k)
                    removedAt.push_back(at + 1);
            }
        };
        reduce(decimal, u'.');
        reduce(exponent, u'E');

        double value = 0.0;
        std::size_t read = ParseAsciiNumber(buffer + pos, &value);
        if (read == 0)
            return 0.0;
        std::size_t used = pos + read;
        for (std::size_t at : removedAt)
            if (at < pos + read)
                ++used;
        if (consumed != nullptr)
            *consumed = used;
        return value;
    }
    catch (...)
    {
        rovadel::crt::fpreset();
        if (consumed != nullptr)
            *consumed = 0;
        return 0.0;
    }
}

bool TextReadsAlikeInEveryLocale(const char16_t* text) noexcept
{
    if (text == nullptr || *text == 0)
        return true;
    std::size_t length = 0;
    // A text longer than a plain number can be is not one.
    while (text[length] != 0 && length <= 40)
        ++length;
    return IsPlainNumber(text, length);
}

double TextToDouble(const char16_t* text)
{
    if (text == nullptr || *text == 0)
        return 0.0;
    const std::size_t length = std::char_traits<char16_t>::length(text);
    if (IsPlainNumber(text, length))
    {
        double value = 0.0;
        if (ReadShortPlainNumber(text, length, value))
            return value;
        return ParseAsciiNumber(text, &value) == length ? value : 0.0;
    }
    ThreadLocaleRecord* record = nullptr;
    char16_t decimal[3] = {};
    // Without readable number symbols the text is read with '.' alone.
    if (!GetThreadLocaleRecordOnly(&record) || !GetNumberSeparators(decimal, nullptr))
        record = nullptr;

    std::size_t consumed = 0;
    if (record == nullptr || (decimal[0] == u'.' && decimal[1] == 0))
    {
        double value = ParseDoubleWithIcuSymbols(text, length, &consumed, record);
        return consumed == length ? value : 0.0;
    }

    // The locale's separator differs: the first '.' is read as that separator.
    const std::size_t separatorLength = decimal[1] == 0 ? 1 : 2;
    constexpr std::size_t kInline = 327;
    char16_t inlineCopy[kInline + 2];
    std::vector<char16_t> heapCopy;
    char16_t* copy = inlineCopy;
    if (length + separatorLength >= kInline)
    {
        heapCopy.resize(length + separatorLength + 1);
        copy = heapCopy.data();
    }
    std::size_t out = 0;
    bool replaced = false;
    for (std::size_t i = 0; i < length; ++i)
    {
        if (!replaced && text[i] == u'.')
        {
            for (std::size_t k = 0; k < separatorLength; ++k)
                copy[out++] = decimal[k];
            replaced = true;
        }
        else
        {
            copy[out++] = text[i];
        }
    }
    copy[out] = 0;
    double value = ParseDoubleWithIcuSymbols(copy, out, &consumed, record);
    return consumed == out ? value : 0.0;
}

std::int32_t CodePageCharToUnicode(char16_t c)
{
    // Units above one byte are already Unicode; cutting them to their low byte would turn,
    // say, a Cyrillic letter into a digit.
    if (c > 0xFF)
        return c;
    ThreadLocaleRecord* record = nullptr;
    if (!GetThreadLocaleRecordOnly(&record) || record->codePageConverter == nullptr)
        return c;
    const char byte = static_cast<char>(c);
    UChar result[4] = {};
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(record->codePageConverter, result, 4, &byte, 1, &status);
    if (U_FAILURE(status) || n < 1)
        return c;
    if (n >= 2 && U16_IS_LEAD(result[0]) && U16_IS_TRAIL(result[1]))
        return static_cast<std::int32_t>(U16_GET_SUPPLEMENTARY(result[0], result[1]));
    return result[0];
}

bool IsSpaceCodePageChar(char16_t c)
{
    if (c >= 0x1C && c <= 0x1F)
        return false;
    const UChar32 converted = CodePageCharToUnicode(c);
    return u_isspace(converted) || u_isWhitespace(converted);
}

char16_t* SplitNextToken(char16_t* text, char16_t** next)
{
    if (text == nullptr)
    {
        if (next != nullptr)
            *next = nullptr;
        return nullptr;
    }
    while (*text != 0 && IsSeparator(*text))
        ++text;
    if (*text == 0)
    {
        if (next != nullptr)
            *next = text;
        return nullptr;
    }
    char16_t* end = text;
    while (*end != 0 && !IsSeparator(*end))
        ++end;
    if (*end != 0)
    {
        *end = 0;
        ++end;
    }
    if (next != nullptr)
        *next = end;
    return text;
}

char16_t* SplitNextToken(char16_t* text, ThreadLocaleRecord* state)
{
    if (state == nullptr)
        return nullptr;
    char16_t* start = text != nullptr ? text : state->splitNext;
    return SplitNextToken(start, &state->splitNext);
}
