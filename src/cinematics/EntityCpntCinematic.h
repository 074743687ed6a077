// The entity cinematic component: an entity plays a cinematic. Its settings hold the authored
// cinematic; each component plays its own copy, placed at its entity, fed with the entity's named
// events and advanced in the post-update phase (or the unscaled one) while the component is
// active. Activation starts from 0; the end of a non-looping playback deactivates the component.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "game_framework/Cinematic.h"
#include "game_framework/GameProbe.h"

class qCEntityCpntCinematicSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntCinematicSettings, 0x113D3F41u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCEntityCpntCinematicSettings() = default;
    qCEntityCpntCinematicSettings(const qCEntityCpntCinematicSettings&) = delete;
    qCEntityCpntCinematicSettings& operator=(const qCEntityCpntCinematicSettings&) = delete;

    // The base, the cinematic, then update unscaled (1.2) and loop (1.3).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // The template joins its owner's scene and level, placed at its object, and is activated so
    // that its blocs resolve for editing and checks.
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;

    qCCinematic m_oCinematic;
    bool m_bUpdateUnscaled = false;
    bool m_bLoop = false;
};

class qCEntityCpntCinematic : public qIEntityCpnt, public qIGameNamedEventReceiver
{
    Q_META_CLASS(qCEntityCpntCinematic, 0x113D3F42u)

public:
    static constexpr i32 kPostUpdatePriority = 950;
    static constexpr i32 kUnscaledPriority = 2000;

    qCEntityCpntCinematic() = default;
    // A cinematic cannot be copied: a copy starts with an empty instance, which its Init fills
    // from the settings' template, and is in no update phase or event list.
    qCEntityCpntCinematic(const qCEntityCpntCinematic& other) : qIEntityCpnt(other), qIGameNamedEventReceiver(other) {}
    qCEntityCpntCinematic& operator=(const qCEntityCpntCinematic&) = delete;

    // Copies the template and binds the copy to the entity.
    void Init(qCEntity* entity) override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void PostUpdate(const qSTime& time) override { Tick(time.m_fElapsed); }
    void UnscaledUpdate(const qSTime& time) override { Tick(time.m_fElapsed); }
    void OnActivate() override;
    void OnDeactivate() override;
    // Blocs' events go to the entity, whose listeners include this component.
    void OnNamedEvent(const qCGameNamedEvent& event) override;

    // Never past the end in one step; a playback that ended deactivates the component.
    void Tick(f32 dt);
    void StartPlayback();
    void StopPlayback() { m_oCinematic.GetPlayer().Stop(); }
    // The time alone moves; no bloc hears of it.
    void SetPlaybackTime(f32 time) { m_oCinematic.GetPlayer().m_fCurTime = time; }

    qCCinematic& GetCinematic() { return m_oCinematic; }
    const qCEntityCpntCinematicSettings* GetCinematicSettings() const;

protected:
    void PlaceAtEntity();
    void ForwardToBlocs(const qCGameNamedEvent& event) { m_oCinematic.GetPlayer().SendNamedEvent(event); }

    bool m_bInPostUpdate = false;
    bool m_bInUnscaled = false;
    bool m_bListening = false;
    qCCinematic m_oCinematic;
};
