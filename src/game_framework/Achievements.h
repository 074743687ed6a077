// Achievements: descriptions (qCAchievement) whose unlocked state is asked once from the installed
// achievements service and cached, progress values that own one achievement each, and a game's
// progression that builds, saves and completes its values. The service is the
// qIAchievementsManager singleton: the store's manager, a local in-memory manager, or the null
// manager that accepts everything (installed by a start hook when nothing else registered).
#pragma once

#include "kernel/containers/Delegate.h"
#include "kernel/containers/NodeList.h"
#include "kernel/containers/Singleton.h"
#include "kernel/containers/Vector.h"
#include "kernel/hashing/UniqueId.h"
#include "kernel/text/String.h"
#include "meta/Serializable.h"

class qCAchievement;

// While false, unknown states resolve to locked and unlocks stay local (the manager is not called).
bool AreAchievementsEnabled();
void SetAchievementsEnabled(bool enabled);

class qIAchievementsManager : public qCTSingleton<qIAchievementsManager>
{
public:
    qIAchievementsManager() = default;
    qIAchievementsManager(const qIAchievementsManager&) = delete;
    qIAchievementsManager& operator=(const qIAchievementsManager&) = delete;
    // Registered achievements are let go (their manager pointer cleared).
    virtual ~qIAchievementsManager();

    virtual bool IsAvailable() { return false; }
    virtual bool ResetAll() { return false; }
    virtual void Register(qCAchievement& achievement);
    virtual void Unregister(qCAchievement& achievement);
    // Every registered achievement forgets its cached state.
    virtual void InvalidateAll();
    // Asks the service; returns whether the answer is valid.
    virtual bool IsUnlocked(qCAchievement& achievement, bool& unlocked) = 0;
    virtual bool Unlock(qCAchievement& achievement) = 0;

    u32 GetCount() const { return m_lAchievements.GetCount(); }
    qCAchievement* GetFront() const { return m_lAchievements.IsEmpty() ? nullptr : m_lAchievements.GetFirst(); }
    const qCTNodeList<qCAchievement>& GetAchievements() const { return m_lAchievements; }

    qCAchievement* FindAchievement(const qCTString<qChar>& name) const;
    // Unlock through this manager; success marks the state unlocked. Disabled: success, no call.
    bool UnlockAchievement(qCAchievement& achievement);
    bool UnlockByName(const qCTString<qChar>& name);
    // Stops with false at the first failure.
    bool UnlockAll();
    // Stores a valid answer as the state. Disabled: answers false, no call.
    bool QueryAchievement(qCAchievement& achievement, bool& unlocked);

private:
    qCTNodeList<qCAchievement> m_lAchievements;
};

// Answers "locked" to every question and accepts every unlock without keeping it.
class qCNullAchievementsManager : public qIAchievementsManager
{
public:
    bool IsUnlocked(qCAchievement&, bool& unlocked) override
    {
        unlocked = false;
        return true;
    }
    bool Unlock(qCAchievement&) override { return true; }
};

// Unlocked names in memory only.
class qCLocalAchievementsManager : public qIAchievementsManager
{
public:
    bool IsAvailable() override { return true; }
    bool ResetAll() override;
    bool IsUnlocked(qCAchievement& achievement, bool& unlocked) override;
    bool Unlock(qCAchievement& achievement) override;

    const qCTVector<qCTString<qChar>>& GetUnlockedNames() const { return m_vsUnlocked; }

private:
    qCTVector<qCTString<qChar>> m_vsUnlocked;
};

// The global null manager; the start hook at priority 2999 installs it when no manager is set.
qCNullAchievementsManager& GetNullAchievementsManager();
void NullAchievementsManagerHook(bool start);

class qCAchievement : public qISerializable, public qCTNodeListNode<qCAchievement>
{
    Q_META_CLASS(qCAchievement, 0x14B6F092u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    static constexpr i32 kNoTrophy = 0x7FFFFFFF;

    enum EState : i32
    {
        State_Locked = 0,
        State_Unlocked = 1,
        State_Unknown = 2,
    };
    enum ETrophyGrade : u8
    {
        Trophy_Platinum = 0,
        Trophy_Gold = 1,
        Trophy_Silver = 2,
        Trophy_Bronze = 3,
    };

    qCAchievement() = default;
    explicit qCAchievement(const qCTString<qChar>& name) : m_sName(name) {}
    // A copy describes the same achievement but is registered nowhere and has its own state.
    qCAchievement(const qCAchievement& other);
    qCAchievement& operator=(const qCAchievement& other);
    ~qCAchievement() override;

    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override { out = m_sName; }

    bool Unlock();
    bool UnlockQuiet();
    bool IsAchieved();
    bool IsUnlocked(bool& unlocked);
    i32 GetState() const { return m_eState; }
    // The state resolved as the cached-state rule says (may stay unknown).
    i32 ResolveState();
    // State unknown, achieved flag cleared.
    void Invalidate();
    void SetState(i32 state) { m_eState = state; }

    u8 GetTrophyGrade() const { return m_eTrophyGrade; }
    void SetTrophyGrade(u8 grade) { m_eTrophyGrade = grade; }
    // "platinum", "gold", "silver", "bronze"; "" for other values.
    static const char* GetTrophyGradeName(u32 grade);
    // out + "_trophy_" + the trophy index in decimal.
    void AppendTrophyKey(qCTString<qChar>& out) const;
    // u32 version (2 when written), the state as u32 and, from version 2, the achieved flag.
    bool SerializeState(qISerializer& s);

    const qCTString<qChar>& GetName() const { return m_sName; }
    void SetName(const qCTString<qChar>& name) { m_sName = name; }
    qIAchievementsManager* GetManager() const { return m_pManager; }
    void _SetManager(qIAchievementsManager* manager) { m_pManager = manager; }

    i32 m_eState = State_Unknown;
    bool m_bAchieved = false;
    qCTString<qChar> m_sName;
    u32 m_uNumericId1 = 0;
    u32 m_uNumericId2 = 0;
    i32 m_iTrophyIndex = kNoTrophy;
    qCTString<qChar> m_sText1;
    qCUniqueId m_oUniqueId;
    qCTString<qChar> m_sText2;
    u8 m_eTrophyGrade = Trophy_Bronze;
    bool m_bFlag = false;

private:
    qIAchievementsManager* m_pManager = nullptr;
};

class qIAchievedValue : public qISerializable, public qCTNodeListNode<qIAchievedValue>
{
    Q_META_CLASS(qIAchievedValue, 0x08E01510u)

public:
    virtual bool IsComplete() const = 0;
    // State unknown, achieved flag cleared; subclasses also zero their progress.
    virtual void Reset() { m_oAchievement.Invalidate(); }
    virtual bool Complete() = 0;

    // Unlocks the achievement when complete; false otherwise.
    bool UnlockIfComplete() { return IsComplete() && m_oAchievement.Unlock(); }

    qCAchievement& GetAchievement() { return m_oAchievement; }
    const qCAchievement& GetAchievement() const { return m_oAchievement; }

protected:
    // Unlocked, by the resolved state.
    bool IsUnlockedNow() { return m_oAchievement.ResolveState() == qCAchievement::State_Unlocked; }

    qCAchievement m_oAchievement;
};

class qCAchievedBool : public qIAchievedValue
{
    Q_META_CLASS(qCAchievedBool, 0x08E01513u)

public:
    bool Serialize(qISerializer& s) override;
    bool IsComplete() const override { return m_bValue; }
    void Reset() override;
    bool Complete() override;
    // Value true; unlocks unless already unlocked.
    void Achieve();

    bool m_bValue = false;
};

class qCAchievedUInt : public qIAchievedValue
{
    Q_META_CLASS(qCAchievedUInt, 0x08E01512u)

public:
    bool Serialize(qISerializer& s) override;
    bool IsComplete() const override { return m_uCount >= m_uTarget; }
    void Reset() override;
    bool Complete() override;
    void Increment();
    void SetCount(u32 count);

    u32 m_uTarget = 0xFFFFFFFFu;
    u32 m_uCount = 0;
};

class qCAchievedFloat : public qIAchievedValue
{
    Q_META_CLASS(qCAchievedFloat, 0x08E01511u)

public:
    bool Serialize(qISerializer& s) override;
    bool IsComplete() const override { return m_fValue >= m_fTarget; }
    void Reset() override;
    bool Complete() override;
    void SetValue(f32 value);
    void AddValue(f32 amount);

    f32 m_fStep = 0.0f;
    f32 m_fLastUnlockValue = 0.0f;
    f32 m_fTarget = 3.40282347e+38f;
    f32 m_fValue = 0.0f;

private:
    void UnlockIfReached();
};

class qIAchievementProgression : public qISerializable
{
    Q_META_CLASS(qIAchievementProgression, 0x1354919Du)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    enum EValueKind : u32
    {
        ValueKind_Other = 0,
        ValueKind_Float = 1,
        ValueKind_UInt = 2,
    };

    qIAchievementProgression() = default;
    qIAchievementProgression(const qIAchievementProgression&) = delete;
    qIAchievementProgression& operator=(const qIAchievementProgression&) = delete;
    ~qIAchievementProgression() override;

    bool Serialize(qISerializer& s) override;

    virtual void CreateValues() {}
    virtual u32 GetUIntTarget(u32) { return 0xFFFFFFFFu; }
    virtual f32 GetFloatTarget(u32) { return 3.40282347e+38f; }
    virtual u32 GetValueKind(u32 index) const;
    virtual void GetAchievementName(u32 index, qCTString<qChar>& out);

    qIAchievedValue* AddBoolValue(const qCAchievement& achievement);
    qIAchievedValue* AddUIntValue(const qCAchievement& achievement, u32 target);
    qIAchievedValue* AddFloatValue(const qCAchievement& achievement, f32 target);

    void RegisterAll();
    void UnregisterAll();
    void ClearValues();
    void CheckCompleted();
    void ResetValues();

    // Per-value operations; an index out of range or of another kind does nothing.
    void SetFloat(u32 index, f32 value);
    void AddFloat(u32 index, f32 amount);
    void SetUInt(u32 index, u32 count);
    void Increment(u32 index);
    void Achieve(u32 index);

    u32 GetValueCount() const { return m_vpValues.GetCount(); }
    qIAchievedValue* GetValue(u32 index) const { return index < m_vpValues.GetCount() ? m_vpValues[index] : nullptr; }
    bool IsRegistered() const { return m_bRegistered; }
    qCDelegateList<void(u32)>& GetOnProgress() { return m_oOnProgress; }

protected:
    qCTVector<qIAchievedValue*> m_vpValues;
    bool m_bRegistered = false;
    qCDelegateList<void(u32)> m_oOnProgress;

private:
    qIAchievedValue* AddValue(qIAchievedValue* value, const qCAchievement& achievement);
    template <class T, class F>
    void ChangeValue(u32 index, F&& change);
};
