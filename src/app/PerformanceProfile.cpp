/*
 * Keeps one global performance profile index, tells registered callbacks when it changes and
 * answers lookups in fixed tables of names, tiers and modes. The start hook stores the index read
 * from the command line without telling anyone; later changes go through SetPerformanceProfile,
 * which compares, stores and then calls a copy of the listener list. That list is a heap vector
 * living from the first added listener to the hook's stop call, so the functions using it test for
 * null first.
 */
#include "app/PerformanceProfile.h"

#include "app/CommandLine.h"
#include "kernel/containers/Vector.h"
#include "kernel/system/Log.h"
#include "kernel/system/Process.h"
#include "kernel/system/StartHook.h"

#include <cstring>

namespace
{
// One registration. Both members together identify it, so one callback can serve several contexts.
struct SProfileListener
{
    void* m_pContext;
    qFnPerformanceProfileListener m_pCallback;
};

// Constant-initialised, so a read before the start hook runs gives 1. No setter checks the range,
// so code that indexes by it has to, as Get of the value template does.
u32 gPerformanceProfile = kDefaultPerformanceProfile;
// Built on first use and freed by the hook's stop call.
qCTVector<SProfileListener>* gPerformanceProfileListeners = nullptr;

// Indexed by qSPerformanceProfile::EType, so the order must follow that enum. The -perfprof=
// argument is compared with these same names.
constexpr const char* kProfileNames[kPerformanceProfileCount] = {
    "PC_Low",       "PC_Medium",       "PC_High",       "PC_VeryHigh", "PS4_Classic", "PS4_Pro",   "XOne_Classic",
    "XOne_Scorpio", "Switch_Handheld", "Switch_Docked", "PS5_Classic", "XSeries_S",   "XSeries_X",
};
// Indexed by profile. Entries 0 to 3 hold 0 to 3, so each representative lies in its own tier; the
// tier copy in PropagateMode depends on that. For example, XOne_Scorpio (7) holds 2, and profile
// 2, PC_High, stands for it.
constexpr u32 kProfileTiers[kPerformanceProfileCount] = {0, 1, 2, 3, 1, 2, 0, 2, 0, 0, 3, 3, 3};
constexpr const char* kTierNames[kPerformanceTierCount] = {"Tier 1", "Tier 2", "Tier 3", "Tier 4"};
constexpr const char* kModeNames[qSPerformanceProfileMode::Count] = {"Single", "Tiers", "Individual"};
} // namespace

u32 GetPerformanceProfile()
{
    return gPerformanceProfile;
}

void StorePerformanceProfile(u32 profile)
{
    gPerformanceProfile = profile;
}

void SetPerformanceProfile(u32 profile)
{
    if (profile == gPerformanceProfile)
        return;
    // Stored before the calls, so a listener that asks GetPerformanceProfile gets the new index.
    gPerformanceProfile = profile;
    if (!gPerformanceProfileListeners)
        return;
    // A listener may add or remove listeners while it runs: those told are the ones registered
    // when the change happened.
    const qCTVector<SProfileListener> listeners(*gPerformanceProfileListeners);
    for (const SProfileListener& listener : listeners)
        listener.m_pCallback(listener.m_pContext, profile);
}

void AddPerformanceProfileListener(void* context, qFnPerformanceProfileListener callback)
{
    // Refused here because the notification loop calls each callback untested.
    if (!callback)
        return;
    if (!gPerformanceProfileListeners)
        gPerformanceProfileListeners = new qCTVector<SProfileListener>;
    // No search for an equal pair: one added twice is called twice and takes two removals.
    gPerformanceProfileListeners->Append({context, callback});
}

void RemovePerformanceProfileListener(void* context, qFnPerformanceProfileListener callback)
{
    if (!gPerformanceProfileListeners)
        return;
    qCTVector<SProfileListener>& listeners = *gPerformanceProfileListeners;
    for (u32 i = 0; i < listeners.GetCount(); ++i)
    {
        if (listeners[i].m_pContext == context && listeners[i].m_pCallback == callback)
        {
            // Removal moves the later entries down, so the loop ends here instead of going on with
            // i.
            listeners.RemoveAt(i);
            return;
        }
    }
}

u32 GetPerformanceProfileListenerCount()
{
    return gPerformanceProfileListeners ? gPerformanceProfileListeners->GetCount() : 0;
}

const char* GetPerformanceProfileName(u32 profile)
{
    return profile < kPerformanceProfileCount ? kProfileNames[profile] : "";
}

i32 FindPerformanceProfile(const char* name)
{
    if (!name)
        return -1;
    for (u32 i = 0; i < kPerformanceProfileCount; ++i)
    {
        if (std::strcmp(name, kProfileNames[i]) == 0)
            return static_cast<i32>(i);
    }
    return -1;
}

u32 GetPerformanceProfileTier(u32 profile)
{
    // An index past the table counts as tier 0.
    return profile < kPerformanceProfileCount ? kProfileTiers[profile] : 0;
}

u32 GetPerformanceTierProfile(u32 tier)
{
    // The first four profiles are the tiers' representatives, in tier order.
    return tier < kPerformanceTierCount ? tier : 0;
}

const char* GetPerformanceProfileTierName(u32 tier)
{
    return tier < kPerformanceTierCount ? kTierNames[tier] : "";
}

qCTString<> GetPerformanceProfileTierMembers(u32 tier)
{
    qCTString<> members;
    for (u32 profile = 0; profile < kPerformanceProfileCount; ++profile)
    {
        // A tier of 4 or more matches no entry and leaves the text empty.
        if (kProfileTiers[profile] != tier)
            continue;
        // The separator goes before every name but the first: tier 1 gives "PC_Medium /
        // PS4_Classic".
        if (!members.IsEmpty())
            members.Append(" / ");
        members.Append(kProfileNames[profile]);
    }
    return members;
}

const char* GetPerformanceProfileModeName(u32 mode)
{
    return mode < qSPerformanceProfileMode::Count ? kModeNames[mode] : "";
}

qCTString<> GetPerformanceProfileModeDescription(u32 mode)
{
    qCTString<> text;
    switch (mode)
    {
    case qSPerformanceProfileMode::Single:
        text.Append("One unique value applied to all profiles");
        break;
    case qSPerformanceProfileMode::Tiers:
        text.Append("Few values applied to groups of profiles");
        for (u32 tier = 0; tier < kPerformanceTierCount; ++tier)
        {
            // Each pass adds a line such as "- Tier 3 : PC_High / PS4_Pro / XOne_Scorpio".
            text.Append("\n- ");
            text.Append(kTierNames[tier]);
            text.Append(" : ");
            text.Append(GetPerformanceProfileTierMembers(tier));
        }
        break;
    case qSPerformanceProfileMode::Individual:
        text.Append("One value per profile");
        break;
    default:
        break;
    }
    return text;
}

bool IsPerformanceProfileOfPlatform(u32 profile, u32 platform)
{
    switch (profile)
    {
    case qSPerformanceProfile::PS4_Classic:
    case qSPerformanceProfile::PS4_Pro:
        return platform == 4;
    case qSPerformanceProfile::XOne_Classic:
    case qSPerformanceProfile::XOne_Scorpio:
        return platform == 5;
    case qSPerformanceProfile::Switch_Handheld:
    case qSPerformanceProfile::Switch_Docked:
        return platform == 6;
    case qSPerformanceProfile::PS5_Classic:
        return platform == 9;
    case qSPerformanceProfile::XSeries_S:
    case qSPerformanceProfile::XSeries_X:
        return platform == 10;
    default:
        // Reached by the four PC profiles and by an index of 13 or more. Platforms 7 and 8 match
        // no profile in this switch.
        return platform < 4 || platform == 11;
    }
}

u32 ReadPerformanceProfileSwitch(const qSApplicationArgs* args)
{
    const char* name = FindArgumentValue(args, "-perfprof=");
    // A missing switch gives the default in silence; only a name that matches nothing is logged.
    if (!name)
        return kDefaultPerformanceProfile;
    const i32 found = FindPerformanceProfile(name);
    if (found >= 0)
        return static_cast<u32>(found);
    qLogWarn("-perfprof=%s: no performance profile has that name (names are case-sensitive); %s is used", name,
             kProfileNames[kDefaultPerformanceProfile]);
    return kDefaultPerformanceProfile;
}

void SelectPerformanceProfileHook(bool start)
{
    if (start)
    {
        StorePerformanceProfile(ReadPerformanceProfileSwitch(qSApplicationArgs::GetInstance()));
        return;
    }
    delete gPerformanceProfileListeners;
    // Cleared after the delete so that a later count gives 0 and a later add builds a new list
    // instead of touching freed memory.
    gPerformanceProfileListeners = nullptr;
}

namespace
{
qSInitHook gSelectPerformanceProfileHook(&SelectPerformanceProfileHook, 39999);
} // namespace
