// Entity settings: the component settings an entity is built from, optional models (other entity
// settings whose components it inherits unless it overrides them by name), the object flags its
// entities require and its spawn order. They live inside a game object: an entity settings object
// (qCEntitySettingsGo) or a spawner, which hands them its scene events. qCEntitySettingsGoPtr names
// an entity settings object by path.
#pragma once

#include "app/Flags.h"
#include "entity/Spawnable.h"
#include "game_objects/PosRotGo.h"
#include "kernel/containers/Delegate.h"

class qCCheckReport;
class qCEntity;
class qCEntitySettingsGoPtr;
class qIEntityCpntSettings;

class qCEntitySettings : public qCSpawnableSettings
{
    Q_META_CLASS(qCEntitySettings, 0x0C3B9DAAu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;
    // Spawn order of settings that have none.
    static constexpr i32 kNoSpawnOrder = 2147483647;
    // Longer names are kept as they are when a component is added.
    static constexpr u32 kMaxUniqueNameLength = 1024;

    // Called for every component when an entity is created: clearing allow refuses it.
    using CreationFilters = qCDelegateList<void(qIEntityCpntSettings*, qCEntity*, bool&)>;
    // (settings, valid) when the valid state changes; called without a cursor: no listener may
    // leave the list during a call.
    using ValidityListeners = qCDelegateList<void(qCEntitySettings*, bool)>;
    using EnterSceneListeners = qCDelegateList<void(qCEntitySettings*)>;

    qCEntitySettings() = default;
    // Frees the models and the components.
    ~qCEntitySettings() override;

    // Models, components, flag, required flags, spawn order, own-spawn-order flag, unnamed.
    bool Serialize(qISerializer& s) override;
    // The first model's label ("&<n>M" for n further models) or "NoModel", then "+<n>Cpnt" for n
    // own components.
    void GetClassLabel(qCTString<qChar>& out) const override;

    // The owner's scene events, after SetOwner.
    void SetOwner(qCGameObject* owner) override;
    void SetOwnerGo(qCGameObject* owner) { SetOwner(owner); }
    qCGameObject* GetOwnerGo() const { return m_pOwner; }
    void OnOwnerEnterScene() override;
    // An entity of these settings made by the entity scene context of the owner's scene; null
    // without one.
    qCSpawnable* CreateSpawnable() override;
    qCSpawnData* CreateSpawnData() override;
    virtual void OnOwnerSceneChanged();
    virtual void OnOwnerExitScene();

    // The first component settings of class meta (any with a null class) named id (any with 0)
    // among the own components, then, when asked and none was found, among the model components.
    qIEntityCpntSettings* FindCpntSettings(u32 id, const qIMetaClass* meta, bool includeModels);
    void FindAllCpntSettings(qCTVector<qIEntityCpntSettings*>& out, u32 id, const qIMetaClass* meta,
                             bool includeModels);
    // Own components first, then model components not overridden by name; rebuilt when dirty.
    const qCTVector<qIEntityCpntSettings*>& GetAllCpnts();
    const qCTVector<qIEntityCpntSettings*>& GetPersistentCpnts();
    const qCTVector<qIEntityCpntSettings*>& GetModelCpnts();
    const qCTVector<qIEntityCpntSettings*>& GetOwnCpnts() const { return m_vpCpnts; }

    // Takes ownership of settings: named uniquely, inserted in order.
    void AddCpntSettings(qIEntityCpntSettings* settings);
    // A new settings object of class meta with the class's defaults; null for a class that is not
    // a kind of component settings or cannot be instantiated.
    qIEntityCpntSettings* CreateCpntSettings(const qIMetaClass* meta);
    // A copy of settings made through its stored form; null when an own component already has
    // its name (or it has none) or the copy fails.
    qIEntityCpntSettings* AddCpntSettingsCopy(const qIEntityCpntSettings& settings);
    // Names settings wanted (its display name when empty), numbered until no own component of its
    // owner carries the name.
    static void MakeUniqueName(qIEntityCpntSettings& settings, const qCTStringRef<qChar>& wanted);

    // Model settings are owned: added at the end.
    void AddModel(qCEntitySettingsGoPtr* model);
    const qCTVector<qCEntitySettingsGoPtr*>& GetModels() const { return m_vpModels; }

    u64 GetRequiredFlagMask();
    i32 GetSpawnOrder();
    bool IsValid() const { return m_bValid; }
    // Data checks: duplicate names, models, every component.
    void Check(u32 pass, qCCheckReport& report);
    // The creation filters of these settings, then of every resolved model; false as soon as one
    // refuses.
    bool PassesCreationFilters(qIEntityCpntSettings* settings, qCEntity* entity);

    CreationFilters& GetCreationFilters() { return m_oCreationFilters; }
    ValidityListeners& GetValidityListeners() { return m_oValidityListeners; }
    EnterSceneListeners& GetEnterSceneListeners() { return m_oEnterSceneListeners; }

    // Recomputes the valid state and tells the validity listeners when it changed.
    void UpdateValidity();
    void MarkDirty()
    {
        m_bListsDirty = true;
        m_bMaskDirty = true;
    }

    bool m_bFlag = false;
    bool m_bOwnSpawnOrder = false;
    qCObjectFlagSet m_oRequiredFlags;
    i32 m_iSpawnOrder = 0;

private:
    // The settings of a resolved model whose object is in a scene, else null.
    static qCEntitySettings* ModelSettings(const qCEntitySettingsGoPtr* model);
    void _SortCpnts();
    void _RebuildLists();
    bool _ComputeValid() const;
    void _SetValid(bool valid);
    void _OnModelValidityChanged(qCEntitySettings* model, bool valid);
    bool _FindSpawnOrder(i32& out, qCTVector<const qCEntitySettings*>& visited) const;
    bool _PassesCreationFilters(qIEntityCpntSettings* settings, qCEntity* entity,
                                qCTVector<const qCEntitySettings*>& visited);
    void _DeleteOwned();

    CreationFilters m_oCreationFilters;
    ValidityListeners m_oValidityListeners;
    EnterSceneListeners m_oEnterSceneListeners;
    bool m_bValid = false;
    bool m_bListsDirty = true;
    qCTVector<qCEntitySettingsGoPtr*> m_vpModels;
    qCTVector<qIEntityCpntSettings*> m_vpCpnts;
    bool m_bMaskDirty = true;
    u64 m_uRequiredMask = 0;
    qCTVector<qIEntityCpntSettings*> m_vpModelCpnts;
    qCTVector<qIEntityCpntSettings*> m_vpAllCpnts;
    qCTVector<qIEntityCpntSettings*> m_vpPersistentCpnts;
};

// A positioned game object that only holds shared entity settings (a model, or settings that
// spawners refer to).
class qCEntitySettingsGo : public qCPosRotGo
{
    Q_META_CLASS(qCEntitySettingsGo, 0x0C5E3952u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    // Pool sizes read from data are capped here.
    static constexpr u32 kMaxPoolSize = 4096;

    // Told as the object leaves its scene, before its settings release their pool: holders of its
    // entities hand them back while they still can.
    using ReleaseListeners = qCDelegateList<void()>;

    qCEntitySettingsGo() = default;

    // The positioned object, the settings embedded, then pool size and flag.
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;
    void Check(u32 pass, qCCheckReport& report) override;
    // Nothing to draw: the settings have no extent.
    void GetDebugBox(qCOBox3& out) const override;

    qCEntitySettings& GetSettings() { return m_oSettings; }
    ReleaseListeners& GetReleaseListeners() { return m_oReleaseListeners; }

    qCEntitySettings m_oSettings;
    u32 m_uPoolSize = 0;
    bool m_bFlag = true;

private:
    ReleaseListeners m_oReleaseListeners;
};

// A stored reference to an entity settings object, resolved through the relay's target.
class qCEntitySettingsGoPtr : public qISerializable, public qCGoPtrOwnerRelay
{
    Q_META_CLASS(qCEntitySettingsGoPtr, 0x0DCF36CCu)

public:
    qCEntitySettingsGoPtr() : m_oPtr(this, 3) {}
    qCEntitySettingsGoPtr(const qCEntitySettingsGoPtr&) = delete;
    qCEntitySettingsGoPtr& operator=(const qCEntitySettingsGoPtr&) = delete;

    bool Serialize(qISerializer& s) override { return m_oPtr.Serialize(s); }
    // The class label followed by the path.
    void GetClassLabel(qCTString<qChar>& out) const override;

    qCEntitySettingsGo* Resolve();
    qCEntitySettingsGo* Reresolve();
    void Unresolve();
    // Data pass: the pointer checked as "<label> Entity settings".
    void Check(u32 pass, qCCheckReport& report, const char* label);
    bool IsResolved() const { return m_pTarget != nullptr; }
    // A path that is set (not empty, not ending with ':').
    bool HasPath() const { return m_oPtr.IsSet(); }

    qCEntitySettingsGo* GetTarget() const { return m_pTarget; }
    qCTGoPtr<qCEntitySettingsGo>& GetPtr() { return m_oPtr; }
    void SetPath(const qCTStringRef<qChar>& path) { m_oPtr.SetPath(path); }

    // The pointer's notifications stop here; a lost target clears the cached one.
    void OnTargetUnresolved(u32 reason, qIGoPtr& pointer) override;

private:
    qCTGoPtr<qCEntitySettingsGo> m_oPtr;
    qCEntitySettingsGo* m_pTarget = nullptr;
};
