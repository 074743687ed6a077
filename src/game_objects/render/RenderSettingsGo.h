// Level-placed render settings: qCRenderSettingsGo owns a list of settings objects and applies them
// to the main view's settings stack at a fixed priority (for some performance profiles only);
// qCRenderSettingsZoneGo blends the settings of render settings objects in by how close the render
// camera is to its box.
#pragma once

#include "app/PerformanceProfileValue.h"
#include "game_objects/GoPtrList.h"
#include "game_objects/PosRotGo.h"
#include "maths/Matrix.h"
#include "render/pipeline/RenderPipelineSettings.h"

class qCRenderPipeline;

class qCRenderSettingsGo : public qIImmaterialGo, public qIRenderPipelineSettingsOwner
{
    Q_META_CLASS(qCRenderSettingsGo, 0x0F4DA6D3u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCRenderSettingsGo();
    qCRenderSettingsGo(const qCRenderSettingsGo&) = delete;
    qCRenderSettingsGo& operator=(const qCRenderSettingsGo&) = delete;
    // The settings objects go with it.
    ~qCRenderSettingsGo() override;

    // The game-object record, auto apply, the settings list, the profile selector, the priority.
    // Files of 1.0 carry a dropped bool after auto apply; the selector is read from 1.2, the
    // priority from 1.3.
    bool Serialize(qISerializer& s) override;

    void OnEnterScene() override;
    void OnExitScene() override;
    // Applied follows auto apply.
    void OnGameStart() override;
    // The game object's check, then each settings object's warnings under this object's name.
    void Check(u32 pass, qCCheckReport& report) override;

    const qCTVector<qIRenderPipelineSettings*>& GetSettings(qCRenderPipelineSettingsStack&, bool) override
    {
        return m_vpSettings;
    }
    i32 GetPriority() const override { return m_iPriority; }

    void Sc_EnableAutoApply();
    void Sc_DisableAutoApply();
    void SetApplied(bool on);
    bool IsApplied() const { return m_bApplied; }
    // Follows the persisted auto-apply flag, not the applied state.
    void OnPerformanceProfileChanged(u32 profile);

    // Owned: the object takes settings and deletes it with itself.
    void AddSettings(qIRenderPipelineSettings* settings);
    const qCTVector<qIRenderPipelineSettings*>& GetSettingsList() const { return m_vpSettings; }
    qCRenderPipelineSettingsUser& GetUser() { return m_oUser; }

    static void _RegisterMembers(qIMetaClass* meta);

    bool m_bAutoApply = false;
    i32 m_iPriority = 0;
    qCPerformanceProfileSelector m_oProfileSelector;

private:
    static void ProfileChanged(void* context, u32 profile);
    // Registers the user in the main view's stack when on and profile is in the mask, else
    // removes it when it is registered there.
    void UpdateRegistration(bool on, u32 profile);
    void DeleteSettings();

    qCTVector<qIRenderPipelineSettings*> m_vpSettings; // owned
    qCRenderPipelineSettingsUser m_oUser;
    bool m_bApplied = false;
    bool m_bListening = false;
};

class qCRenderSettingsZoneGo : public qCDynPosRotGo
{
    Q_META_CLASS(qCRenderSettingsZoneGo, 0x113A8D9Du)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCRenderSettingsZoneGo();
    qCRenderSettingsZoneGo(const qCRenderSettingsZoneGo&) = delete;
    qCRenderSettingsZoneGo& operator=(const qCRenderSettingsZoneGo&) = delete;
    ~qCRenderSettingsZoneGo() override;

    // The placed-object record, size x, y, z, fade distance, then the render settings list.
    bool Serialize(qISerializer& s) override;

    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;
    void OnGameStart() override;
    void OnGameStop() override;
    // The render camera's eye gives the weight of every user.
    void GameUpdate(const qSTime& time) override;

    // 1 in the box, fading to 0 at the fade distance outside it (inside it when negative).
    f32 GetWeight(const qCVec3& point) const;
    // The same for the eye of the game's render camera; 0 without a scene or game.
    f32 GetRenderCameraWeight() const;

    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;
    // Multiplies the size, keeping each component at least 0.5.
    void ScaleBy(const qCVec3& factors);
    void SetSize(const qCVec3& size);
    const qCVec3& GetSize() const { return m_v3Size; }
    void GetDebugBox(qCOBox3& out) const override;
    void GetDebugName(qCTString<qChar>& out) const override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    // The users, one per entry of the list; resized only while none is registered.
    void ResizeUsers(u32 count);
    qCTVector<qCRenderPipelineSettingsUser>& GetUsers() { return m_vUsers; }
    bool IsInside() const { return m_bInside; }
    qCTGoPtrList<qCRenderSettingsGo>& GetRenderSettings() { return m_oRenderSettings; }

    static void _RegisterMembers(qIMetaClass* meta);

    f32 m_fFadeDistance = 2.0f;

private:
    void RebuildBox();
    // Entry i's user takes entry i's render settings object as its owner (none when unresolved).
    void AssignOwners();
    void ReleaseUsers();

    qCVec3 m_v3Size{10.0f, 3.0f, 10.0f};
    qCTGoPtrList<qCRenderSettingsGo> m_oRenderSettings;
    qCMatrix4 m_mZone = qCMatrix4::Identity;
    qCQuaternion m_qZoneRotation;
    qCVec3 m_v3ZonePosition{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3BoxMin{-5.0f, -1.5f, -5.0f};
    qCVec3 m_v3BoxMax{5.0f, 1.5f, 5.0f};
    bool m_bInside = false;
    qCTVector<qCRenderPipelineSettingsUser> m_vUsers;
};

// The zone rule on its own: point in the box's local space, box from min to max, fade distance d.
f32 qComputeZoneWeight(const qCVec3& point, const qCVec3& min, const qCVec3& max, f32 fadeDistance);
