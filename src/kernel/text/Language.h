// The user-interface languages: 33 fixed languages with their codes, locale names, store names and
// display names, and the named language slots ("SYS" for the engine and its user interface, "GAM"
// and others for game texts), each with its allowed languages and its change listeners.
//
// A language is an index 0 to 32; 33 means none or unknown and is what every failed lookup gives.
#pragma once

#include "kernel/containers/Delegate.h"
#include "kernel/text/String.h"
#include "platform/Types.h"
#include "kernel/containers/Vector.h"

enum : u32
{
    qLanguageEN = 0,
    qLanguageFR = 1,
    qLanguageDE = 2,
    qLanguageES = 3,
    qLanguageIT = 4,
    qLanguagePT = 5,
    qLanguageNL = 6,
    qLanguageNO = 7,
    qLanguageSV = 8,
    qLanguageFI = 9,
    qLanguagePL = 10,
    qLanguageCS = 11,
    qLanguageSK = 12,
    qLanguageEL = 13,
    qLanguageRO = 14,
    qLanguageBG = 15,
    qLanguageHU = 16,
    qLanguageUK = 17,
    qLanguageRU = 18,
    qLanguageJA = 19,
    qLanguageZH_S = 20,
    qLanguageZH_T = 21,
    qLanguageKO = 22,
    qLanguagePT_BR = 23,
    qLanguageDA = 24,
    qLanguageTH = 25,
    qLanguageTR = 26,
    qLanguageFR_CA = 27,
    qLanguageEN_US = 28,
    qLanguageES_US = 29,
    qLanguageES_419 = 30,
    qLanguageC0 = 31,
    qLanguageC1 = 32,
    qLanguageCount = 33,
    qLanguageNone = 33,
};

// Lookups (33 when nothing matches)

// Case-insensitive comparison with the codes ("EN", "ZH-S", "PT-BR"...).
u32 LanguageFromCode(const qCTStringRef<qChar>& code);
// Exact comparison in index order. An empty text gives 33 (it names no language).
u32 LanguageFromStoreName(const qCTStringRef<qChar>& name);
u32 LanguageFromDisplayName(const qCTStringRef<qChar>& name);
// A Windows language id split into its primary language and its sublanguage.
u32 LanguageFromLangId(u32 primary, u32 sublanguage);
// An operating-system locale name such as "fr-CA" (zero-terminated; null gives 33).
u32 LanguageFromLocaleName(const char* name);
u32 LanguageFromLocaleName(const qCharW* name);
// A POSIX locale value such as "fr_CA.UTF-8@euro": codeset and modifier dropped, "_" read as "-";
// "C" and "POSIX" name no language.
u32 LanguageFromPosixLocale(const char* value);

// The table entries; an index beyond 32 gives the empty text.
const qCTStringRef<qChar>& GetLanguageCode(u32 language);
const qCTStringRef<qChar>& GetLocaleName(u32 language);
const qCTStringRef<qChar>& GetSecondLocaleName(u32 language);
const qCTStringRef<qChar>& GetStoreLanguageName(u32 language);
const qCTStringRef<qChar>& GetLanguageDisplayName(u32 language);
bool HasStoreLanguageName(u32 language);

// One of the 55 two-letter country codes of the Americas (exact comparison).
bool IsAmericasCountry(const qCTStringRef<qChar>& country);
// False for the two custom languages only.
bool IsStandardLanguage(u32 language);

// Start-up language

// The user's language from $LANGUAGE (its first entry), $LC_ALL, $LC_MESSAGES or $LANG, the first
// that is set and not empty; 33 when none names a known language.
u32 GetSystemUiLanguage();

// Answers a language, or 33 for none.
using qTLanguageProvider = u32 (*)(void* context);
void SetLanguageProvider(void* context, qTLanguageProvider provider);

// "-loc=XX" (the first argument starting with "-loc" only), else the provider's answer, else the
// system language, else English.
u32 GetStartupLanguage();

// Slots

// Listener arguments: slot name, old language, new language; the delegate's object is the context.
using qTLanguageListenerSignature = void(const qCTStringRef<qChar>& slot, u32 oldLanguage, u32 newLanguage);
using qCLanguageListener = qCTDelegate<qTLanguageListenerSignature>;

struct qSLanguageSlot
{
    qCTString<qChar> m_sName;
    u32 m_uLanguage = qLanguageNone;
    qCTVector<u32> m_vAllowed;
    qCDelegateList<qTLanguageListenerSignature> m_lListeners;
};

// Appends a slot; language 33 takes the current "SYS" language. The language joins the allowed
// list. Returns the slot's language. Slots stay at one address until they are destroyed.
u32 AddLanguageSlot(const qCTStringRef<qChar>& name, u32 language);
qSLanguageSlot* FindLanguageSlot(const qCTStringRef<qChar>& name);
i32 FindLanguageSlotIndex(const qCTStringRef<qChar>& name);
// Null beyond the count.
qSLanguageSlot* GetLanguageSlot(u32 index);
u32 GetLanguageSlotCount();
// Destroys every slot (the start-up hook's stop).
void DestroyLanguageSlots();
// The start-up hook's callback: start appends "SYS" with the start-up language.
void LanguageSlotsHook(bool start);

// The languages offered as voice languages, in the order the game appends them; emptied with the
// slots.
qCTVector<u32>& GetVoiceLanguages();

// 33 when there is no such slot.
u32 GetSlotLanguage(const qCTStringRef<qChar>& slot);
// Stores a different language and tells the slot's listeners in order; listeners may add or
// remove listeners meanwhile. False when there is no such slot or the language is unchanged.
bool SetSlotLanguage(const qCTStringRef<qChar>& slot, u32 language);
// The "SYS" language when the slot allows it, else English, else French, else the first allowed
// language; 0 for an empty list or no slot.
u32 ResolveSlotLanguage(const qCTStringRef<qChar>& slot);
// The language itself when allowed, else its nearest allowed relative, else 33.
u32 FindRelatedLanguage(u32 language, const qCTVector<u32>& allowed);

// The position of the language in the allowed list (appended when missing); -1 without the slot.
i32 AddAllowedLanguage(const qCTStringRef<qChar>& slot, u32 language);
bool IsLanguageAllowed(const qCTStringRef<qChar>& slot, u32 language);
// Appends the allowed languages to out; false without the slot.
bool GetAllowedLanguages(const qCTStringRef<qChar>& slot, qCTVector<u32>& out);

bool AddLanguageListener(const qCTStringRef<qChar>& slot, const qCLanguageListener& listener);
// Removes the first listener with the same object and function.
bool RemoveLanguageListener(const qCTStringRef<qChar>& slot, const qCLanguageListener& listener);
bool AddUiLanguageListener(const qCLanguageListener& listener);
bool RemoveUiLanguageListener(const qCLanguageListener& listener);

bool SetUiLanguage(u32 language);
u32 GetUiLanguage();
// The code of the "SYS" language; empty without a "SYS" slot.
const qCTStringRef<qChar>& GetUiLanguageCode();

// File-name tags: "Texts\menu~FR.lang" carries the tag "FR".

// Appends the text between the first "~" of the file name (after the last backslash) and the next
// "."; false when there is none (a path without a backslash has no tag).
bool GetFileLanguageTag(const qCTStringRef<qChar>& path, qCTString<qChar>& out);
// As above, but out is cleared first and stays empty without a tag.
bool GetFileLanguageTagOrEmpty(const qCTStringRef<qChar>& path, qCTString<qChar>& out);
// The name of the slot the file's tag names, or defaultSlot when there is no tag or no such slot.
qCTStringRef<qChar> GetLanguageSlotNameForFile(const qCTStringRef<qChar>& path, const qCTStringRef<qChar>& defaultSlot);
