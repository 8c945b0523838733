#pragma once

// The per-thread locale service: every thread that prints or reads numbers, or converts code-page
// characters, does so through its own locale record (ICU locale names, a decimal number format and
// two converters). The record list is the only state the library shares between threads.

#include <cstddef>
#include <cstdint>

struct UConverter;

// Sizes of the 8-bit texts of a record, the terminating NUL included.
inline constexpr std::size_t kLocaleNameChars = 143;
inline constexpr std::size_t kLocaleLanguageChars = 21;
inline constexpr std::size_t kLocaleCountryChars = 21;
inline constexpr std::size_t kLocaleVariantChars = 101;
inline constexpr std::size_t kLocaleConverterNameChars = 41;
// Room for each of a record's own number symbols, the terminating NUL included.
inline constexpr std::size_t kLocaleOwnSymbolUnits = 16;

// Sizes of the wide buffers GetThreadLocaleNames fills, the terminating NUL included.
inline constexpr std::size_t kThreadLocaleNameUnits = 1024;
inline constexpr std::size_t kThreadLocalePartUnits = 260;

// One thread's locale. 8-bit texts are NUL-terminated and cut to their widths.
struct ThreadLocaleRecord
{
    std::uint32_t threadId;
    char localeName[kLocaleNameChars];   // ICU full locale name
    char language[kLocaleLanguageChars]; // ICU language code (two or three letters)
    char country[kLocaleCountryChars];   // ICU country code
    char variant[kLocaleVariantChars];   // ICU variant
    char codePageConverterName[kLocaleConverterNameChars]; // ICU name of the Windows ANSI code page
    UConverter* utf8Converter;                             // opened on "UTF-8"
    UConverter* codePageConverter;                         // opened on codePageConverterName
    void* numberFormat;                                    // ICU UNumberFormat*, decimal style
    bool numberFormatPending; // numberFormat is opened by the thread's next GetThreadLocaleRecord
    char16_t* splitNext;      // state of SplitNextToken(text, record)
    // The decimal separator, monetary decimal separator and currency symbol numberFormat was
    // opened with, i.e. the locale's own; ownSymbolsRead is false when one could not be read or
    // did not fit.
    char16_t ownSymbols[3][kLocaleOwnSymbolUnits];
    bool ownSymbolsRead;
};

// The process-wide record list; created on first use, freed at process exit.
struct ThreadLocaleList;

// The list, created once (thread-safe).
ThreadLocaleList* GetThreadLocaleList();

// Finds the record of a thread; true when found. The pointer stays valid for the process's life.
bool FindThreadLocaleRecord(ThreadLocaleList* list,
                            std::uint32_t threadId,
                            ThreadLocaleRecord** record);

// Copies a thread's record into *copy; the ICU handles are shared, except utf8Converter, which the
// copy does not carry (null). True when found.
bool CopyThreadLocaleRecord(ThreadLocaleList* list,
                            std::uint32_t threadId,
                            ThreadLocaleRecord* copy);

// Creates or updates a thread's record from an ICU language (optionally with a script, such as
// "sr_Latn"), country and variant. A non-empty converter name is used when ICU can open it;
// otherwise the converter is derived from the locale. False on an ICU failure; a record created
// by the failing call is removed again.
bool UpdateThreadLocaleRecord(ThreadLocaleList* list,
                              std::uint32_t threadId,
                              const char* language,
                              const char* country,
                              const char* variant,
                              const char* converterName);

// Fills the names of ICU's default locale and its converter name into *record; false on an ICU
// error.
bool FillLocaleRecordFromDefault(ThreadLocaleRecord* record);

// The ICU converter name of the Windows ANSI code page of a locale ("windows-1252" when the locale
// has none or ICU has no such converter) into a buffer of kLocaleConverterNameChars.
bool GetCodePageConverterName(const char* localeName, char* converterName);

// The calling thread's record, created from ICU's default locale on first use. Only the calling
// thread may change it (for instance the symbols of its number format). A record's number format
// is opened here, the first time it is asked for after its locale was set: a locale set and set
// again before any number is read or written makes no format (numberFormat stays null when ICU
// cannot open it).
bool GetThreadLocaleRecord(ThreadLocaleRecord** record);

// The same record without opening a format set aside (numberFormatPending stays true): the
// thread's numbers are then printed and read with the symbols of the locale's data
// (ThreadNumberSymbols.h), which that format would have, and a thread that never needs the format
// never loads ICU's format library.
bool GetThreadLocaleRecordOnly(ThreadLocaleRecord** record);

// A number that moves whenever a record's number format is replaced or freed (so a format met at
// an address seen before is known to be another one).
std::uint64_t ThreadNumberFormatGeneration() noexcept;

// Sets the calling thread's locale. An empty or null language means ICU's default locale;
// otherwise language and country with no variant, the code page derived from them.
bool SetThreadLocaleFromNames(const char* language, const char* country);

// Gives the calling thread's number format the decimal separator, monetary decimal separator and
// currency symbol of the ICU locale named localeName when the thread's record is of that very
// name: those its format was opened with (or will be, when it is not open yet), so that no other
// format is made to learn them. False, changing nothing, when the record is of another locale or
// its own symbols are not known.
bool RestoreOwnNumberSymbols(const char* localeName);

// Sets the calling thread's locale from a Windows LCID (language, script and country as ICU maps
// the LCID). False when ICU knows no locale for it.
bool SetThreadLocaleFromLCID(std::uint32_t lcid);

// Widened copies of the calling thread's locale name (kThreadLocaleNameUnits units) and language,
// country, variant and converter name (kThreadLocalePartUnits units each). Any pointer may be
// null. False when the thread has no record and none can be made.
bool GetThreadLocaleNames(char16_t* localeName,
                          char16_t* language,
                          char16_t* country,
                          char16_t* variant,
                          char16_t* converterName);

// The decimal and grouping separators of the thread's number format, each at most two units and
// NUL-terminated (buffers of 3 units). False when they cannot be read.
bool GetNumberSeparators(char16_t* decimalSeparator, char16_t* groupingSeparator);

// Reads a whole text as a decimal number: '.' is the decimal point in every locale, the thread
// locale's own separator is accepted too; grouping separators are not. Leading white space is
// skipped; an empty text or one with anything left over reads as 0.0.
double TextToDouble(const char16_t* text);
// Whether TextToDouble reads text alike whatever the thread's locale: an empty text, or a plain
// number (ASCII digits, a leading '-' and one '.' between digits, at most 40 units).
bool TextReadsAlikeInEveryLocale(const char16_t* text) noexcept;

// Reads a number from the first `length` units of a text with the record's number symbols
// (decimal separator, plus, minus and exponent symbols; ASCII ones when record is null).
// *consumed receives the units used (0 on failure, when the answer is 0.0).
double ParseDoubleWithIcuSymbols(const char16_t* text,
                                 std::size_t length,
                                 std::size_t* consumed,
                                 const ThreadLocaleRecord* record);

// A character of the thread's code page as Unicode: units 0..0xFF are converted through the
// record's code-page converter; anything else, or any failure, answers the unit unchanged.
std::int32_t CodePageCharToUnicode(char16_t c);

// True when the converted character is ICU space or white space, and c is not U+001C..U+001F.
bool IsSpaceCodePageChar(char16_t c);

// Splits a text at ',' and ' ' in place: skips leading separators, terminates the token at the
// next separator and stores in *next where the following token search starts (the terminating NUL
// when there is none). Null text, or no token left, answers null (*next null for a null text).
char16_t* SplitNextToken(char16_t* text, char16_t** next);

// The same, with the record as the tokenizer state: a null text continues after the last token.
char16_t* SplitNextToken(char16_t* text, ThreadLocaleRecord* state);
