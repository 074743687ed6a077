// The event component: plays a data-driven event while active, placed by an entity locator and
// following it every frame, its volume and parameters fed from entity values; it can pause with
// the scene, loop, or deactivate itself when the sound ends.
#pragma once

#include "audio_video/fmod/DrivenEvent.h"
#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "maths/DebugDrawFlags.h"

#include <memory>
#include <vector>

// One event parameter fed from an entity value.
class qCEntityCpntFModEventParamSettings : public qISerializable
{
    Q_META_CLASS(qCEntityCpntFModEventParamSettings, 0x1147F6CFu)

public:
    explicit qCEntityCpntFModEventParamSettings(qIEntityCpntSettings* owner = nullptr)
        : m_oValue(owner, qCEntityValueUnion(0.0f), false)
    {
    }
    qCEntityCpntFModEventParamSettings(const qCEntityCpntFModEventParamSettings&) = delete;
    qCEntityCpntFModEventParamSettings& operator=(const qCEntityCpntFModEventParamSettings&) = delete;

    // The name, then the picker.
    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override { out = m_sName; }

    qCTString<qChar> m_sName;
    qCEntityCpntValuePicker m_oValue;
};

class qCEntityCpntFModEventSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntFModEventSettings, 0x1143EA38u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;

    qCEntityCpntFModEventSettings();
    ~qCEntityCpntFModEventSettings() override;

    // The base, the event, the loop flag (1.1), the node locator of older data (1.2 to 1.4), the
    // locator (1.5), the volume picker and the parameters (1.3), the pause flag (1.4).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Older data without the flag deactivate right after their activation.
    bool GetDefaultAutoDeactivate() const override { return true; }
    // The event loads and the parameters are rebuilt after its parameters (sorted by name, values
    // kept for names that remain, every value a float).
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    // The base check, then a warning in the data pass when the event does not resolve.
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;

    bool IsOneShot() const { return m_bAutoDeactivate; }
    // The parameters mirror the event's, sorted by name; kept entries keep their pickers.
    void RebuildParameters();

    qCFModDataDrivenEvent m_oEvent;
    bool m_bLoop = false;
    qCEntity3dLocatorSettings m_oLocator;
    qCTEntityCpntValuePicker<f32> m_oVolume{this, 1.0f};
    qCTVector<qCEntityCpntFModEventParamSettings*> m_vpParameters;
    bool m_bPause = false;

private:
    void ClearParameters();
};

class qCEntityCpntFModEvent : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntFModEvent, 0x1143EA3Au)

public:
    static constexpr i32 kLastUpdatePriority = 85;
    // The debug-draw flag that shows active event components.
    static constexpr u32 kDebugDrawFlagId = qDebugDrawFlagId::Sound;

    qCEntityCpntFModEvent() = default;
    // The playing instances are the source's: a copy starts without any and without the pause
    // listener; it keeps the pickers (its own copies) and the fade-out choice.
    qCEntityCpntFModEvent(const qCEntityCpntFModEvent& other)
        : qIEntityCpnt(other), m_oVolume(other.m_oVolume), m_bFadeOutOnStop(other.m_bFadeOutOnStop)
    {
        for (const std::unique_ptr<qCEntityCpntValuePickerRt>& parameter : other.m_vParameters)
            m_vParameters.push_back(std::make_unique<qCEntityCpntValuePickerRt>(*parameter));
    }
    // Playing instances stop at once, without a report reaching the component.
    ~qCEntityCpntFModEvent() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;
    // Every instance at the locator, with the entity's velocity.
    void LastUpdate(const qSTime& time) override;
    // When the flag is on and the component active, its settings ask, or the view does: a view's
    // request also shows a 3D event's distance spheres at the locator.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;

    // One more instance at the locator; nothing without an event.
    void Play();
    // release: stopped at once and released; else they fade out on their own, forgotten.
    void StopAll(bool release);
    // The event's volume times the picked volume, then every picked parameter, to each instance.
    void ApplyVolumeAndParameters();
    void _OnPaused(bool paused);
    // On: leaving the entity's binding fades the playing instances out instead of cutting them.
    void SetFadeOutOnStop(bool on) { m_bFadeOutOnStop = on; }
    bool IsFadeOutOnStop() const { return m_bFadeOutOnStop; }

    u32 GetInstanceCount() const { return m_vpInstances.GetCount(); }
    qCFModEvent3dInstance* GetInstance(u32 i) const { return m_vpInstances[i]; }
    bool IsPaused() const { return m_bPaused; }

private:
    const qCEntityCpntFModEventSettings* GetEventSettings() const
    {
        return static_cast<const qCEntityCpntFModEventSettings*>(m_pSettings);
    }
    static void OnReleased(void* object, qCFModEventInstance* holder, u32 reason);
    static void FreeHolder(void* object, qCFModEventInstance* holder, u32 reason);
    void _OnValueChanged(const qCEntityValueUnion&) { ApplyVolumeAndParameters(); }
    void Forget(qCFModEvent3dInstance* holder);
    void SetPauseListening(bool on);

    qCEntity3dLocator m_oLocator;
    qCTVector<qCFModEvent3dInstance*> m_vpInstances;
    qCEntityCpntValuePickerRt m_oVolume;
    std::vector<std::unique_ptr<qCEntityCpntValuePickerRt>> m_vParameters;
    bool m_bPaused = false;
    bool m_bPauseListening = false;
    bool m_bFadeOutOnStop = false;
    // Set while StopAll releases: the releases only leave the list.
    bool m_bStopping = false;
};
