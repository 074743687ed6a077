// The Segmora: a creature built as a vertical stack of segment entities. The manager on the base
// entity spawns the segments, keeps them stacked above it, lets the stack fall when a segment goes
// and, while the stack rests, releases the bottom segment at a fixed interval; once no segment is
// left it activates a linked component. Each segment holds the states the manager drives and
// turns to face the player when it is deactivated.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "kernel/containers/Vector.h"

class qCEntityCpntEntitySpawner;
class qCTkEntityCpntSegmoraSegment;

class qCTkEntityCpntSegmoraSegmentManagerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntSegmoraSegmentManagerSettings, 0x142A368Cu)

public:
    static constexpr u16 kVersionMajor = 1;
    // Goes with the gates in Serialize: the release interval is read from minor 1 on, the gap from
    // minor 2 on.
    static constexpr u16 kVersionMinor = 2;

    qCTkEntityCpntSegmoraSegmentManagerSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntPicker m_oSpawnerCpnt;
    // Takes a component of any class, since the constructor sets no required class for it.
    qCEntityCpntPicker m_oOnEmptyCpnt;
    qCTEntityCpntValuePicker<i32> m_oSegmentCountValuePicker{this, 3};
    qCTEntityCpntValuePicker<f32> m_oSegmentHeightValuePicker{this, 1.5f};
    qCTEntityCpntValuePicker<f32> m_oReleaseIntervalValuePicker{this, 15.0f};
    // Space below each segment, the bottom one included, so three segments with a gap of 0.2 raise
    // the top by 0.6.
    qCTEntityCpntValuePicker<f32> m_oSegmentGapValuePicker{this, 0.0f};
};

class qCTkEntityCpntSegmoraSegmentSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntSegmoraSegmentSettings, 0x142A368Fu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCTkEntityCpntSegmoraSegmentSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oReadyStateCpnt;
    qCEntityCpntPicker m_oReleasedStateCpnt;
    qCEntityCpntPicker m_oThirdStateCpnt;
    // Activated once for a segment, when it lies at the bottom of a resting stack and its ready
    // state is active.
    qCEntityCpntPicker m_oBottomStateCpnt;
};

// The list holds plain pointers to components of other entities. The signals connected in
// _AddSegment keep it valid, so segments must enter and leave through _AddSegment and
// _RemoveSegment.
class qCTkEntityCpntSegmoraSegmentManager : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntSegmoraSegmentManager, 0x142A368Du)

public:
    // The value under this id is a float, the height of the stack's top above the base entity with
    // the gaps counted in.
    static constexpr u32 kCollisionPointValueId = 0x0FF0DBECu;
    static constexpr i32 kPostUpdatePriority = 1000;
    static constexpr f32 kGravity = 9.8f;

    qCTkEntityCpntSegmoraSegmentManager() = default;
    // Hands on the base alone, so a copy starts with an empty list and no links. A copied list
    // would name segments whose signals lead to the first manager.
    qCTkEntityCpntSegmoraSegmentManager(const qCTkEntityCpntSegmoraSegmentManager& other) : qIEntityCpnt(other) {}
    ~qCTkEntityCpntSegmoraSegmentManager() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    const qCTVector<qCTkEntityCpntSegmoraSegment*>& GetSegments() const { return m_vpSegments; }
    f32 GetLevel() const { return m_fLevel; }
    f32 GetFallSpeed() const { return m_fFallSpeed; }
    f32 GetDrop() const { return m_fDrop; }
    f32 GetReleaseTimer() const { return m_fReleaseTimer; }
    bool IsStepping() const { return m_bStepping; }

    qCEntityValueListeners m_vTopHeightListeners;

    void _SpawnSegment();
    void _AddSegment(qCTkEntityCpntSegmoraSegment* segment);
    void _RemoveSegment(qCTkEntityCpntSegmoraSegment* segment);
    void _RemoveAllSegments();
    void _Layout();

private:
    // Read afresh at each call, so a changed height counts from the next step.
    f32 Height() const { return m_oHeight.GetValue().GetFloat(); }
    f32 Gap() const { return m_oGap.GetValue().GetFloat(); }
    void OnSegmentDeactivated(qIEntityCpnt* segment);
    void OnSegmentEntityLeft(qCEntity* entity);
    void OnMoved(const qCVec3& previous, qCVec3& next);
    void OnGapChanged(const qCEntityValueUnion& value);

    qCEntityCpntEntitySpawner* m_pSpawner = nullptr;
    qIEntityCpnt* m_pOnEmpty = nullptr;
    // Bottom first: index 0 is the one released next, and new segments go to the back.
    qCTVector<qCTkEntityCpntSegmoraSegment*> m_vpSegments;
    qCEntityCpntValuePickerRt m_oHeight;
    qCEntityCpntValuePickerRt m_oGap;
    qCEntityCpntValuePickerRt m_oCount;
    qCEntityCpntValuePickerRt m_oInterval;
    // Height of the stack without gaps. It is above segment count times height while the stack
    // falls, and equal to it at rest.
    f32 m_fLevel = 0.0f;
    f32 m_fFallSpeed = 0.0f;
    // The part of the level above the resting height, added to every segment's offset in _Layout.
    f32 m_fDrop = 0.0f;
    bool m_bEmptyFired = false;
    f32 m_fReleaseTimer = 0.0f;
    bool m_bStepping = false;
};

class qCTkEntityCpntSegmoraSegment : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntSegmoraSegment, 0x142A368Eu)

public:
    qCTkEntityCpntSegmoraSegment() = default;
    // A copy is not started and has null states until its own ResolveLinks runs.
    qCTkEntityCpntSegmoraSegment(const qCTkEntityCpntSegmoraSegment& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    // Turns to face the player's character.
    void OnDeactivate() override;

    void _Release();

    qIEntityCpnt* GetReadyState() const { return m_pReady; }
    qIEntityCpnt* GetReleasedState() const { return m_pReleased; }
    qIEntityCpnt* GetThirdState() const { return m_pThird; }
    qIEntityCpnt* GetBottomState() const { return m_pBottom; }
    bool m_bStarted = false;

private:
    // Not owned. The states are picked from the segment's own entity in ResolveLinks and are null
    // before that and after UnresolveLinks.
    qIEntityCpnt* m_pReady = nullptr;
    qIEntityCpnt* m_pReleased = nullptr;
    qIEntityCpnt* m_pThird = nullptr;
    qIEntityCpnt* m_pBottom = nullptr;
};
