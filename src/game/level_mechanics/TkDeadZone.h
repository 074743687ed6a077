// The dead zone: whatever its collision volume detector reports is struck with a hit of the zone's
// basic damage; a playable character is also sent into the fall recovery (or an instant one) and
// raises the world state's "DeadZone" flag. A water zone lets characters float down to a sink
// depth below its surface, telling them where they entered, float and leave, before striking them.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "maths/Box.h"

#include <vector>

class qCEntityCpntCollisionVolumeDetector;
class qCEntityCpntFx;
struct qSCollisionVolumeContactGroup;

class qCTkEntityCpntDeadZoneSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntDeadZoneSettings, 0x124751D1u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCTkEntityCpntDeadZoneSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 1000; }
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    // Stored and kept, read by nothing.
    bool m_bReserved = false;
    bool m_bInstantRecovery = true;
    bool m_bWater = false;
    qCEntityCpntPicker m_oSplashEffect{this};
    qCEntityCpntValuePicker m_oSinkDepth;
};

class qCTkEntityCpntDeadZone : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntDeadZone, 0x124751D2u)

public:
    static constexpr u32 kSplashPositionValueId = 0x124751DCu;
    static constexpr i32 kPostUpdatePriority = 950;
    // A struck entity that is no character takes this much whatever the zone's damage says.
    static constexpr f32 kNonCharacterDamage = 1000.0f;

    qCTkEntityCpntDeadZone() = default;
    qCTkEntityCpntDeadZone(const qCTkEntityCpntDeadZone& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // Water zones with a sink depth: the depth's level under the surface, as wide as the entity's
    // scale.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // A contact of another entity: floating in the water above the sink depth, else struck.
    void OnContact(qCEntity* other);
    void Strike(qCEntity& other);
    f32 GetSurfaceHeight() const { return m_fSurfaceHeight; }
    const std::vector<qCEntity*>& GetFloating() const { return m_vpPrevious; }

    void _OnContactGroup(const qSCollisionVolumeContactGroup& group);
    void _OnMoved(const qCVec3& position);
    // A floating entity left its scene: it is forgotten.
    void _OnFloaterLeft(qCEntity* entity);

private:
    const qCTkEntityCpntDeadZoneSettings* GetZoneSettings() const
    {
        return static_cast<const qCTkEntityCpntDeadZoneSettings*>(m_pSettings);
    }
    f32 GetSinkDepth() const;
    // The entity's Y plus half the box's height (scaled), or the Y alone without a valid box.
    f32 SurfaceAt(f32 y) const;
    void Splash(const qCVec3& position);
    void ListenToEntity(bool on);
    // Floating entities are followed out of their scene while either list holds them.
    void Track(qCEntity* entity);
    void Untrack(qCEntity* entity);
    void UntrackAll();

    f32 m_fSurfaceHeight = 0.0f;
    qCBox3 m_oBox;
    bool m_bBoxValid = false;
    qCEntityValueListeners m_oSplashListeners;
    qCEntityCpntFx* m_pSplashEffect = nullptr;
    qCEntityCpntValuePickerRt m_oSinkDepth;
    qCEntityCpntCollisionVolumeDetector* m_pDetector = nullptr;
    std::vector<qCEntity*> m_vpCurrent;
    std::vector<qCEntity*> m_vpPrevious;
    bool m_bPostUpdateRegistered = false;
    bool m_bListening = false;
};
