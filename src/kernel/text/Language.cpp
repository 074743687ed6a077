/*
 * Maps language ids to their codes, locale names and store names and back, and keeps named slots
 * that each hold a current language, a list of allowed languages and a list of listeners. The id
 * is the index into parallel tables, so a lookup by id is an array read and a lookup by text is a
 * linear scan. At start LanguageSlotsHook picks a language from the command line, the provider or
 * the environment and creates the "SYS" slot with it; the UI functions are shorthands for that
 * slot. SetSlotLanguage stores a change first and then tells the slot's listeners. Slots live
 * until the hook runs with start false, which frees them all.
 */
#include "kernel/text/Language.h"

#include "kernel/system/Log.h"
#include "kernel/system/Process.h"
#include "kernel/system/StartHook.h"
#include "kernel/text/AsciiCase.h"
#include "kernel/system/Progress.h"
#include "platform/AlignedHeap.h"
#include "platform/Environment.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>

namespace
{
using Ref = qCTStringRef<qChar>;

// Indexed by language id, like the four tables after it: one position must mean the same language
// in all five. Index 20, for example, is "ZH-S", "zh-CN", "zh-CN", "schinese" and "Simplified
// Chinese". An entry inserted in one table alone would shift every later language there.
constexpr Ref kCodes[qLanguageCount] = {
    "EN"_qs, "FR"_qs, "DE"_qs, "ES"_qs, "IT"_qs, "PT"_qs, "NL"_qs, "NO"_qs, "SV"_qs, "FI"_qs, "PL"_qs,
    "CS"_qs, "SK"_qs, "EL"_qs, "RO"_qs, "BG"_qs, "HU"_qs, "UK"_qs, "RU"_qs, "JA"_qs, "ZH-S"_qs, "ZH-T"_qs,
    "KO"_qs, "PT-BR"_qs, "DA"_qs, "TH"_qs, "TR"_qs, "FR-CA"_qs, "EN-US"_qs, "ES-US"_qs, "ES-419"_qs, "C0"_qs,
    "C1"_qs,
};

constexpr Ref kLocales[qLanguageCount] = {
    "en-GB"_qs, "fr-FR"_qs, "de-DE"_qs, "es-ES"_qs, "it-IT"_qs, "pt-PT"_qs, "nl-NL"_qs, "nn-NO"_qs, "sv-SE"_qs,
    "fi-FI"_qs, "pl-PL"_qs, "cs-CZ"_qs, "sk-SK"_qs, "el-GR"_qs, "ro-RO"_qs, "bg-BG"_qs, "hu-HU"_qs, "uk-UA"_qs,
    "ru-RU"_qs, "ja-JP"_qs, "zh-CN"_qs, "zh-TW"_qs, "ko-KR"_qs, "pt-BR"_qs, "da-DK"_qs, "th-TH"_qs, "tr-TR"_qs,
    "fr-CA"_qs, "en-US"_qs, "es-US"_qs, "es-419"_qs, ""_qs, ""_qs,
};

// Agrees with kLocales apart from the United States entries: index 28 is "en" here and "en-US"
// there.
constexpr Ref kSecondLocales[qLanguageCount] = {
    "en-GB"_qs, "fr-FR"_qs, "de-DE"_qs, "es-ES"_qs, "it-IT"_qs, "pt-PT"_qs, "nl-NL"_qs, "nn-NO"_qs, "sv-SE"_qs,
    "fi-FI"_qs, "pl-PL"_qs, "cs-CZ"_qs, "sk-SK"_qs, "el-GR"_qs, "ro-RO"_qs, "bg-BG"_qs, "hu-HU"_qs, "uk-UA"_qs,
    "ru-RU"_qs, "ja-JP"_qs, "zh-CN"_qs, "zh-TW"_qs, "ko-KR"_qs, "pt-BR"_qs, "da-DK"_qs, "th-TH"_qs, "tr-TR"_qs,
    "fr-CA"_qs, "en"_qs,    ""_qs,      "es-419"_qs, ""_qs, ""_qs,
};

// These spellings cannot be derived from the other tables ("koreana", "brazilian", "latam"), and
// the lookup compares them as they stand.
constexpr Ref kStoreNames[qLanguageCount] = {
    "english"_qs,  "french"_qs,   "german"_qs,    "spanish"_qs,   "italian"_qs,   "portuguese"_qs, "dutch"_qs,
    "norwegian"_qs, "swedish"_qs, "finnish"_qs,   "polish"_qs,    "czech"_qs,     ""_qs,           "greek"_qs,
    "romanian"_qs, "bulgarian"_qs, "hungarian"_qs, "ukrainian"_qs, "russian"_qs,  "japanese"_qs,   "schinese"_qs,
    "tchinese"_qs, "koreana"_qs,  "brazilian"_qs, "danish"_qs,    "thai"_qs,      "turkish"_qs,    ""_qs,
    ""_qs,         ""_qs,         "latam"_qs,     ""_qs,          ""_qs,
};

constexpr Ref kDisplayNames[qLanguageCount] = {
    "English"_qs,   "French"_qs,     "German"_qs,    "Spanish"_qs,     "Italian"_qs,
    "Portuguese"_qs, "Dutch"_qs,     "Norwegian"_qs, "Swedish"_qs,     "Finnish"_qs,
    "Polish"_qs,    "Czech"_qs,      "Slovak"_qs,    "Greek"_qs,       "Romanian"_qs,
    "Bulgarian"_qs, "Hungarian"_qs,  "Ukrainian"_qs, "Russian"_qs,     "Japanese"_qs,
    "Simplified Chinese"_qs, "Traditional Chinese"_qs, "Korean"_qs, "Brazilian Portuguese"_qs, "Danish"_qs,
    "Thai"_qs,      "Turkish"_qs,    "Canadian French"_qs, "United States English"_qs, "United States Spanish"_qs,
    "Latin America Spanish"_qs, "Custom0"_qs, "Custom1"_qs,
};

constexpr const char* kAmericas[] = {
    "US", "CA", "AI", "AG", "AR", "AW", "BS", "BB", "BZ", "BM", "BO", "BQ", "BR", "VG", "KY", "CL", "CO", "CR", "CU",
    "CW", "DM", "DO", "EC", "SV", "FK", "GF", "GL", "GD", "GP", "GT", "GY", "HT", "HN", "JM", "MQ", "MX", "MS", "NI",
    "PA", "PY", "PE", "PR", "KN", "LC", "MF", "PM", "VC", "BL", "SX", "SR", "TT", "TC", "VI", "UY", "VE",
};
// Pins the number of codes, so a country added or dropped by accident stops the build until the
// number is changed as well.
static_assert(sizeof(kAmericas) / sizeof(kAmericas[0]) == 55);

constexpr Ref kEmpty = ""_qs;
// The slot whose language is the UI language. AddLanguageSlot and ResolveSlotLanguage also read it
// as the system's language.
constexpr Ref kSystemSlot = "SYS"_qs;

// Returns a reference into static storage, so the result stays valid after the call. An id of
// qLanguageCount or more gives kEmpty instead of reading past the table.
const Ref& TableEntry(const Ref* table, u32 language)
{
    return language < qLanguageCount ? table[language] : kEmpty;
}

// The lowest index wins when several entries equal the text, so a text shared by several languages
// finds the first of them.
u32 FindExact(const Ref* table, const Ref& text)
{
    for (u32 i = 0; i < qLanguageCount; ++i)
        if (table[i] == text)
            return i;
    return qLanguageNone;
}

// The text is bounded by length and need not be zero-terminated, while ascii must be. One template
// serves narrow and wide text.
template <class T>
bool EqualsNoCase(const T* text, u32 length, const char* ascii)
{
    u32 i = 0;
    for (; i < length && ascii[i]; ++i)
        if (ToLowerAscii(u32(text[i])) != ToLowerAscii(u32(u8(ascii[i]))))
            return false;
    // Both must end together. Against "-US", the text "-USA" stops at i = 3 with length 4 and
    // fails, and "-U" stops at i = 2 with 'S' still unread and fails too.
    return i == length && !ascii[i];
}

template <class T>
bool RestIsOneOf(const T* rest, u32 length, std::initializer_list<const char*> options)
{
    for (const char* option : options)
        if (EqualsNoCase(rest, length, option))
            return true;
    return false;
}

// Picks the language from the first two characters, then for some languages a regional variant
// from the rest, separator included: "pt-BR" leaves "-BR" and gives qLanguagePT_BR, "pt-PT" gives
// qLanguagePT. A region without a variant of its own falls back to the base language.
template <class T>
u32 FromLocaleName(const T* name)
{
    if (!name)
        return qLanguageNone;
    u32 length = 0;
    while (name[length])
        ++length;
    // Guarantees that name[0], name[1] and name + 2 lie within the text; an empty name ends here.
    if (length < 2)
        return qLanguageNone;
    const T* rest = name + 2;
    const u32 n = length - 2;
    const T a = name[0];
    const T b = name[1];
    // Compares the letters as they are, so the language part must be lower case, while the region
    // is compared without case: "en-us" gives qLanguageEN_US, "EN-US" gives qLanguageNone.
    auto is = [&](char x, char y) { return a == T(x) && b == T(y); };
    if (is('b', 'g'))
        return qLanguageBG;
    if (is('c', 's'))
        return qLanguageCS;
    if (is('d', 'a'))
        return qLanguageDA;
    if (is('d', 'e'))
        return qLanguageDE;
    if (is('e', 'l'))
        return qLanguageEL;
    if (is('e', 'n'))
        return EqualsNoCase(rest, n, "-US") ? qLanguageEN_US : qLanguageEN;
    if (is('e', 's'))
    {
        if (EqualsNoCase(rest, n, "-US"))
            return qLanguageES_US;
        // The listed regions share the Latin American variant: "es-MX" gives qLanguageES_419,
        // while "es-ES" and plain "es" fall through to qLanguageES.
        if (RestIsOneOf(rest, n, {"-419", "-AR", "-CL", "-CO", "-MX"}))
            return qLanguageES_419;
        return qLanguageES;
    }
    if (is('f', 'i'))
        return qLanguageFI;
    if (is('f', 'r'))
        return EqualsNoCase(rest, n, "-CA") ? qLanguageFR_CA : qLanguageFR;
    if (is('h', 'u'))
        return qLanguageHU;
    if (is('i', 't'))
        return qLanguageIT;
    if (is('j', 'a'))
        return qLanguageJA;
    if (is('k', 'o'))
        return qLanguageKO;
    if (is('n', 'l'))
        return qLanguageNL;
    if (is('n', 'n'))
        return qLanguageNO;
    if (is('p', 'l'))
        return qLanguagePL;
    if (is('p', 't'))
        return EqualsNoCase(rest, n, "-BR") ? qLanguagePT_BR : qLanguagePT;
    if (is('r', 'o'))
        return qLanguageRO;
    if (is('r', 'u'))
        return qLanguageRU;
    if (is('s', 'k'))
        return qLanguageSK;
    if (is('s', 'v'))
        return qLanguageSV;
    if (is('t', 'h'))
        return qLanguageTH;
    if (is('t', 'r'))
        return qLanguageTR;
    if (is('u', 'k'))
        return qLanguageUK;
    if (is('z', 'h'))
        return RestIsOneOf(rest, n, {"-CHT", "-Hant", "-TW", "-HK", "-MO"}) ? qLanguageZH_T : qLanguageZH_S;
    return qLanguageNone;
}

// A callback with its context, asked by GetStartupLanguage after the command line and before the
// environment. While the callback is null that step is skipped.
struct qSLanguageProvider
{
    void* m_pContext = nullptr;
    qTLanguageProvider m_pProvider = nullptr;
};
qSLanguageProvider gLanguageProvider;

// Slots are allocated one by one so that a slot keeps its address (and a running dispatch its
// list) while other slots are added.
qCTVector<qSLanguageSlot*> gLanguageSlots;

// The start call creates the "SYS" slot. Until then GetUiLanguage gives qLanguageNone and UI
// listeners cannot be connected, because there is no slot to hold them.
qSInitHook gLanguageSlotsHook(&LanguageSlotsHook, 2999);
} // namespace

// Ignores case, unlike the store and display name lookups: "pt-br" finds "PT-BR". The lengths must
// agree, so "EN" does not match "EN-US".
u32 LanguageFromCode(const qCTStringRef<qChar>& code)
{
    for (u32 i = 0; i < qLanguageCount; ++i)
    {
        const Ref& entry = kCodes[i];
        if (entry.GetLength() == code.GetLength() && EqualsNoCase(code.GetData(), code.GetLength(), entry.GetData()))
            return i;
    }
    return qLanguageNone;
}

u32 LanguageFromStoreName(const qCTStringRef<qChar>& name)
{
    // The empty entries mark languages the store does not know, not a name.
    if (name.IsEmpty())
        return qLanguageNone;
    return FindExact(kStoreNames, name);
}

u32 LanguageFromDisplayName(const qCTStringRef<qChar>& name)
{
    return FindExact(kDisplayNames, name);
}

// Takes the two halves of a Windows language id, already split: 0x0409 is primary 0x09 with
// sublanguage 1 and gives qLanguageEN_US, 0x0809 has sublanguage 2 and gives qLanguageEN.
u32 LanguageFromLangId(u32 primary, u32 sublanguage)
{
    switch (primary)
    {
    case 0x02: return qLanguageBG;
    // Sublanguage decides the script: 0x0404 has sublanguage 1 and gives qLanguageZH_T, 0x0804 has
    // 2 and gives qLanguageZH_S.
    case 0x04: return (sublanguage == 1 || sublanguage == 3 || sublanguage == 5) ? qLanguageZH_T : qLanguageZH_S;
    case 0x05: return qLanguageCS;
    case 0x06: return qLanguageDA;
    case 0x07: return qLanguageDE;
    case 0x08: return qLanguageEL;
    case 0x09: return sublanguage == 1 ? qLanguageEN_US : qLanguageEN;
    case 0x0A:
        if (sublanguage == 1)
            return qLanguageES;
        return sublanguage == 21 ? qLanguageES_US : qLanguageES_419;
    case 0x0B: return qLanguageFI;
    case 0x0C: return sublanguage == 3 ? qLanguageFR_CA : qLanguageFR;
    case 0x0E: return qLanguageHU;
    case 0x10: return qLanguageIT;
    case 0x11: return qLanguageJA;
    case 0x12: return qLanguageKO;
    case 0x13: return qLanguageNL;
    case 0x14: return qLanguageNO;
    case 0x15: return qLanguagePL;
    case 0x16: return sublanguage == 1 ? qLanguagePT_BR : qLanguagePT;
    case 0x18: return qLanguageRO;
    case 0x19: return qLanguageRU;
    case 0x1B: return qLanguageSK;
    case 0x1D: return qLanguageSV;
    case 0x1E: return qLanguageTH;
    case 0x1F: return qLanguageTR;
    case 0x22: return qLanguageUK;
    default: return qLanguageNone;
    }
}

u32 LanguageFromLocaleName(const char* name)
{
    return FromLocaleName(name);
}

u32 LanguageFromLocaleName(const qCharW* name)
{
    return FromLocaleName(name);
}

// Rewrites a POSIX locale into the form FromLocaleName reads: "pt_BR.UTF-8" becomes "pt-BR" and
// gives qLanguagePT_BR.
u32 LanguageFromPosixLocale(const char* value)
{
    if (!value)
        return qLanguageNone;
    char name[64];
    u32 n = 0;
    // Encoding and modifier are cut off at '.' and '@'. The ':' separates the entries of a
    // LANGUAGE list, of which the first counts: "fr_CA:en" is read as "fr-CA".
    for (; value[n] && value[n] != '.' && value[n] != '@' && value[n] != ':'; ++n)
    {
        // Keeps one place for the terminator: 63 characters fit, and a longer name is refused
        // rather than cut short.
        if (n + 1 >= sizeof(name))
            return qLanguageNone;
        name[n] = value[n] == '_' ? '-' : value[n];
    }
    name[n] = 0;
    // These two name the neutral locale, not a language. "C.UTF-8" is caught as well, since its
    // encoding is already gone.
    if (Ref(name) == "C"_qs || Ref(name) == "POSIX"_qs)
        return qLanguageNone;
    return LanguageFromLocaleName(name);
}

const qCTStringRef<qChar>& GetLanguageCode(u32 language)
{
    return TableEntry(kCodes, language);
}

const qCTStringRef<qChar>& GetLocaleName(u32 language)
{
    return TableEntry(kLocales, language);
}

const qCTStringRef<qChar>& GetSecondLocaleName(u32 language)
{
    return TableEntry(kSecondLocales, language);
}

const qCTStringRef<qChar>& GetStoreLanguageName(u32 language)
{
    return TableEntry(kStoreNames, language);
}

const qCTStringRef<qChar>& GetLanguageDisplayName(u32 language)
{
    return TableEntry(kDisplayNames, language);
}

bool HasStoreLanguageName(u32 language)
{
    return !GetStoreLanguageName(language).IsEmpty();
}

// Compares with the upper-case two-letter codes of kAmericas as they stand; no case folding is
// done here.
bool IsAmericasCountry(const qCTStringRef<qChar>& country)
{
    for (const char* code : kAmericas)
        if (country == Ref(code))
            return true;
    return false;
}

// Rules out the two custom ids and nothing else. It is no range check: qLanguageNone passes too.
bool IsStandardLanguage(u32 language)
{
    return language != qLanguageC0 && language != qLanguageC1;
}

// The first variable that is set and not empty decides, even when it names no known language: with
// LC_ALL "C" and LANG "de_DE" the result is qLanguageNone and LANG is not read.
u32 GetSystemUiLanguage()
{
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
    {
        std::string value;
        if (GetPlatformEnvironment(variable, value) && !value.empty())
            return LanguageFromPosixLocale(value.c_str());
    }
    return qLanguageNone;
}

// Must be called before the start hook to influence the "SYS" slot, because that slot takes its
// language from GetStartupLanguage once, when it is created.
void SetLanguageProvider(void* context, qTLanguageProvider provider)
{
    gLanguageProvider.m_pContext = context;
    gLanguageProvider.m_pProvider = provider;
}

// Tries the command line, then the provider, then the environment, and ends with English, so the
// caller always gets a language and never qLanguageNone.
u32 GetStartupLanguage()
{
    if (const qSApplicationArgs* args = qSApplicationArgs::GetInstance())
    {
        for (u32 i = 0; i < args->m_uCount; ++i)
        {
            const Ref argument(args->GetArgument(i));
            // The length is tested first because memcmp reads four characters.
            if (argument.GetLength() < 4 || std::memcmp(argument.GetData(), "-loc", 4) != 0)
                continue;
            // "-loc=XX" or "-loc:XX": the character after "-loc" is a separator.
            const u32 language = argument.GetLength() > 5 ? LanguageFromCode(argument.Mid(5)) : qLanguageNone;
            // The value is a code from kCodes, not a locale name: "-loc=fr-ca" gives
            // qLanguageFR_CA, while "-loc=de-DE" matches no code, is logged and leaves the choice
            // to the later sources.
            if (language != qLanguageNone)
                return language;
            if (argument.GetLength() > 5)
                qLogWarn("Command line: \"%s\" names no language this program knows; the system's language is used",
                         args->GetArgument(i));
            // The first "-loc" argument is the one that counts; later ones are not read even if
            // this one was unusable.
            break;
        }
    }
    if (gLanguageProvider.m_pProvider)
    {
        const u32 language = gLanguageProvider.m_pProvider(gLanguageProvider.m_pContext);
        if (language != qLanguageNone)
            return language;
    }
    const u32 language = GetSystemUiLanguage();
    return language == qLanguageNone ? qLanguageEN : language;
}

qSLanguageSlot* FindLanguageSlot(const qCTStringRef<qChar>& name)
{
    for (qSLanguageSlot* slot : gLanguageSlots)
        if (slot->m_sName == name)
            return slot;
    return nullptr;
}

// An index stays good until DestroyLanguageSlots, since slots are only ever appended and are
// removed all at once.
i32 FindLanguageSlotIndex(const qCTStringRef<qChar>& name)
{
    for (u32 i = 0; i < gLanguageSlots.GetCount(); ++i)
        if (gLanguageSlots[i]->m_sName == name)
            return i32(i);
    return -1;
}

qSLanguageSlot* GetLanguageSlot(u32 index)
{
    return index < gLanguageSlots.GetCount() ? gLanguageSlots[index] : nullptr;
}

u32 GetLanguageSlotCount()
{
    return gLanguageSlots.GetCount();
}

// Returns the language the slot really got: qLanguageNone is replaced by the language of the "SYS"
// slot. The name should be new, because lookups by name stop at the first slot that carries it.
u32 AddLanguageSlot(const qCTStringRef<qChar>& name, u32 language)
{
    if (language == qLanguageNone)
        language = GetSlotLanguage(kSystemSlot);
    // Built by placement new in aligned memory, so the slot must be released by an explicit
    // destructor call and qAlignedFree, as DestroyLanguageSlots does, and not by delete.
    qSLanguageSlot* slot = new (qAlignedAlloc(sizeof(qSLanguageSlot), alignof(qSLanguageSlot))) qSLanguageSlot();
    slot->m_sName = name;
    slot->m_uLanguage = language;
    // The starting language becomes the first allowed one, which makes it the last resort of
    // ResolveSlotLanguage.
    slot->m_vAllowed.Append(language);
    gLanguageSlots.Append(slot);
    return language;
}

// Callers share one list and may change it through the reference. It is created on the first call
// and emptied by DestroyLanguageSlots.
qCTVector<u32>& GetVoiceLanguages()
{
    static qCTVector<u32> s_vLanguages;
    return s_vLanguages;
}

// Ends the life of every slot, so pointers from FindLanguageSlot or GetLanguageSlot and names from
// GetLanguageSlotNameForFile must not be used afterwards.
void DestroyLanguageSlots()
{
    GetVoiceLanguages().Clear();
    for (qSLanguageSlot* slot : gLanguageSlots)
    {
        slot->~qSLanguageSlot();
        qAlignedFree(slot);
    }
    gLanguageSlots.Clear();
}

void LanguageSlotsHook(bool start)
{
    if (start)
        AddLanguageSlot(kSystemSlot, GetStartupLanguage());
    else
        DestroyLanguageSlots();
}

u32 GetSlotLanguage(const qCTStringRef<qChar>& slot)
{
    const qSLanguageSlot* found = FindLanguageSlot(slot);
    return found ? found->m_uLanguage : qLanguageNone;
}

// Returns true only for a real change; an unknown slot and an unchanged language both give false.
// The allowed list is not consulted, so a caller that cares asks IsLanguageAllowed or
// FindRelatedLanguage first.
bool SetSlotLanguage(const qCTStringRef<qChar>& slot, u32 language)
{
    qSLanguageSlot* found = FindLanguageSlot(slot);
    if (!found || found->m_uLanguage == language)
        return false;
    const u32 old = found->m_uLanguage;
    // Stored before the listeners run, so a listener that reads the slot sees the new language,
    // and one that sets the same language again returns at the check above instead of starting
    // another round.
    found->m_uLanguage = language;
    // A copy of the name: a listener may not rely on the slot's own string staying put.
    const qCTString<qChar> name(found->m_sName);
    // Progress stays suspended while the listeners run; the two calls must remain paired around
    // Invoke.
    SuspendProgress();
    found->m_lListeners.Invoke(name, old, language);
    ResumeProgress();
    return true;
}

// Returns the language itself if allowed, else an allowed variant of the same language, else
// qLanguageNone. For qLanguageES_419 with English and qLanguageES_US allowed, qLanguageES is tried
// first and missed, then qLanguageES_US is returned. German with only English allowed gives
// qLanguageNone.
u32 FindRelatedLanguage(u32 language, const qCTVector<u32>& allowed)
{
    if (allowed.Contains(language))
        return language;
    u32 relatives[2] = {qLanguageNone, qLanguageNone};
    switch (language)
    {
    case qLanguageEN: relatives[0] = qLanguageEN_US; break;
    case qLanguageFR: relatives[0] = qLanguageFR_CA; break;
    case qLanguageES: relatives[0] = qLanguageES_US, relatives[1] = qLanguageES_419; break;
    case qLanguagePT: relatives[0] = qLanguagePT_BR; break;
    case qLanguageZH_S: relatives[0] = qLanguageZH_T; break;
    case qLanguageZH_T: relatives[0] = qLanguageZH_S; break;
    case qLanguagePT_BR: relatives[0] = qLanguagePT; break;
    case qLanguageFR_CA: relatives[0] = qLanguageFR; break;
    case qLanguageEN_US: relatives[0] = qLanguageEN; break;
    case qLanguageES_US: relatives[0] = qLanguageES, relatives[1] = qLanguageES_419; break;
    case qLanguageES_419: relatives[0] = qLanguageES, relatives[1] = qLanguageES_US; break;
    default: break;
    }
    for (u32 relative : relatives)
        if (relative != qLanguageNone && allowed.Contains(relative))
            return relative;
    return qLanguageNone;
}

// Chooses from the allowed list without looking at the slot's current language: the system's
// language, then English, then French, then the first one added. With Italian as system language,
// German, French and English give English, German and French give French, German and Polish give
// German. Variants are not considered, unlike in FindRelatedLanguage.
u32 ResolveSlotLanguage(const qCTStringRef<qChar>& slot)
{
    const qSLanguageSlot* found = FindLanguageSlot(slot);
    if (!found || found->m_vAllowed.IsEmpty())
        return qLanguageEN;
    const qCTVector<u32>& allowed = found->m_vAllowed;
    const u32 system = GetSlotLanguage(kSystemSlot);
    if (system != qLanguageNone && allowed.Contains(system))
        return system;
    if (allowed.Contains(qLanguageEN))
        return qLanguageEN;
    if (allowed.Contains(qLanguageFR))
        return qLanguageFR;
    return allowed[0];
}

// Returns the position in the allowed list whether the language was added now or already there, so
// repeated calls create no duplicates; -1 means the slot does not exist.
i32 AddAllowedLanguage(const qCTStringRef<qChar>& slot, u32 language)
{
    qSLanguageSlot* found = FindLanguageSlot(slot);
    if (!found)
        return -1;
    u32 index = 0;
    if (found->m_vAllowed.IndexOf(language, index))
        return i32(index);
    found->m_vAllowed.Append(language);
    return i32(found->m_vAllowed.GetCount() - 1);
}

bool IsLanguageAllowed(const qCTStringRef<qChar>& slot, u32 language)
{
    const qSLanguageSlot* found = FindLanguageSlot(slot);
    return found && found->m_vAllowed.Contains(language);
}

// Appends to out without clearing it, so the lists of several slots can be gathered; out is
// untouched when the slot does not exist.
bool GetAllowedLanguages(const qCTStringRef<qChar>& slot, qCTVector<u32>& out)
{
    const qSLanguageSlot* found = FindLanguageSlot(slot);
    if (!found)
        return false;
    for (u32 language : found->m_vAllowed)
        out.Append(language);
    return true;
}

// Listeners are kept in the slot, so the slot must exist first and its listener list goes away
// with it. False means an unknown slot or that Connect itself gave false.
bool AddLanguageListener(const qCTStringRef<qChar>& slot, const qCLanguageListener& listener)
{
    qSLanguageSlot* found = FindLanguageSlot(slot);
    return found && found->m_lListeners.Connect(listener);
}

bool RemoveLanguageListener(const qCTStringRef<qChar>& slot, const qCLanguageListener& listener)
{
    qSLanguageSlot* found = FindLanguageSlot(slot);
    return found && found->m_lListeners.Remove(listener);
}

bool AddUiLanguageListener(const qCLanguageListener& listener)
{
    return AddLanguageListener(kSystemSlot, listener);
}

bool RemoveUiLanguageListener(const qCLanguageListener& listener)
{
    return RemoveLanguageListener(kSystemSlot, listener);
}

bool SetUiLanguage(u32 language)
{
    return SetSlotLanguage(kSystemSlot, language);
}

u32 GetUiLanguage()
{
    return GetSlotLanguage(kSystemSlot);
}

const qCTStringRef<qChar>& GetUiLanguageCode()
{
    const qSLanguageSlot* found = FindLanguageSlot(kSystemSlot);
    return found ? GetLanguageCode(found->m_uLanguage) : kEmpty;
}

// Appends the text between '~' and the next '.' of the file name: data\menu~FR.txt gives "FR".
// Returns false with out untouched if the backslash, the '~' or the '.' after it is missing.
bool GetFileLanguageTag(const qCTStringRef<qChar>& path, qCTString<qChar>& out)
{
    const i32 slash = path.LastIndexOf('\\');
    if (slash < 0)
        return false;
    // Cutting the directories off first keeps a '~' or '.' in a folder name from being taken for
    // the tag.
    const Ref name = path.Mid(u32(slash) + 1);
    const i32 tilde = name.IndexOf('~');
    if (tilde < 0)
        return false;
    // The dot is searched after the '~', so an earlier one does no harm: data\menu.v2~DE.txt gives
    // "DE".
    const Ref after = name.Mid(u32(tilde) + 1);
    const i32 dot = after.IndexOf('.');
    if (dot < 0)
        return false;
    out.AppendSub(after, 0, u32(dot));
    return true;
}

// Clears out even when there is no tag. path must not view the text of out, which is cleared
// before path is read.
bool GetFileLanguageTagOrEmpty(const qCTStringRef<qChar>& path, qCTString<qChar>& out)
{
    out.Clear();
    return GetFileLanguageTag(path, out);
}

// Here the tag is taken as a slot name, not a language code: data\menu~FR.txt gives defaultSlot
// unless a slot named "FR" exists.
qCTStringRef<qChar> GetLanguageSlotNameForFile(const qCTStringRef<qChar>& path, const qCTStringRef<qChar>& defaultSlot)
{
    qCTString<qChar> tag;
    if (!GetFileLanguageTag(path, tag))
        return defaultSlot;
    const qSLanguageSlot* slot = FindLanguageSlot(tag);
    // Returns a view of the slot's own name, not of the local tag, whose text ends with this
    // function.
    return slot ? Ref(slot->m_sName) : defaultSlot;
}
