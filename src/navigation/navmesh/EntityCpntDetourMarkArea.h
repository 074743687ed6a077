// An entity's area mark: an oriented box on the entity that writes its flags into the polygons
// under it when the component is activated; afterwards a picked bool switches between the plain
// and the inverted flags, and the component publishes the current inversion. Without a Detour
// context it keeps working without a world.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntityValue.h"
#include "game_framework/navigation/DetourFlags.h"
#include "maths/Box.h"
#include "maths/Matrix.h"
#include "navigation/navmesh/DetourAreaMark.h"

class qCDetourSceneContext;

class qCEntityCpntDetourMarkAreaSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntDetourMarkAreaSettings, 0x11EDDC43u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;

    qCEntityCpntDetourMarkAreaSettings();

    // The settings part, the box, the grow flag, mask, value, the input picker, the input mask
    // (minor 4 on; older data take the mask); minor 0 and 1 held dropped fields.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    bool GetDefaultActive() const override { return true; }

    qCBox3 m_oBox{-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    bool m_bGrowByAgentRadius = true;
    qCDetourFlagSet m_oMask{0x00};
    qCDetourFlagSet m_oValue{0x00};
    qCTEntityCpntValuePicker<bool> m_oInput{this, false};
    qCDetourFlagSet m_oInputMask{0x00};
    bool m_bSeeThrough = false;
    f32 m_fSeeThroughAlpha = 0.3f;
};

class qCEntityCpntDetourMarkArea : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntDetourMarkArea, 0x11EDE1C9u)

public:
    static constexpr u32 kInvertedValueId = 0x122FB09Bu;
    static constexpr i32 kPostUpdatePriority = 94;
    // A mask argument standing for the mark's own mask.
    static constexpr u8 kMarkMask = 0xFF;

    qCEntityCpntDetourMarkArea();
    // The mark's geometry and flags (name and links not), the inversion, listeners, transform,
    // context and input.
    qCEntityCpntDetourMarkArea(const qCEntityCpntDetourMarkArea& other);
    // Still in a world (destroyed while bound): leaves it.
    ~qCEntityCpntDetourMarkArea() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Placed, into the world's marks and rebuild listeners, following the entity, named.
    void BindPersistentData() override;
    // Out of the world; the polygons keep their flags.
    void UnbindPersistentData() override;
    // The input's bool: the flags applied again only when it changes.
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    // The plain flags with the full mask; the inversion (false) published.
    void OnActivate() override;
    void OnDeactivate() override;

    void Place();
    void ApplyFlags(u8 value, u8 mask);
    void SetInverted(bool inverted, bool force);
    void QueueRebuild();
    void Reapply();
    void ApplyInvertedMasked(u8 mask);
    void ApplyMasked(u8 mask);
    bool IsInverted() const { return m_bInverted; }
    qCDetourSceneContext* GetSceneContext() const { return m_pSceneContext; }

    qSDetourAreaMark m_oMark;
    qCMatrix4 m_m4Transform;
    qCEntityValueListeners m_vInvertedListeners;
    qCEntityCpntValuePickerRt m_oInput;

private:
    bool m_bInverted = false;
    qCDetourSceneContext* m_pSceneContext = nullptr;
    bool m_bFollowing = false;

    const qCEntityCpntDetourMarkAreaSettings* GetMarkSettings() const
    {
        return static_cast<const qCEntityCpntDetourMarkAreaSettings*>(m_pSettings);
    }
    void LeaveWorld();
    void SetEntityListeners(bool add);
    void _OnEntityMoved(const qCVec3&);
    void _OnEntityRotated(const qCQuaternion&);
    static void _OnNavMeshRebuilt(void* self, bool finished);
};
