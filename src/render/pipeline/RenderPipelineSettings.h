// Render pipeline settings: whatever tunes how a pipeline looks is a settings object. A pipeline's
// settings stack holds one effective object per settings class, rebuilt from the class defaults
// and the settings of its users (blended by each user's weight) and handed to the pipeline.
#pragma once

#include "kernel/containers/Relocatable.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "meta/ClassRegistration.h"
#include "meta/Serializable.h"

class qCRenderPipeline;
class qCRenderPipelineSettingsStack;

// Per-field blending of settings classes: (1 - t) x own + t x other; integers truncated (computed
// in single precision); booleans take other's value from t = 0.5 on.
inline f32 qLerpSettingsValue(f32 own, f32 other, f32 t) { return other * t + own * (1.0f - t); }
// Single precision rounds the largest integers up past their type's range: clamped there.
inline i32 qLerpSettingsValue(i32 own, i32 other, f32 t)
{
    const f32 value = f32(other) * t + f32(own) * (1.0f - t);
    if (value >= 2147483648.0f)
        return 2147483647;
    return value > -2147483648.0f ? i32(value) : i32(-2147483647 - 1);
}
inline u32 qLerpSettingsValue(u32 own, u32 other, f32 t)
{
    const f32 value = f32(other) * t + f32(own) * (1.0f - t);
    if (value >= 4294967296.0f)
        return 4294967295u;
    return value > 0.0f ? u32(value) : 0u;
}
inline bool qLerpSettingsValue(bool own, bool other, f32 t) { return t >= 0.5f ? other : own; }

class qIRenderPipelineSettings : public qISerializable
{
    Q_META_CLASS(qIRenderPipelineSettings, 0x0F4DA6C7u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qIRenderPipelineSettings() = default;
    qIRenderPipelineSettings(const qIRenderPipelineSettings&) = default;
    qIRenderPipelineSettings& operator=(const qIRenderPipelineSettings&) = default;
    ~qIRenderPipelineSettings() override = default;

    // "Override default values", then "Active", as unnamed bools; files before 1.1 and 1.2 keep
    // the defaults of the flags they lack.
    bool Serialize(qISerializer& s) override;

    // Called when the owning render settings object enters or leaves a scene.
    virtual void LoadResources() {}
    virtual void UnloadResources() {}
    // Every value back to the class's defaults (the flags stay).
    virtual void ResetToDefaults() = 0;
    // Moves the values towards other (of the same class) by t: (1 - t) x this + t x other.
    virtual void Lerp(const qIRenderPipelineSettings& other, f32 t) = 0;
    // The data check's look at the values: one warning text each for what is invalid in that
    // pass, objectName naming the settings' owner. Nothing by default.
    virtual void Check(u32 /*pass*/, const qCTStringRef<>& /*objectName*/, qCTVector<qCTString<>>& /*warnings*/) const {}

    bool GetActive() const { return m_bActive; }
    void SetActive(bool active) { m_bActive = active; }
    bool GetOverrideDefaultValues() const { return m_bOverrideDefaultValues; }
    void SetOverrideDefaultValues(bool on) { m_bOverrideDefaultValues = on; }
    bool GetRestrictedParticipation() const { return m_bRestrictedParticipation; }
    void SetRestrictedParticipation(bool on) { m_bRestrictedParticipation = on; }

private:
    // Consulted only by a stack rebuilt in restricted mode.
    bool m_bRestrictedParticipation = false;
    bool m_bActive = true;
    // When false the object contributes only its Active flag.
    bool m_bOverrideDefaultValues = true;
};

// Whatever supplies settings to a stack (render settings objects, their entity components).
class qIRenderPipelineSettingsOwner
{
public:
    virtual ~qIRenderPipelineSettingsOwner() = default;
    virtual const qCTVector<qIRenderPipelineSettings*>& GetSettings(qCRenderPipelineSettingsStack& stack,
                                                                    bool restricted) = 0;
    virtual i32 GetPriority() const { return 0; }
};

// One contributor of a stack: its owner's settings blended in with the user's weight.
// A registered user must stay where it is: the stack keeps its address. Debug builds check this
// on every use of a registered user (a vector of users that grew moves them byte for byte).
class qCRenderPipelineSettingsUser
{
public:
    qCRenderPipelineSettingsUser() = default;
    // Copies take all four fields, the stack included, but are not registered in it.
    qCRenderPipelineSettingsUser(const qCRenderPipelineSettingsUser& other);
    qCRenderPipelineSettingsUser& operator=(const qCRenderPipelineSettingsUser& other);
    // A user that dies while registered leaves its stack, which would otherwise keep its address.
    virtual ~qCRenderPipelineSettingsUser();

    // On: registered in the pipeline's stack unless it is already; off: removed from it when
    // registered there.
    void SetActive(qCRenderPipeline& pipeline, bool on);
    // A new weight marks the stack dirty.
    void SetWeight(f32 weight);
    f32 GetWeight() const { return m_fWeight; }
    // Takes effect at the next registration.
    void SetPriority(i32 priority) { m_iPriority = priority; }
    i32 GetPriority() const { return m_iPriority; }
    void MarkDirty();
    // Really in that stack's user list (a copy carries the stack pointer without being in it).
    bool IsRegisteredIn(const qCRenderPipelineSettingsStack& stack) const;

    // Blends the owner's settings into the stack; with onlyFlagged, only the settings marked for
    // restricted participation. A settings class the stack lacks is added (the grown flag set).
    void MergeInto(qCRenderPipelineSettingsStack& stack, bool onlyFlagged);

    qCRenderPipelineSettingsStack* m_pStack = nullptr; // the stack it is registered in
    qIRenderPipelineSettingsOwner* m_pOwner = nullptr;
    f32 m_fWeight = 0.0f;
    i32 m_iPriority = 0;

private:
    friend class qCRenderPipelineSettingsStack;
    // Debug check that a registered user was not moved: the address it was registered at.
    void CheckNotMoved() const;
    const qCRenderPipelineSettingsUser* m_pRegisteredAt = nullptr;
};

// Vectors of users move them byte for byte; the debug check catches a registered one moved so.
template <>
struct qSIsRelocatable<qCRenderPipelineSettingsUser> : std::true_type
{
};

class qCRenderPipelineSettingsStack
{
public:
    qCRenderPipelineSettingsStack() = default;
    qCRenderPipelineSettingsStack(const qCRenderPipelineSettingsStack&) = delete;
    qCRenderPipelineSettingsStack& operator=(const qCRenderPipelineSettingsStack&) = delete;
    // Deletes the effective settings; users are unregistered, not deleted.
    virtual ~qCRenderPipelineSettingsStack();

    // Every effective object back to its defaults, active only in mode 0; then the users' settings
    // merged in (only the flagged ones in mode 1); then each object handed to the pipeline.
    void Rebuild(qCRenderPipeline& pipeline);
    // Rebuild; the caller clears the dirty flag.
    void Apply(qCRenderPipeline& pipeline) { Rebuild(pipeline); }

    // Restricted mode is mode 1; a change marks the stack dirty.
    void SetRestricted(bool on);
    bool IsRestricted() const { return m_uMode == 1; }
    bool IsDirty() const { return m_bDirty; }
    void MarkDirty() { m_bDirty = true; }
    void ClearDirty() { m_bDirty = false; }
    bool HasUser(const qCRenderPipelineSettingsUser* user) const;

    // Inserted after every user of equal or lower priority; marks the stack dirty.
    void AddUser(qCRenderPipelineSettingsUser* user);
    void RemoveUser(qCRenderPipelineSettingsUser* user);

    // The effective object of that type id; null when the stack holds none.
    qIRenderPipelineSettings* FindSettings(u32 typeId) const;
    // Takes ownership; the caller checks that no object of its class is held.
    void AppendSettings(qIRenderPipelineSettings* settings);

    const qCTVector<qIRenderPipelineSettings*>& GetSettings() const { return m_vSettings; }
    const qCTVector<qCRenderPipelineSettingsUser*>& GetUsers() const { return m_vUsers; }

    // 0: every object starts active; 1: restricted (only flagged settings merge); others: every
    // object starts inactive.
    u8 m_uMode = 0;
    bool m_bGrown = false;
    bool m_bDirty = true;

private:
    qCTVector<qIRenderPipelineSettings*> m_vSettings;
    qCTVector<qCRenderPipelineSettingsUser*> m_vUsers;
};
