/*
 * Keeps the settings of a directions generator and records in m_changes which of them moved, so
 * that a later run knows what to rebuild. Initialize must come first for most uses: it stores the
 * configuration, picks a locale, applies the default style and checks the length unit, in that
 * order, because each step reads what the earlier ones stored. The setters later repeat single
 * steps through SelectLocale, ApplyStyle and ValidateLengthUnits. Failures are reported as false
 * results, and exceptions are caught in the constructor, Initialize, ApplyStyle and
 * CreateDirGenerator.
 */
#include "pipeline/CDirGeneratorIm.h"

#include "config/CDirConfigFormattingI.h"
#include "config/CDirConfigI.h"
#include "config/CDirConfigNetworkI.h"
#include "config/CDirConfigResourceI.h"
#include "config/CDirLanguagesI.h"
#include "config/CDirLocaleI.h"
#include "config/CDirSetupI.h"
#include "config/CNamesSetupI.h"
#include "core/CMyString.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "core/ThreadLocale.h"
#include "core/Utf16Text.h"
#include "network/CDataSourceCollection.h"

#include <exception>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace
{
// Requested locale names of this many characters or more are refused.
constexpr std::uint32_t kMaxLocaleNameChars = 1024;

// Lets the comparisons below treat a missing part and an empty one as the same.
const char16_t* OrEmpty(const char16_t* text) noexcept { return text != nullptr ? text : u""; }

// Locale parts and language ids compare ignoring case, the Turkic dotted and dotless I left out
// of the folding so that "I" and "i" stay one letter in every locale.
bool EqualIgnoringCase(const char16_t* a, const char16_t* b) noexcept
{
    return u_strcasecmp(OrEmpty(a), OrEmpty(b), U_FOLD_CASE_EXCLUDE_SPECIAL_I) == 0;
}

// All four parts must match. Two locales that differ only in code page count as different, while a
// null variant equals an empty one.
bool SameLocale(CDirLocaleI& a, CDirLocaleI& b) noexcept
{
    return EqualIgnoringCase(a.GetLanguage(), b.GetLanguage()) &&
           EqualIgnoringCase(a.GetCountry(), b.GetCountry()) &&
           EqualIgnoringCase(a.GetVariant(), b.GetVariant()) &&
           EqualIgnoringCase(a.GetCodePage(), b.GetCodePage());
}

// The calling thread's locale as a generation locale (parts cut to their field limits).
bool MakeThreadLocale(CMyUnkPtr<CDirLocaleI>& locale)
{
    // Each buffer has the size of one locale part and starts zeroed, so it holds a terminated
    // empty string until it is filled.
    char16_t language[kThreadLocalePartUnits] = {};
    char16_t country[kThreadLocalePartUnits] = {};
    char16_t variant[kThreadLocalePartUnits] = {};
    char16_t converter[kThreadLocalePartUnits] = {};
    if (!GetThreadLocaleNames(nullptr, language, country, variant, converter))
        return false;
    return CreateDirLocale(language, country, variant, converter, locale);
}
} // namespace

CDirGeneratorIm::CDirGeneratorIm()
{
    try
    {
        // A false result is ignored just like an exception: construction goes on without a locale.
        MakeThreadLocale(m_locale);
    }
    catch (const std::exception&)
    {
        // A generator without a thread locale is still usable; Initialize tries again.
        m_locale.Release();
    }
}

CDirGeneratorIm::~CDirGeneratorIm() = default;

bool CDirGeneratorIm::Initialize(const CMyUnkPtr<CDirConfigI>& configuration)
{
    m_configuration = configuration;
    try
    {
        EnsureImplemented(static_cast<bool>(m_configuration));
        CMyUnkPtr<CDirLocaleI> threadLocale;
        EnsureImplemented(MakeThreadLocale(threadLocale));
        // The result is not checked. SelectLocale writes its output only on success, so a refusal
        // leaves m_locale as the constructor set it.
        SelectLocale(threadLocale, m_locale, nullptr);

        CMyUnkPtr<CDirConfigStylesI> styles;
        m_configuration->GetStyles(styles);
        EnsureImplemented(static_cast<bool>(styles));
        CMyUnkPtr<CDirConfigStyleI> style;
        styles->GetDefaultStyle(style);
        // The style has to follow the locale, since ApplyStyle hands m_locale to the style's
        // network.
        EnsureImplemented(style && ApplyStyle(style));

        // The unit equals the current one, so without force the check would return at once,
        // neither looking the unit up in the style nor recording a change.
        ValidateLengthUnits(m_lengthUnits, true);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool CDirGeneratorIm::SetNetwork(const CMyUnkPtr<CDirectionsNetworkI>& network)
{
    m_network = network;
    // Recorded on every call, even when the same network is set again.
    m_changes.networkChanged = 1;
    return true;
}

bool CDirGeneratorIm::SetDataSources(const CMyUnkPtr<CDataSourceCollection>& dataSources)
{
    m_dataSources = dataSources;
    return true;
}

std::uint32_t CDirGeneratorIm::GetLengthUnits() { return m_lengthUnits; }

bool CDirGeneratorIm::SetLengthUnits(std::uint32_t unit)
{
    return ValidateLengthUnits(unit, false);
}

bool CDirGeneratorIm::GetLocale(CMyUnkPtr<CDirLocaleI>& locale)
{
    locale = m_locale;
    return true;
}

bool CDirGeneratorIm::SetLocale(const CMyUnkPtr<CDirLocaleI>& locale, std::uint32_t* usedDefault)
{
    // Selecting into a local pointer keeps m_locale untouched on a refusal. The locale stored may
    // differ from the one requested, because SelectLocale can replace it with that of the closest
    // or default language.
    CMyUnkPtr<CDirLocaleI> selected;
    if (!SelectLocale(locale, selected, usedDefault))
        return false;
    m_locale = selected;
    return true;
}

SGeneratorParameters* CDirGeneratorIm::GetParameters() { return &m_parameters; }

CMyUnkPtr<CDirConfigStyleI> CDirGeneratorIm::StyleAt(std::uint32_t index) const
{
    CMyUnkPtr<CDirConfigStyleI> style;
    if (!m_configuration)
        return style;
    CMyUnkPtr<CDirConfigStylesI> styles;
    m_configuration->GetStyles(styles);
    // The bound is checked while the index is still unsigned; GetItem takes a signed one.
    if (styles && index < styles->GetCount())
        styles->GetItem(static_cast<std::int32_t>(index), style);
    return style;
}

std::uint32_t CDirGeneratorIm::GetStyleCount()
{
    if (!m_configuration)
        return 0;
    CMyUnkPtr<CDirConfigStylesI> styles;
    m_configuration->GetStyles(styles);
    return styles ? styles->GetCount() : 0;
}

const char16_t* CDirGeneratorIm::GetStyleName(std::uint32_t index)
{
    // The id text belongs to the style node, which the configuration keeps alive.
    const CMyUnkPtr<CDirConfigStyleI> style = StyleAt(index);
    return style ? OrEmpty(style->GetId()) : u"";
}

const char16_t* CDirGeneratorIm::GetCurrentStyleName()
{
    return m_style ? OrEmpty(m_style->GetId()) : u"";
}

// Applies the first style whose id matches; a null name is compared as an empty one. Without a
// match the current style stays and the result is false.
bool CDirGeneratorIm::SetStyleByName(const char16_t* name)
{
    const std::uint32_t count = GetStyleCount();
    const CMyString wanted(OrEmpty(name));
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const CMyUnkPtr<CDirConfigStyleI> style = StyleAt(i);
        if (style && wanted.Compare(OrEmpty(style->GetId())) == 0)
            return ApplyStyle(style);
    }
    return false;
}

std::uint32_t CDirGeneratorIm::GetMode() { return m_mode; }

// Only the listed modes are accepted; for any other value m_mode keeps its setting.
bool CDirGeneratorIm::SetMode(std::uint32_t mode)
{
    switch (mode)
    {
    case kGenModeComplete:
    case kGenModeCompleteNoEvents:
    case kGenModeStandard:
    case kGenModeInstructionsOnly:
    case kGenModeSummaryOnly:
        m_mode = mode;
        return true;
    default:
        return false;
    }
}

bool CDirGeneratorIm::SetNotifiers(const CMyUnkPtr<CDirSetupI>& setup)
{
    m_notifiers = setup;
    return true;
}

void CDirGeneratorIm::ClearConfigurationChanges() noexcept
{
    m_changes.localeChanged = 0;
    m_changes.languageChanged = 0;
    m_changes.unitsChanged = 0;
    m_changes.networkChanged = 0;
}

// Turns a requested locale into one that has language resources. If the loaded language already
// matches, the request is taken as it is. Otherwise the closest language is loaded, or the default
// one when none is close, and the locale is made from the id of what was loaded. The output is
// written only on success.
bool CDirGeneratorIm::SelectLocale(const CMyUnkPtr<CDirLocaleI>& requested,
                                   CMyUnkPtr<CDirLocaleI>& selected,
                                   std::uint32_t* usedDefault)
{
    // Cleared before any test, so the caller reads a defined value even when the request is
    // refused.
    if (usedDefault != nullptr)
        *usedDefault = 0;
    if (!requested)
        return false;
    const char16_t* language = OrEmpty(requested->GetLanguage());
    const char16_t* country = OrEmpty(requested->GetCountry());
    const std::uint32_t countryChars = Utf16CharCount(country);
    // The 1 stands for the separator and is counted even without a country. Language "en" and
    // country "US" give 2 + 2 + 1 = 5; 1000 and 23 characters give 1024 and are refused.
    if (Utf16CharCount(language) + countryChars + 1 >= kMaxLocaleNameChars)
        return false;
    CMyString name(language);
    // "en" with "US" becomes "en-US"; without a country the name is just "en", with no trailing
    // separator.
    if (countryChars != 0)
    {
        name += u"-";
        name += country;
    }

    CMyUnkPtr<CDirLocaleI> candidate = requested;
    // A match skips the loading, but the request may still differ in variant or code page, so the
    // comparison of applied locales further down runs in either case.
    const bool languageStays =
        m_languageResources && EqualIgnoringCase(m_languageResources->GetId(), name.GetText());
    bool defaultStays = false;
    if (!languageStays)
    {
        CMyUnkPtr<CDirLanguagesI> languages;
        if (m_configuration)
            m_configuration->GetLanguages(languages);
        const char16_t* closest =
            languages ? FindClosestLanguage(languages, name.GetText()) : nullptr;
        CMyUnkPtr<CDirConfigResourceI> loaded;
        if (closest != nullptr)
        {
            // A language that was found but cannot be loaded is a refusal, not a reason to fall
            // back to the default. Nothing in the object has changed yet.
            if (!languages->GetResources(closest, loaded) || !loaded)
                return false;
        }
        else if (m_languageResources && m_languageResources->IsDefault() != 0)
        {
            if (usedDefault != nullptr)
                *usedDefault = 1;
            // The default language is already loaded, so the present locale is kept and no
            // language change is recorded, which spares a needless rebuild.
            candidate = m_locale;
            defaultStays = true;
        }
        else
        {
            if (!languages || !languages->GetDefaultResources(loaded) || !loaded)
                return false;
            if (usedDefault != nullptr)
                *usedDefault = 1;
        }
        if (!defaultStays)
        {
            CMyUnkPtr<CDirLocaleI> made;
            // The locale is made before m_languageResources is replaced, so a failure here leaves
            // the former language in place.
            if (!CreateDirLocale(loaded->GetId(), made))
                return false;
            candidate = made;
            m_languageResources = loaded;
            m_changes.languageChanged = 1;
        }
    }

    // Compared by parts, not by pointer: an equal locale in a new object records no change. The
    // first selection has no applied locale and so passes through.
    if (!(m_appliedLocale && candidate && SameLocale(*m_appliedLocale, *candidate)))
    {
        m_appliedLocale = candidate;
        // Before the first style there is no network to inform; ApplyStyle hands the locale over
        // later.
        if (m_styleNetwork)
            m_styleNetwork->SetLocale(m_appliedLocale);
        m_changes.localeChanged = 1;
    }
    selected = candidate;
    return true;
}

bool CDirGeneratorIm::ApplyStyle(const CMyUnkPtr<CDirConfigStyleI>& style)
{
    try
    {
        CMyUnkPtr<CDirConfigNetworkI> network;
        style->GetNetwork(network);
        m_styleNetwork = network;
        CMyUnkPtr<CNamesSetupI> setup;
        // A style without a network or a names set-up raises an exception here, which the catch
        // below turns into a false result.
        EnsureImplemented(m_styleNetwork && m_styleNetwork->GetNamesSetup(setup) != 0 && setup);
        m_namesSetup = setup;
        m_styleNetwork->SetLocale(m_locale);
        // A style carries its own recognizers, rules, texts and network set-up, which the run
        // rebuilds only after a network change: a switch to another style records one.
        if (m_style && m_style.Get() != style.Get())
            m_changes.networkChanged = 1;
        // Has to come after the comparison above, which needs the previous style.
        m_style = style;
        m_changes.styleChanged = 1;
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// Accepts a unit only if the current style's formatting section knows it. The current unit is
// accepted at once unless force is set; before a style is applied, every other unit is refused. A
// refusal leaves both the unit and the change flag alone.
bool CDirGeneratorIm::ValidateLengthUnits(std::uint32_t unit, bool force)
{
    if (unit == m_lengthUnits && !force)
        return true;
    if (!m_style)
        return false;
    CMyUnkPtr<CDirConfigFormattingI> formatting;
    m_style->GetFormatting(formatting);
    CMyUnkPtr<CDirConfigUnitI> found;
    if (!formatting || formatting->FindLengthUnit(unit, found) == 0)
        return false;
    m_lengthUnits = unit;
    m_changes.unitsChanged = 1;
    return true;
}

// Creates the object in a local pointer first, so the caller's pointer is changed only on success.
// Every exception becomes false.
bool CreateDirGenerator(CMyUnkPtr<CDirGeneratorI>& generator)
{
    try
    {
        CMyUnkPtr<CDirGeneratorI> made = MakeMyUnk<CDirGeneratorIm>();
        generator = std::move(made);
        return true;
    }
    catch (...)
    {
        return false;
    }
}
