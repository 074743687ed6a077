// The runtime base of entity components: made by its settings, owned by one entity, linked to other
// components by the settings' pickers, switched on and off by reference-counted requests that the
// entity's network-side flag can refuse, publishing its activity as two boolean values, keeping its
// activation in a persistent-data entry and joining the entity phases while active.
#pragma once

#include "app/Scheduler.h"
#include "entity/EntitySceneHost.h"
#include "entity/EntityValue.h"
#include "kernel/color/Color.h"
#include "kernel/containers/Delegate.h"
#include "meta/ClassRegistration.h"
#include "platform/Types.h"

class qCEntity;
class qCEntityCpntPersistentData;
class qIEntityCpntSettings;
class qCImRenderer;

// What the view drawing an entity's components asks of them.
struct qSEntityDebugDrawParams
{
    // The view's two requests to draw the component whatever the debug-draw flags say.
    bool m_abViewFlags[2] = {false, false};
    // The view shows no editor icons.
    bool m_bHideIcons = false;
    // The colour the view draws the component's shapes in.
    qCColor m_cColor{0.5f, 0.5f, 1.0f, 1.0f};

    bool IsRequested() const { return m_abViewFlags[0] || m_abViewFlags[1]; }
};

// The state stream of an entity state save: one direction, told by IsWriting.
class qIEntityStateStream
{
public:
    virtual ~qIEntityStateStream() = default;
    virtual bool IsWriting() const = 0;
    virtual bool SerializeBool(bool& value) = 0;
    virtual bool SerializeFloat(f32& value) = 0;
};

// A component's activation as a state save keeps it; a scene time of -1 means none.
struct qSEntityCpntActivationRecord
{
    static constexpr f32 kNoTime = -1.0f;
    bool m_bActive = false;
    f32 m_fSceneTime = kNoTime;
};

class qIEntityCpnt
{
    Q_META_CLASS(qIEntityCpnt, 0x0C60832Cu)

public:
    // The published values: true while active, true while not active.
    static constexpr u32 kActiveValueId = 0x0FD2832Au;
    static constexpr u32 kInactiveValueId = 0x0FD2833Cu;
    // What the phase steps warm ahead of a component's turn: its first line (the vtable pointer and
    // the hot fields below), the first lines of its own class's part (each class puts what its step
    // reads first) and its entity's hot head (qCEntity's transform, flags and node).
    static constexpr u32 kPrefetchHeadBytes = 64;
    static constexpr u32 kPrefetchOwnBytes = 192;
    static constexpr u32 kPrefetchEntityBytes = 384;
    // The step type id every component phase step is keyed by.
    static constexpr u32 kPhaseStepTypeId = 0x0C60832Cu;

    using Signal = qCDelegateList<void(qIEntityCpnt*)>;

    qIEntityCpnt() = default;
    explicit qIEntityCpnt(qIEntityCpntSettings* settings) : m_pSettings(settings) {}
    // Copies every field; the signals and listener vectors are copied, not shared.
    qIEntityCpnt(const qIEntityCpnt&) = default;
    qIEntityCpnt& operator=(const qIEntityCpnt&) = delete;
    // Leaves no phase: a component is deactivated before it goes.
    virtual ~qIEntityCpnt() = default;

    virtual void SetSettings(qIEntityCpntSettings* settings) { m_pSettings = settings; }
    // Stores the entity and publishes inactive (false, then true).
    virtual void Init(qCEntity* entity);
    virtual void Uninit();
    // The three links of the settings' pickers, resolved on the owning entity.
    virtual void ResolveLinks();
    virtual void UnresolveLinks();
    // Binds the entity's persistent entry named like the settings (or the entry named 0).
    virtual void BindPersistentData();
    virtual void UnbindPersistentData();
    virtual void PreUpdate(const qSTime& time) { (void)time; }
    virtual void StepUpdate(const qSTime& time) { (void)time; }
    virtual void PostUpdate(const qSTime& time) { (void)time; }
    virtual void LastUpdate(const qSTime& time) { (void)time; }
    virtual void UnscaledUpdate(const qSTime& time) { (void)time; }
    virtual void PublishActiveState();
    // The listener vector of a published value id; null for an id this component does not publish.
    virtual qCEntityValueListeners* GetValueListeners(u32 valueId);
    virtual void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
    {
        (void)renderer;
        (void)params;
    }
    virtual void SnapshotState(qIEntityStateStream& stream);
    virtual void SerializeState(qIEntityStateStream& stream) { (void)stream; }
    virtual void ApplyState(qIEntityStateStream& stream) { (void)stream; }
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}

    // Requests: an activation is dropped while the entity deactivates all its components or when
    // the settings forbid activation for the entity's network-side flag; requests that come during a
    // transition are replayed after it.
    void Activate();
    void Deactivate();
    // The transitions themselves, without the request rules.
    void _Activate();
    void _Deactivate();

    // Delegate and listener targets: requests on the given component when not null.
    static void ActivateCpnt(void* sender, qIEntityCpnt* cpnt);
    static void DeactivateCpnt(void* sender, qIEntityCpnt* cpnt);
    static void SetActivated(void* data, qIEntityCpnt* cpnt, bool active);
    // A bool value listener (object: the component): true requests activation, false deactivation.
    static void OnActivatedValue(qIEntityCpnt* cpnt, const qCEntityValueUnionArg& value);

    // Joining and leaving the entity phases of the entity's scene.
    void RegisterPreUpdate(i32 priority);
    void RegisterStepUpdate(i32 priority);
    void RegisterPostUpdate(i32 priority);
    void RegisterLastUpdate(i32 priority);
    void RegisterUnscaledUpdate(i32 priority);
    void UnregisterPreUpdate(i32 priority);
    void UnregisterStepUpdate(i32 priority);
    void UnregisterPostUpdate(i32 priority);
    void UnregisterLastUpdate(i32 priority);
    void UnregisterUnscaledUpdate(i32 priority);
    bool IsPhaseRegistered(EEntityPhase phase) const { return m_abPhaseRegistered[phase]; }

    // What the phase steps call a few components ahead of this one's turn: stage 0 warms the
    // component's head and the start of its own class's part, stage 1 (by then the head is in) its
    // entity's hot head. Blocks are 16-byte aligned, so each range also warms its last byte's line.
    void PrefetchForStep(u32 stage) const
    {
        if (stage == 0)
        {
            const char* self = reinterpret_cast<const char*>(this);
            PrefetchRange(self, kPrefetchHeadBytes);
            PrefetchRange(self + sizeof(qIEntityCpnt), kPrefetchOwnBytes);
            return;
        }
        if (const char* entity = reinterpret_cast<const char*>(m_pEntity))
            PrefetchRange(entity, kPrefetchEntityBytes);
    }
    static void PrefetchRange(const char* first, u32 bytes)
    {
        for (u32 offset = 0; offset < bytes; offset += 64)
            __builtin_prefetch(first + offset);
        __builtin_prefetch(first + bytes - 1);
    }

    // What the phase steps call: the scaled phases see the elapsed time times the entity's factor.
    void _PreUpdate(const qSTime& time);
    void _StepUpdate(const qSTime& time);
    void _PostUpdate(const qSTime& time);
    void _LastUpdate(const qSTime& time);
    void _UnscaledUpdate(const qSTime& time);

    // The entity's state save: the stored record takes the component's flag before writing; the
    // restored activation is applied when it differs.
    void SerializeActivationRecord(qIEntityStateStream& stream);
    void ApplyRestoredActivation();

    qCEntity* GetEntity() const { return m_pEntity; }
    qIEntityCpntSettings* GetSettings() const { return m_pSettings; }
    qCEntityCpntPersistentData* GetPersistentData() const { return m_pPersistentData; }
    qIEntityCpnt* GetLinkOnActivation() const { return m_pLinkOnActivation; }
    qIEntityCpnt* GetLinkOnDeactivation() const { return m_pLinkOnDeactivation; }
    qIEntityCpnt* GetChildLink() const { return m_pChildLink; }
    bool IsActive() const { return m_bActive; }
    bool IsActivating() const { return m_bActivating; }
    bool IsDeactivating() const { return m_bDeactivating; }
    bool IsInitialised() const { return m_bInitialised; }
    bool AreLinksResolved() const { return m_bLinksResolved; }
    bool IsPersistentDataBound() const { return m_bPersistentDataBound; }
    u32 GetPendingActivations() const { return m_uPendingActivations; }
    u32 GetPendingDeactivations() const { return m_uPendingDeactivations; }
    const qSTime& GetLastPhaseTime() const { return m_oLastPhaseTime; }
    const qSEntityCpntActivationRecord& GetStoredRecord() const { return m_oStoredRecord; }
    const qSEntityCpntActivationRecord& GetRestoredRecord() const { return m_oRestoredRecord; }

protected:
    // What every phase step and request reads shares the first line with the vtable pointer: the
    // entity, the settings, the phase time, the counts and the flags; links, records, signals and
    // listeners come after.
    qCEntity* m_pEntity = nullptr;
    qIEntityCpntSettings* m_pSettings = nullptr;
    qSTime m_oLastPhaseTime;
    u32 m_uPendingActivations = 0;
    u32 m_uPendingDeactivations = 0;
    bool m_bActivating = false;
    bool m_bDeactivating = false;
    bool m_bActive = false;
    bool m_bLinksResolved = false;
    bool m_bInitialised = false;
    bool m_bPersistentDataBound = false;
    bool m_abPhaseRegistered[EntityPhase_Count] = {};
    qCEntityCpntPersistentData* m_pPersistentData = nullptr;
    qIEntityCpnt* m_pLinkOnActivation = nullptr;
    qIEntityCpnt* m_pLinkOnDeactivation = nullptr;
    qIEntityCpnt* m_pChildLink = nullptr;
    qSEntityCpntActivationRecord m_oRestoredRecord;
    qSEntityCpntActivationRecord m_oStoredRecord;

public:
    Signal m_oActivationBeginSignal;
    Signal m_oActivationEndSignal;
    Signal m_oDeactivationBeginSignal;
    Signal m_oDeactivationEndSignal;
    qCEntityValueListeners m_vActiveValueListeners;
    qCEntityValueListeners m_vInactiveValueListeners;

protected:
    // The callback a bound persistent entry calls: a request for true, a deactivation for false.
    static void OnPersistentActivation(void* cpnt, bool active);
    // The scheduler of a phase in the entity's scene; null without one.
    qCScheduler* GetPhaseScheduler(EEntityPhase phase) const;
    void RegisterPhase(EEntityPhase phase, i32 priority);
    void UnregisterPhase(EEntityPhase phase, i32 priority);
    qSTime ScaleTime(const qSTime& time) const;
};
