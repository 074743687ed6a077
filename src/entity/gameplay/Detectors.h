// Simple detectors: once per step they test the positions of linked objects against a box placed
// around their entity, activate picked components when one enters, one leaves or all are inside,
// and publish how many are inside. The GO detector watches game objects; the entity detector
// watches the entities that entity spawner GOs have spawned, following spawns and despawns.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "game_objects/GoPtrList.h"
#include "kernel/containers/Vector.h"
#include "maths/Box.h"
#include "maths/Matrix.h"

class qCEntity;
class qCEntitySpawnerGo;

// What both detector settings hold and store, in this order, without version gates.
class qCEntityCpntSimpleDetectorSettingsBase : public qIEntityCpntSettings
{
public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCEntityCpntSimpleDetectorSettingsBase();
    qCEntityCpntSimpleDetectorSettingsBase(const qCEntityCpntSimpleDetectorSettingsBase&) = delete;
    qCEntityCpntSimpleDetectorSettingsBase& operator=(const qCEntityCpntSimpleDetectorSettingsBase&) = delete;

    bool Serialize(qISerializer& s) override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    void Reresolve() override { m_oTargets.ReresolveAll(); }

    qCGoPtrList m_oTargets;
    qCEntityCpntPicker m_oActivateOnOneEnterCpnt{this};
    qCEntityCpntPicker m_oActivateOnOneExitCpnt{this};
    qCEntityCpntPicker m_oActivateOnAllEnterCpnt{this};
    // In the entity's frame, before its scale.
    qCBox3 m_oBox{-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
};

class qCEntityCpntSimpleGODetectorSettings : public qCEntityCpntSimpleDetectorSettingsBase
{
    Q_META_CLASS(qCEntityCpntSimpleGODetectorSettings, 0x13CB07F5u)

public:
    qCEntityCpntSimpleGODetectorSettings();
    const qIMetaClass* GetCpntMetaClass() const override;
};

class qCEntityCpntSimpleEntityDetectorSettings : public qCEntityCpntSimpleDetectorSettingsBase
{
    Q_META_CLASS(qCEntityCpntSimpleEntityDetectorSettings, 0x1131972Cu)

public:
    qCEntityCpntSimpleEntityDetectorSettings();
    const qIMetaClass* GetCpntMetaClass() const override;
};

// The box, the flags, the picked components and the step shared by both detectors.
class qCEntityCpntSimpleDetectorBase : public qIEntityCpnt
{
public:
    static constexpr u32 kCountValueId = 0x11318A09u;
    static constexpr i32 kStepPriority = 1000;

    qCEntityCpntSimpleDetectorBase() = default;
    // A copy is inactive: it keeps no targets.
    qCEntityCpntSimpleDetectorBase(const qCEntityCpntSimpleDetectorBase& other);

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void StepUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // While active: the box where the entity is now, green when all are inside, dark green when
    // some are, red otherwise.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;

    bool IsAllInside() const { return m_bAllInside; }
    bool IsAnyInside() const { return m_bAnyInside; }

protected:
    const qCEntityCpntSimpleDetectorSettingsBase* GetDetectorSettings() const
    {
        return static_cast<const qCEntityCpntSimpleDetectorSettingsBase*>(m_pSettings);
    }
    // The box in the entity's current frame, kept until placed again.
    void PlaceBox();
    // The scaled box and the frame of the entity as it is now; false without settings or entity.
    bool ComputeBox(qCMatrix4& frame, qCBox3& box) const;
    // Slot count and the position of a slot's object; false for an empty slot.
    virtual u32 GetSlotCount() const = 0;
    virtual bool GetSlotPosition(u32 slot, qCVec3& out) const = 0;
    void JoinStep();
    void LeaveStep();

    qCMatrix4 m_oWorldFrame;
    qCBox3 m_oLocalBox;
    qIEntityCpnt* m_pOnOneEnterCpnt = nullptr;
    qIEntityCpnt* m_pOnOneExitCpnt = nullptr;
    qIEntityCpnt* m_pOnAllEnterCpnt = nullptr;
    qCTVector<u8> m_vbInside;
    qCEntityValueListeners m_vCountListeners;
    bool m_bAllInside = false;
    bool m_bAnyInside = false;
};

class qCEntityCpntSimpleGODetector : public qCEntityCpntSimpleDetectorBase
{
    Q_META_CLASS(qCEntityCpntSimpleGODetector, 0x13CB07F4u)

public:
    qCEntityCpntSimpleGODetector() = default;
    qCEntityCpntSimpleGODetector(const qCEntityCpntSimpleGODetector& other) : qCEntityCpntSimpleDetectorBase(other) {}

    // Places the box and clears the flags.
    void BindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;

protected:
    u32 GetSlotCount() const override { return m_vpTargets.GetCount(); }
    bool GetSlotPosition(u32 slot, qCVec3& out) const override;

private:
    qCTVector<qIGameObject*> m_vpTargets;
};

class qCEntityCpntSimpleEntityDetector : public qCEntityCpntSimpleDetectorBase
{
    Q_META_CLASS(qCEntityCpntSimpleEntityDetector, 0x1131972Bu)

public:
    qCEntityCpntSimpleEntityDetector() = default;
    qCEntityCpntSimpleEntityDetector(const qCEntityCpntSimpleEntityDetector& other)
        : qCEntityCpntSimpleDetectorBase(other)
    {
    }
    ~qCEntityCpntSimpleEntityDetector() override;

    // Also places the box.
    void ResolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;

    // A watched spawner GO spawned: its entity is tracked from the next step.
    void _OnSpawnerSpawned(qCEntitySpawnerGo* spawner);
    // A tracked entity left: it vanishes without counting as an exit.
    void _OnEntityDespawned(qCEntity* entity);

protected:
    u32 GetSlotCount() const override { return m_vpSpawnerGos.GetCount(); }
    bool GetSlotPosition(u32 slot, qCVec3& out) const override;

private:
    void Disconnect();

    qCTVector<qCEntitySpawnerGo*> m_vpSpawnerGos;
    qCTVector<qCEntity*> m_vpEntities;
};
