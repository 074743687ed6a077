// The climbing plant: its controller grows the plant along a curve by an entity value's speed
// (retracting slower or faster by the difficulty's "Retract Speed Modifier"), moves its entity (the
// tip) along the curve, spawns a segment entity per grown stretch and scales it as it grows, and
// latches once fully grown (a target activated, the grown state saved). Near the grown line it
// hands the player's controller the plant's direction. Links are entities (leaves, planks) that
// belong to a plant: they register with the plant's controller and grow in past their length.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntPersistentData.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntitySpawnerGo.h"
#include "maths/Vector.h"
#include "meta/GoPtr.h"
#include "world/Curve3dGo.h"

#include <vector>

class qCEntityCpntEntitySpawner;
class qCLine3d;
class qCTkEntityCpntDifficultyBasedValue;
class qCTkEntityCpntIvyLink;

class qCTkEntityCpntIvyControllerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntIvyControllerSettings, 0x15060FB1u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 7;

    qCTkEntityCpntIvyControllerSettings();
    // Older data kept the segment length as a plain number (it becomes the picker's default), and
    // data before the persistence flag existed keeps a record.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    qCEntityCpntPersistentData* CreatePersistentData() const override;
    void FillPersistentData(qCEntityCpntPersistentData& data) const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    void Reresolve() override;

    qCTGoPtr<qCCurve3dGo> m_oCurve{this, 3};
    // Stored and kept, read by nothing.
    f32 m_fReserved = 0.5f;
    qCEntityCpntValuePicker m_oGrowthSpeed;
    qCEntityCpntPicker m_oSegmentSpawner{this};
    bool m_bLatchWhenGrown = true;
    qCEntityCpntPicker m_oGrownTarget{this};
    qCEntityCpntValuePicker m_oSegmentLength;
    bool m_bGuidePlayer = false;
    f32 m_fGuideDistanceSquared = 1.0f;
};

class qCTkEntityCpntIvyControllerPersistentData : public qCEntityCpntPersistentData
{
    Q_META_CLASS(qCTkEntityCpntIvyControllerPersistentData, 0x15060FB3u)

public:
    bool Serialize(qISerializer& s) override;
    void CopyFrom(const qCEntityCpntPersistentData& other) override;

    bool m_bGrown = false;
};

class qCTkEntityCpntIvyController : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntIvyController, 0x15060FB2u)

public:
    static constexpr u32 kTipPositionValueId = 0x114FCA40u;
    static constexpr u32 kSegmentPositionValueId = 0x114FCA41u;
    static constexpr u32 kSegmentDirectionValueId = 0x114FCA42u;
    static constexpr u32 kTipDirectionValueId = 0x114FCA43u;
    static constexpr u32 kRetractedValueId = 0x15060FBAu;
    static constexpr u32 kGrownValueId = 0x15060FBBu;
    static constexpr i32 kPostUpdatePriority = 1000;

    struct qSSegment
    {
        f32 m_fStartLength = 0.0f;
        f32 m_fEndLength = 0.0f;
        qCVec3 m_v3StartPoint{0.0f, 0.0f, 0.0f};
        qCVec3 m_v3EndPoint{0.0f, 0.0f, 0.0f};
        qCVec3 m_v3StartDirection{0.0f, 0.0f, 0.0f};
        qCVec3 m_v3EndDirection{0.0f, 0.0f, 0.0f};
        f32 m_fRatio = 0.0f;
        qCEntity* m_pEntity = nullptr;
    };

    qCTkEntityCpntIvyController() = default;
    qCTkEntityCpntIvyController(const qCTkEntityCpntIvyController& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void UnbindPersistentData() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Grows or shrinks the plant to length (kept within 0 and the total by the callers): segments
    // filled or emptied up to the one the length ends in, the tip placed and turned there, the
    // links updated, the latch taken at full length, the retracted and grown values published.
    void SetLength(f32 length);
    void AddLink(qCTkEntityCpntIvyLink* link);
    void RemoveLink(qCTkEntityCpntIvyLink* link);

    f32 GetLength() const { return m_fLength; }
    f32 GetTotalLength() const { return m_fTotal; }
    f32 GetSegmentLength() const;
    const std::vector<qSSegment>& GetSegments() const { return m_vSegments; }
    u32 GetGrownSegments() const { return m_uGrown; }
    bool IsLatched() const { return m_bLatched; }
    f32 GetRetractFactor() const { return m_fRetractFactor; }
    const std::vector<qCTkEntityCpntIvyLink*>& GetLinks() const { return m_vpLinks; }
    qCCurve3dGo* GetCurve() const { return m_pCurve; }

    void _OnRetractModifierChanged(const qCEntityValueUnionArg& value);
    void _OnSegmentDespawned(qCEntity* entity);

private:
    const qCTkEntityCpntIvyControllerSettings* GetIvySettings() const
    {
        return static_cast<const qCTkEntityCpntIvyControllerSettings*>(m_pSettings);
    }
    f32 GetGrowthSpeed() const;
    void BuildSegments();
    void RefreshSegment(u32 index);
    void SpawnSegment(qSSegment& segment);
    void DespawnSegment(qSSegment& segment);
    void UpdateLinks();
    void GuidePlayer();
    qCTkEntityCpntIvyControllerPersistentData* GetIvyData() const;
    void Publish(qCEntityValueListeners& listeners, const qCEntityValueUnion& value);

    qCEntityCpntEntitySpawner* m_pSegmentSpawner = nullptr;
    qCCurve3dGo* m_pCurve = nullptr;
    const qCLine3d* m_pLine = nullptr;
    f32 m_fTotal = 0.0f;
    f32 m_fLength = 0.0f;
    f32 m_fSegmentLength = 1.0f;
    std::vector<qSSegment> m_vSegments;
    u32 m_uGrown = 0;
    std::vector<qCTkEntityCpntIvyLink*> m_vpLinks;
    qCEntityValueListeners m_oTipPositionListeners;
    qCEntityValueListeners m_oSegmentPositionListeners;
    qCEntityValueListeners m_oSegmentDirectionListeners;
    qCEntityValueListeners m_oTipDirectionListeners;
    qCEntityValueListeners m_oRetractedListeners;
    qCEntityValueListeners m_oGrownListeners;
    qCEntityCpntValuePickerRt m_oGrowthSpeed;
    qCEntityCpntValuePickerRt m_oSegmentLength;
    qIEntityCpnt* m_pGrownTarget = nullptr;
    qCTkEntityCpntDifficultyBasedValue* m_pRetractModifier = nullptr;
    f32 m_fRetractFactor = 1.0f;
    bool m_bLatched = false;
    bool m_bPostUpdateRegistered = false;
    bool m_bBadLengthLogged = false;
};

class qCTkEntityCpntIvyLinkSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntIvyLinkSettings, 0x15060FB4u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    void Reresolve() override;

    qCTGoPtr<qCEntitySpawnerGo> m_oPlantSpawner{this, 3};
    f32 m_fAppearLength = 0.0f;
};

class qCTkEntityCpntIvyLink : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntIvyLink, 0x15060FB5u)

public:
    qCTkEntityCpntIvyLink() = default;
    qCTkEntityCpntIvyLink(const qCTkEntityCpntIvyLink& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;

    f32 GetAppearLength() const;
    qCTkEntityCpntIvyController* GetController() const { return m_pController; }
    void SetController(qCTkEntityCpntIvyController* controller) { m_pController = controller; }
    qCEntitySpawnerGo* GetOwnSpawner() const { return m_pOwnSpawner; }
    // Set by the plant from queueing the entity's despawn until it grows back over the link.
    bool IsDespawnQueued() const { return m_bDespawnQueued; }
    void SetDespawnQueued(bool queued) { m_bDespawnQueued = queued; }

    void _OnPlantSpawned(qCEntitySpawnerGo* spawner);

private:
    const qCTkEntityCpntIvyLinkSettings* GetLinkSettings() const
    {
        return static_cast<const qCTkEntityCpntIvyLinkSettings*>(m_pSettings);
    }

    qCTkEntityCpntIvyController* m_pController = nullptr;
    qCEntitySpawnerGo* m_pOwnSpawner = nullptr;
    qCEntitySpawnerGo* m_pPlantSpawner = nullptr;
    bool m_bDespawnQueued = false;
};
