// The entity render-settings component: blends the settings of one render settings object into the
// main view's settings stack with a weight taken from an entity value, while it is active.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "game_objects/render/RenderSettingsGo.h"
#include "meta/GoPtr.h"

class qCEntityCpntRenderSettingsSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntRenderSettingsSettings, 0x10AC56C9u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCEntityCpntRenderSettingsSettings() = default;
    qCEntityCpntRenderSettingsSettings(const qCEntityCpntRenderSettingsSettings&) = delete;

    // The base record, the weight source, invert, then the pointer.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Resolves the pointer; unloading unresolves it.
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    // Pass 0: the pointer under "Render Settings".
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;
    // Resolved, empty, or a bare context ("level:").
    bool IsResolved() const override;
    void Reresolve() override { m_oRenderSettings._Reresolve(); }

    static void _RegisterMembers(qIMetaClass* meta);

    qCTEntityCpntValuePicker<f32> m_oWeight{this, 1.0f};
    bool m_bInvert = false;
    qCTGoPtr<qCRenderSettingsGo> m_oRenderSettings{this, 3};
};

class qCEntityCpntRenderSettings : public qIEntityCpnt, public qIRenderPipelineSettingsOwner
{
    Q_META_CLASS(qCEntityCpntRenderSettings, 0x10AC56C7u)

public:
    qCEntityCpntRenderSettings() = default;
    // A copy's user stands for the copy and is in no stack.
    qCEntityCpntRenderSettings(const qCEntityCpntRenderSettings& other)
        : qIEntityCpnt(other), qIRenderPipelineSettingsOwner(other), m_oWeight(other.m_oWeight), m_oUser(other.m_oUser)
    {
        m_oUser.m_pStack = nullptr;
        m_oUser.m_pOwner = other.m_oUser.m_pOwner ? this : nullptr;
    }
    ~qCEntityCpntRenderSettings() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The pointed render settings object's settings (none when it does not resolve).
    const qCTVector<qIRenderPipelineSettings*>& GetSettings(qCRenderPipelineSettingsStack& stack,
                                                            bool restricted) override;

    // The weight value clamped to [0, 1], inverted when the settings say so.
    static f32 WeightOf(f32 value, bool invert);
    qCRenderPipelineSettingsUser& GetUser() { return m_oUser; }

private:
    void _OnWeightChanged(const qCEntityValueUnion& value);
    qCRenderSettingsGo* Target() const;

    qCEntityCpntValuePickerRt m_oWeight;
    qCRenderPipelineSettingsUser m_oUser;
};
