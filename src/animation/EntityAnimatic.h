// The animatic component: the leaf of an entity's animation tree that plays one animation through a
// play node (speed, loop, root motion, optional value-driven time), picks an alternate animation by
// boolean values at activation, and runs its timeline in step.
#pragma once

#include "animation/AnimNode.h"
#include "animation/Animation.h"
#include "animation/EntityAnimNode.h"
#include "entity/EntityCpntValuePicker.h"
#include "resources/ResourceRef.h"

class qCEntityCpntAnimaticSettings;

class qCAnimaticCpntAnimAlternateSettings : public qISerializable
{
    Q_META_CLASS(qCAnimaticCpntAnimAlternateSettings, 0x1523543Bu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCAnimaticCpntAnimAlternateSettings() = default;
    qCAnimaticCpntAnimAlternateSettings(const qCAnimaticCpntAnimAlternateSettings&) = default;

    // The animation reference, then the condition.
    bool Serialize(qISerializer& s) override;
    // The animation's file name.
    void GetClassLabel(qCTString<qChar>& out) const override;

    qCEntityCpntValuePicker m_oCondition;
    qCTResourceRef<qCAnimation> m_rAnimation;
    qCEntityCpntAnimaticSettings* m_pOwner = nullptr; // set while resources are loaded
};

class qCEntityCpntAnimaticSettings : public qIEntityCpntAnimaticNodeSettings
{
    Q_META_CLASS(qCEntityCpntAnimaticSettings, 0x0FA99C15u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 13;

    qCEntityCpntAnimaticSettings();
    ~qCEntityCpntAnimaticSettings() override;

    bool Serialize(qISerializer& s) override;
    // Files from before the animatic node base read through it.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 900; }
    // The animations load (the alternates' too); the alternates' conditions become Bools.
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    // Warns about an animation file that does not exist.
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;

    bool m_bLoop = true;
    bool m_bValueDrivenTime = false;
    f32 m_fSpeed = 1.0f;
    qCEntityCpntValuePicker m_oSpeed;
    qCEntityCpntValuePicker m_oTime;
    qCTResourceRef<qCAnimation> m_rAnimation;
    qSRootMotion m_eRootMotion = qSRootMotion::None;
    f32 m_fRootMotionScale = 1.0f;
    qCTVector<qCAnimaticCpntAnimAlternateSettings*> m_vpAlternates; // owned
};

class qCEntityCpntAnimatic : public qIEntityCpntAnimaticNode
{
    Q_META_CLASS(qCEntityCpntAnimatic, 0x0FA99C12u)

public:
    static constexpr u32 kDurationValueId = 0x158DD778u;

    qCEntityCpntAnimatic() = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Publishes the duration, installs the value callback and sets the play node up.
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // Picks the animation (or an alternate), then the base activation.
    void OnActivate() override;
    void OnDeactivate() override {}

    qIAnimNode* GetAnimNode() override { return &m_oPlay; }
    f32 GetTime() const override { return m_oPlay.m_fTime; }
    void SetTime(f32 time) override;
    bool IsFinished(f32 elapsed) const override;
    bool IsLooping() const override;
    bool IsReversed() const override;

    const qCEntityCpntAnimaticSettings* GetAnimaticSettings() const;
    qCAnimPlayNode& GetPlayNode() { return m_oPlay; }
    f32 GetPlaySpeed() const { return m_oPlay.m_fSpeed; }

    void _OnSpeed(const qCEntityValueUnion& value);
    void _OnTime(const qCEntityValueUnion& value);

private:
    qCAnimPlayNode m_oPlay;
    qCEntityCpntValuePickerRt m_oSpeedValue;
    qCEntityCpntValuePickerRt m_oTimeValue;
    qCTVector<qCEntityCpntValuePickerRt*> m_vpConditions; // owned
    qCEntityValueListeners m_vDurationListeners;
};
