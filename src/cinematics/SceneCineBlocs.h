// Blocs that change the look or the running of the scene for their span and undo it when they
// stop: render-settings objects blended in with fades, every visible light switched off, the
// physics world's stepping suspended. Lights show and hide through their active state.
#pragma once

#include "game_framework/CineBloc.h"
#include "game_objects/GoPtrList.h"
#include "game_objects/render/RenderSettingsGo.h"
#include "render/pipeline/RenderPipelineSettings.h"

class qCBaseLightGo;
class qIPhysicWorld;

class qCCineBlocRenderSettings : public qIDurationCineBloc
{
    Q_META_CLASS(qCCineBlocRenderSettings, 0x11A0344Du)

public:
    qCCineBlocRenderSettings();
    // The duration, the fades and the list; no users (a copy never shares the stack entries of
    // a playing bloc).
    qCCineBlocRenderSettings(const qCCineBlocRenderSettings& other);
    qCCineBlocRenderSettings& operator=(const qCCineBlocRenderSettings&) = delete;
    ~qCCineBlocRenderSettings() override;

    // The bloc, the duration, both fades, the list.
    bool Serialize(qISerializer& s) override;
    // The fade trapezoid.
    void GetDisplayCurve(qCTVector<qCVec2>& points) const override;
    // A skip never blends render settings in.
    bool IsIgnoredOnSkip() const override { return true; }
    void Activate() override;
    void OnSceneChanged() override;
    void Deactivate() override;
    // One user per listed object, weight 0; they join the main view's settings stack at the first
    // update.
    void OnStart(const qSTime& time) override;
    void OnUpdate(const qSTime& time) override;
    void OnStop(const qSTime& time) override;

    // 1, faded in over the first fade and out over the last (the fade-out wins where they meet).
    f32 GetWeightAt(f32 t) const;
    const qCTVector<qCRenderPipelineSettingsUser>& GetUsers() const { return m_vUsers; }

    f32 m_fFadeInDuration = 0.0f;
    f32 m_fFadeOutDuration = 0.0f;
    qCTGoPtrList<qCRenderSettingsGo> m_oRenderSettingsGos;

private:
    void WithdrawUsers();

    qCTVector<qCRenderPipelineSettingsUser> m_vUsers;
};

class qCLightOverrideCineBloc : public qIDurationCineBloc
{
    Q_META_CLASS(qCLightOverrideCineBloc, 0x079569B0u)

public:
    qCLightOverrideCineBloc() : qIDurationCineBloc(1.0f) {}
    qCLightOverrideCineBloc(const qCLightOverrideCineBloc&) = default;

    // Every visible light of the scene, in the scene's order, is hidden and remembered.
    void OnStart(const qSTime& time) override;
    // The remembered lights show again; others are left as they are.
    void OnStop(const qSTime& time) override;

    const qCTVector<qCBaseLightGo*>& GetDisabledLights() const { return m_vpDisabledLights; }

private:
    qCTVector<qCBaseLightGo*> m_vpDisabledLights; // not owned
};

class qCPreventPhysicWorldUpdateCineBloc : public qIDurationCineBloc
{
    Q_META_CLASS(qCPreventPhysicWorldUpdateCineBloc, 0x117EF218u)

public:
    qCPreventPhysicWorldUpdateCineBloc() : qIDurationCineBloc(1.0f) {}
    qCPreventPhysicWorldUpdateCineBloc(const qCPreventPhysicWorldUpdateCineBloc&) = default;

    // The scene's physics world stops stepping; nothing without a physics context.
    void OnStart(const qSTime& time) override;
    // It steps again, even when it was stopped before the bloc.
    void OnStop(const qSTime& time) override;

    qIPhysicWorld* GetPhysicWorld() const { return m_pPhysicWorld; }

private:
    qIPhysicWorld* m_pPhysicWorld = nullptr; // not owned
};
