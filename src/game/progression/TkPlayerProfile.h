// The machine-wide player profile "PlayerProfile": the game's 28 achievements, the save slot the
// player chose last (the title menu's Continue plays it) and a few profile words kept as read.
#pragma once

#include "game_framework/Achievements.h"
#include "meta/Serializable.h"

// The game's achievement table on the engine's progression: one achieved value per achievement,
// list position = achievement index (a flag each, "ACH_BREAK_HEAL" a counter to 100).
class qCTkAchievementProgression : public qIAchievementProgression
{
    Q_META_CLASS(qCTkAchievementProgression, 0x7A3C5E24u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    static constexpr u32 kCount = 28;
    // The counted achievement ("ACH_BREAK_HEAL").
    static constexpr u32 kCounted = 10;

    // Appends the 28 values in table order.
    void CreateAchievements();
    void CreateValues() override { CreateAchievements(); }
    u32 GetUIntTarget(u32 index) override { return GetTargetInt(index); }
    f32 GetFloatTarget(u32 index) override { return GetTargetFloat(index); }
    void GetAchievementName(u32 index, qCTString<qChar>& out) override;
    // 100 for the counted achievement, else 0.
    static u32 GetTargetInt(u32 index) { return index == kCounted ? 100u : 0u; }
    static f32 GetTargetFloat(u32) { return 0.0f; }
    // "" out of range.
    static const char* GetAchievementKey(u32 index);
    // The achievement's unique id, parsed from its fixed text at start (null out of range).
    static const qCUniqueId& GetAchievementUniqueId(u32 index);

    // What the game calls. Each acts on an achievement of its kind and ignores others; a reached
    // achievement takes no more progress, whatever the store answers.
    void Unlock(u32 index) { Achieve(index); }
    void IncrementCounter(u32 index)
    {
        if (!IsReached(index))
            Increment(index);
    }
    void SetCounter(u32 index, i32 count)
    {
        if (!IsReached(index))
            SetUInt(index, count < 0 ? 0u : u32(count));
    }
    void AddProgress(u32 index, f32 amount)
    {
        if (!IsReached(index))
            AddFloat(index, amount);
    }
    // A flag unlocks, a float takes 1, a counter counts one.
    void Progress(u32 index);
    // The value (a flag reads 0 or 1); fallback out of range.
    f32 GetValue(u32 index, f32 fallback) const;
    bool IsReached(u32 index) const
    {
        const qIAchievedValue* value = qIAchievementProgression::GetValue(index);
        return value && value->IsComplete();
    }
    void ResetAll() { ResetValues(); }
    // Loaders: the values read into a progression that is not kept go back to the load, which
    // destroys them with the rest of what its root does not reach.
    void ReleaseValuesTo(qISerializer& s);
};

class qCTkPlayerProfile : public qISerializable
{
    Q_META_CLASS(qCTkPlayerProfile, 0x7A3C5E23u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;
    static constexpr u32 kWordCount = 4;

    qCTkPlayerProfile();
    ~qCTkPlayerProfile() override;
    qCTkPlayerProfile(const qCTkPlayerProfile&) = delete;
    qCTkPlayerProfile& operator=(const qCTkPlayerProfile&) = delete;

    // The changed flag is cleared after a write as after a read.
    bool Serialize(qISerializer& s) override;
    // A slot chosen (even the same one again) marks the profile to be written with the next slot
    // save: a profile never written yet has no file to continue from.
    void SetLastSlot(u32 slot)
    {
        m_uLastSlot = slot;
        m_bChanged = true;
    }
    // The classes a profile image creates besides its own: its achievements and their values.
    static void AppendImageClasses(qCTVector<const qIMetaClass*>& out);
    // Words and slot cleared, every achievement locked.
    void ResetAll();

    u32 m_uProfileWord = 0;
    u32 m_uLastSlot = 0;
    qCTkAchievementProgression m_oAchievements;
    u32 m_auProfileWords[kWordCount] = {};
    bool m_bChanged = false;

private:
    void OnAchievementChanged(u32 index);
};
