// Render pipeline settings: whatever tunes how a pipeline looks is a settings object. A pipeline's
// settings stack holds one effective object per settings class, rebuilt from the class defaults
// and the settings of its users (blended by each user's weight) and handed to the pipeline.
#pragma once

#include "kernel/containers/Vector.h"
#include "meta/ClassRegistration.h"
#include "meta/Serializable.h"

class qCRenderPipeline;
class qCRenderPipelineSettingsStack;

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

    // Every value back to the class's defaults (the flags stay).
    virtual void ResetToDefaults() = 0;
    // Moves the values towards other (of the same class) by t: (1 - t) x this + t x other.
    virtual void Lerp(const qIRenderPipelineSettings& other, f32 t) = 0;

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
class qCRenderPipelineSettingsUser
{
public:
    qCRenderPipelineSettingsUser() = default;
    // Copies take all four fields, the stack included, but are not registered in it.
    qCRenderPipelineSettingsUser(const qCRenderPipelineSettingsUser&) = default;
    qCRenderPipelineSettingsUser& operator=(const qCRenderPipelineSettingsUser&) = default;
    // A user that dies while registered leaves its stack, which would otherwise keep its address.
    virtual ~qCRenderPipelineSettingsUser();

    // Blends the owner's settings into the stack; with onlyFlagged, only the settings marked for
    // restricted participation. A settings class the stack lacks is added (the grown flag set).
    void MergeInto(qCRenderPipelineSettingsStack& stack, bool onlyFlagged);

    qCRenderPipelineSettingsStack* m_pStack = nullptr; // the stack it is registered in
    qIRenderPipelineSettingsOwner* m_pOwner = nullptr;
    f32 m_fWeight = 0.0f;
    i32 m_iPriority = 0;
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

    // Inserted after every user of equal or lower priority.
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

private:
    qCTVector<qIRenderPipelineSettings*> m_vSettings;
    qCTVector<qCRenderPipelineSettingsUser*> m_vUsers;
};
