// Corruption: zones of a level cleansed element by element. The scene context pairs listeners
// (and elements, listeners that are corrupted spots themselves) with the controller whose zone
// claims them, in whatever order they activate; the controller clears its zone when every element
// is cleansed, spawns pickups and flowers, counts the flowers for the current village and keeps
// the result in its persistent data; a timed zone spreads back to corrupted when its countdown
// ends first, and elements corrupt each other again when left alone.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntPersistentData.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntitySpawnerGo.h"
#include "game_framework/SceneContext.h"
#include "game_objects/GoPtrList.h"
#include "kernel/containers/NodeList.h"
#include "kernel/containers/Vector.h"
#include "maths/ExtentUnion.h"
#include "maths/Matrix.h"

class qCEntityCpntConstantValue;
class qCEntityCpntEntitySpawner;
class qCTkEntityCpntCorruptionController;
class qCTkEntityCpntCorruptionControllerPersistentData;
class qCTkEntityCpntCorruptionElement;
class qCTkEntityCpntCorruptionListener;
class qCTkProgressionSceneContext;
class qCTkHud;

using qCTkCorruptionListenerList = qCTNodeList<qCTkEntityCpntCorruptionListener>;

class qCTkCorruptionSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qCTkCorruptionSceneContext, 0x13CF2684u)

public:
    qCTkCorruptionSceneContext() = default;
    qCTkCorruptionSceneContext(const qCTkCorruptionSceneContext&) = delete;
    qCTkCorruptionSceneContext& operator=(const qCTkCorruptionSceneContext&) = delete;

    // The controller joins the vector and takes every free listener it claims, from the head.
    void AddController(qCTkEntityCpntCorruptionController* controller);
    // Its listeners go back to the head of the free list.
    void RemoveController(qCTkEntityCpntCorruptionController* controller);
    // To the first claiming controller, else to the head of the free list.
    void AddListener(qCTkEntityCpntCorruptionListener* listener);
    void RemoveListener(qCTkEntityCpntCorruptionListener* listener);
    qCTkEntityCpntCorruptionController* FindController(const qCTkEntityCpntCorruptionListener* listener) const;

    const qCTVector<qCTkEntityCpntCorruptionController*>& GetControllers() const { return m_vpControllers; }
    const qCTkCorruptionListenerList& GetFreeListeners() const { return m_FreeListeners; }

private:
    qCTVector<qCTkEntityCpntCorruptionController*> m_vpControllers;
    qCTkCorruptionListenerList m_FreeListeners;
};

// ---------------------------------------------------------------------------------------------
// Listeners and elements

class qCTkEntityCpntCorruptionListenerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntCorruptionListenerSettings, 0x13CEEA8Fu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCTkEntityCpntCorruptionListenerSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Nothing to report, the elements' included.
    void Check(u32, qCCheckReport&, qCEntitySettings*) override {}
    i32 GetOrderPriority() const override { return 1000; }

    bool m_bOutsideProgression = false;
    qCEntityCpntPicker m_oOnClearedCpnt;
    qCEntityCpntPicker m_oOnCountedCpnt;
};

class qCTkEntityCpntCorruptionElementSettings : public qCTkEntityCpntCorruptionListenerSettings
{
    Q_META_CLASS(qCTkEntityCpntCorruptionElementSettings, 0x13CEE91Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCTkEntityCpntCorruptionElementSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oCleansedStateCpnt;
    qCEntityCpntPicker m_oCorruptedStateCpnt;
    qCEntityCpntPicker m_oPulseCpnt;
};

class qCTkEntityCpntCorruptionListener : public qIEntityCpnt, public qCTNodeListNode<qCTkEntityCpntCorruptionListener>
{
    Q_META_CLASS(qCTkEntityCpntCorruptionListener, 0x13CEEA8Eu)

public:
    static constexpr u32 kInCorruptionValueId = 0x1213E94Bu;
    static constexpr u32 kVillageValueId = 0x152C45FBu;
    // Published while no controller with a persistent village holds the listener.
    static constexpr i32 kNoVillage = 5;

    qCTkEntityCpntCorruptionListener() = default;
    // A copy is in no list and has no controller.
    qCTkEntityCpntCorruptionListener(const qCTkEntityCpntCorruptionListener& other)
        : qIEntityCpnt(other), qCTNodeListNode<qCTkEntityCpntCorruptionListener>(other)
    {
    }

    void Init(qCEntity* entity) override;
    void Uninit() override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // On the view's request: the drawing of the entity's first collision volume.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The reactions its controller calls.
    void SetController(qCTkEntityCpntCorruptionController* controller);
    void OnZoneCleared();
    void PublishVillage();

    qCTkEntityCpntCorruptionController* GetController() const { return m_pController; }
    qCTkCorruptionSceneContext* GetContext() const { return m_pContext; }
    const qCTkEntityCpntCorruptionListenerSettings* GetListenerSettings() const
    {
        return static_cast<const qCTkEntityCpntCorruptionListenerSettings*>(m_pSettings);
    }
    // Exactly an element, not a class derived from one.
    bool IsElement() const;

    qCEntityValueListeners m_InCorruptionListeners;
    qCEntityValueListeners m_VillageListeners;

protected:
    qIEntityCpnt* m_pOnCleared = nullptr;
    qIEntityCpnt* m_pOnCounted = nullptr;
    qCTkCorruptionSceneContext* m_pContext = nullptr;
    qCTkEntityCpntCorruptionController* m_pController = nullptr;
};

class qCTkEntityCpntCorruptionElement : public qCTkEntityCpntCorruptionListener
{
    Q_META_CLASS(qCTkEntityCpntCorruptionElement, 0x13CEE91Fu)

public:
    static constexpr i32 kPostUpdatePriority = 1000;

    qCTkEntityCpntCorruptionElement() = default;
    qCTkEntityCpntCorruptionElement(const qCTkEntityCpntCorruptionElement& other)
        : qCTkEntityCpntCorruptionListener(other)
    {
    }

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // The spread check: once the timer ran out and the spread delay has passed since the last
    // cleansing, the corrupted state is asked for, frame after frame.
    void PostUpdate(const qSTime& time) override;
    // On the settings' debug switch: a line to each neighbour, green when active, red when not,
    // and a cyan line 50 up.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The cleansed state has just been entered.
    void OnCleansed(qIEntityCpnt* state);

    qIEntityCpnt* GetCleansedState() const { return m_pCleansedState; }
    qIEntityCpnt* GetCorruptedState() const { return m_pCorruptedState; }
    qIEntityCpnt* GetPulse() const { return m_pPulse; }
    bool IsCleansed() const;
    bool IsSpreadRunning() const { return m_bSpreadRunning; }
    f32 GetSpreadTimer() const { return m_fSpreadTimer; }
    f32 GetSpreadStartTime() const { return m_fSpreadStartTime; }
    void SetSpreadStartTime(f32 time) { m_fSpreadStartTime = time; }

    qCTVector<qCTkEntityCpntCorruptionElement*> m_vpNeighbours;

private:
    qIEntityCpnt* m_pCleansedState = nullptr;
    qIEntityCpnt* m_pCorruptedState = nullptr;
    qIEntityCpnt* m_pPulse = nullptr;
    bool m_bCleansedSubscribed = false;
    f32 m_fSpreadTimer = 0.0f;
    f32 m_fSpreadStartTime = 0.0f;
    bool m_bSpreadRunning = false;
};

// ---------------------------------------------------------------------------------------------
// Controller

class qCTkEntityCpntCorruptionControllerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntCorruptionControllerSettings, 0x13CEE91Cu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 15;

    qCTkEntityCpntCorruptionControllerSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Nothing to report.
    void Check(u32, qCCheckReport&, qCEntitySettings*) override {}
    i32 GetOrderPriority() const override { return 1000; }
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    void Reresolve() override { m_SpawnerGos.ReresolveAll(); }
    qCEntityCpntPersistentData* CreatePersistentData() const override;
    void FillPersistentData(qCEntityCpntPersistentData& data) const override;

    qCExtentUnion m_oZone;
    bool m_bLinkNearbyElements = false;
    f32 m_fLinkRadius = 0.5f;
    f32 m_fSpreadDelay = 3.0f;
    f32 m_fSpreadCheckTime = 0.5f;
    f32 m_fSpreadRandomRange = 0.1f;
    bool m_bRedrawSpreadTimes = false;
    bool m_bTimed = false;
    f32 m_fCountdownDuration = 3.0f;
    f32 m_fPulseInterval = 0.5f;
    f32 m_fFirstPulsePhase = 1.0f;
    f32 m_fLatePulseInterval = 0.25f;
    qCTGoPtrList<qCEntitySpawnerGo> m_SpawnerGos;
    u32 m_uPickupCount = 10;
    u32 m_uMinElementCount = 0;
    bool m_bOutsideProgression = false;
    f32 m_fZoneDebugAlpha = 0.3f; // not stored
};

class qCTkEntityCpntCorruptionControllerPersistentData : public qCEntityCpntPersistentData
{
    Q_META_CLASS(qCTkEntityCpntCorruptionControllerPersistentData, 0x146A801Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;
    static constexpr u32 kVillageCount = 5;

    qCTkEntityCpntCorruptionControllerPersistentData() = default;
    qCTkEntityCpntCorruptionControllerPersistentData(const qCTkEntityCpntCorruptionControllerPersistentData& other);

    // A damaged record (a village above 4, a field that fails) reads as an uncleared zone with no
    // flowers; a village out of range is reported and the read goes on. Inside a game save a record
    // whose values fail is passed over alone, so the rest of the save still loads.
    bool Serialize(qISerializer& s) override;
    void CopyFrom(const qCEntityCpntPersistentData& other) override;
    // An uncleared zone with no flowers, marked damaged; the name and active flag stay.
    void ResetDamaged();

    bool m_bCleared = false;
    u32 m_uVillage = 0;
    qCTVector<qCMatrix4> m_vFlowerTransforms;
    bool m_bRegenerateFlowers = false; // not stored
    bool m_bReadDamaged = false;       // not stored: the last read found the record damaged
};

class qCTkEntityCpntCorruptionController : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntCorruptionController, 0x13CEE91Du)

public:
    static constexpr u32 kExtraOutputValueId = 0x10D8D49Cu;
    static constexpr i32 kPreUpdatePriority = 0;
    static constexpr i32 kPostUpdatePriority = 1000;
    // Batches are reported for the playable levels only.
    static constexpr u32 kLastReportedLevel = 14;

    qCTkEntityCpntCorruptionController() = default;
    ~qCTkEntityCpntCorruptionController() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void PreUpdate(const qSTime& time) override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;

    void AddListener(qCTkEntityCpntCorruptionListener* listener);
    void RemoveListener(qCTkEntityCpntCorruptionListener* listener);
    void RegisterElement(qCTkEntityCpntCorruptionElement* element);
    void UnregisterElement(qCTkEntityCpntCorruptionElement* element);
    void OnElementCleansed(qCTkEntityCpntCorruptionElement* element);
    bool IsInZone(const qCVec3& worldPosition) const;
    // The controller entity's frame (rotation, scale, position) the zone is given in.
    qCMatrix4 ZoneFrame() const;
    // The context's claim rule, apart from the flags.
    bool Claims(const qCTkEntityCpntCorruptionListener& listener) const;

    void CheckCompletion();
    void ClearZone();
    void GenerateFlowerSpots();
    void SpawnFlowers();
    void CommitFlowers();
    void DespawnFlowers();
    void StartCountdown();
    void StopCountdown();

    // The persistent village, or the listeners' "none" when there is no controller data.
    i32 GetPublishedVillage() const;
    // The elements whose cleansed state is resolved and active.
    u32 CountCleansed() const;
    // The gauge's total: the element count or the minimum, the larger.
    u32 GetDisplayedTotal() const;
    f32 GetGauge() const { return m_fCountdownDuration > 0.0f ? m_fRemaining / m_fCountdownDuration : 0.0f; }

    const qCTkEntityCpntCorruptionControllerSettings* GetControllerSettings() const
    {
        return static_cast<const qCTkEntityCpntCorruptionControllerSettings*>(m_pSettings);
    }
    qCTkEntityCpntCorruptionControllerPersistentData* GetControllerData() const;
    const qCTVector<qCTkEntityCpntCorruptionElement*>& GetElements() const { return m_vpElements; }
    const qCTkCorruptionListenerList& GetListeners() const { return m_Listeners; }
    const qCTVector<qCTkEntityCpntCorruptionElement*>& GetFlowers() const { return m_vpFlowers; }
    bool IsCleared() const { return m_bCleared; }
    bool IsCountdownRunning() const { return m_bCountdownRunning; }
    f32 GetRemaining() const { return m_fRemaining; }
    bool IsInPreUpdate() const { return m_bInPreUpdate; }
    qCTkCorruptionSceneContext* GetContext() const { return m_pContext; }

    qCEntityValueListeners m_IsCorruptedListeners;

private:
    qCTkProgressionSceneContext* FindProgression() const;
    f32 SceneTime() const;
    // The scene's HUD; null outside a game scene.
    qCTkHud* Hud() const;

    qCTkCorruptionSceneContext* m_pContext = nullptr;
    qCTVector<qCTkEntityCpntCorruptionElement*> m_vpElements;
    qCTkCorruptionListenerList m_Listeners;
    qCTVector<qCTkEntityCpntCorruptionElement*> m_vpFlowers;
    bool m_bCleared = false;
    bool m_bCountdownRunning = false;
    f32 m_fRemaining = 0.0f;
    f32 m_fPulseTimer = 0.0f;
    f32 m_fCountdownDuration = 3.0f;
    qCEntityCpntEntitySpawner* m_pPickupSpawner = nullptr;
    qCEntityCpntEntitySpawner* m_pFlowerSpawner = nullptr;
    qCEntityCpntEntitySpawner* m_pSmallFlowerSpawner = nullptr;
    qIEntityCpnt* m_pEventSender = nullptr;
    qCEntityCpntConstantValue* m_pFlowerOdds = nullptr;
    qCEntityCpntConstantValue* m_pFlowerSmallShare = nullptr;
    bool m_bInPreUpdate = false;
};
