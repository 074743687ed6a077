// Performance profiles: the thirteen target machine classes, the one that is current, the
// listeners told when it changes, the four tiers that group them and the modes of per-profile
// values. The profile is chosen by "-perfprof=" before every other start hook and may change at
// run time through SetPerformanceProfile. Main thread only.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

struct qSApplicationArgs;

inline constexpr u32 kPerformanceProfileCount = 13;
inline constexpr u32 kPerformanceTierCount = 4;
inline constexpr u32 kDefaultPerformanceProfile = 1; // "PC_Medium"

struct qSPerformanceProfile
{
    enum EType : u32
    {
        PC_Low = 0,
        PC_Medium = 1,
        PC_High = 2,
        PC_VeryHigh = 3,
        PS4_Classic = 4,
        PS4_Pro = 5,
        XOne_Classic = 6,
        XOne_Scorpio = 7,
        Switch_Handheld = 8,
        Switch_Docked = 9,
        PS5_Classic = 10,
        XSeries_S = 11,
        XSeries_X = 12,
        Count = 13,
    };
};

// How many of a per-profile value's thirteen values are independent.
struct qSPerformanceProfileMode
{
    enum EType : u32
    {
        Single = 0,     // one value for every profile
        Tiers = 1,      // one value per tier, held by the tier's representative profile
        Individual = 2, // one value per profile
        Count = 3,
    };
};

u32 GetPerformanceProfile();
// Stores the profile and, when it differs from the current one, calls every listener once, in
// the order they were added.
void SetPerformanceProfile(u32 profile);
// Stores the index as it is, telling no one (the start hook runs before any listener exists).
void StorePerformanceProfile(u32 profile);

using qFnPerformanceProfileListener = void (*)(void* context, u32 profile);
void AddPerformanceProfileListener(void* context, qFnPerformanceProfileListener callback);
// Removes the first pair equal in both members; the others keep their order.
void RemovePerformanceProfileListener(void* context, qFnPerformanceProfileListener callback);
u32 GetPerformanceProfileListenerCount();

// "" for an index past the tables.
const char* GetPerformanceProfileName(u32 profile);
// The profile index of a name compared in full and with case; -1 for no profile.
i32 FindPerformanceProfile(const char* name);
u32 GetPerformanceProfileTier(u32 profile);
// The representative of a tier: its value stands for the whole tier in the tier mode.
u32 GetPerformanceTierProfile(u32 tier);
// "Tier 1" to "Tier 4".
const char* GetPerformanceProfileTierName(u32 tier);
// The tier's profile names in index order, joined by " / ".
qCTString<> GetPerformanceProfileTierMembers(u32 tier);
const char* GetPerformanceProfileModeName(u32 mode);
// The text editors show for a mode; the tier mode lists its groups, one line per tier.
qCTString<> GetPerformanceProfileModeDescription(u32 mode);
// The profiles a platform (resource platform id) runs.
bool IsPerformanceProfileOfPlatform(u32 profile, u32 platform);

// The profile the first "-perfprof=" argument names; the default profile otherwise. An argument
// naming no profile is reported.
u32 ReadPerformanceProfileSwitch(const qSApplicationArgs* args);
// Start hook 39999, the first of all: selects the profile of the command line. Its stop call
// forgets every listener.
void SelectPerformanceProfileHook(bool start);
