// Event targets: where a named event sender sends its event. Each kind of settings (stored in the
// sender's settings) makes its own runtime target, which chooses the receivers when the event is
// sent: the scene-wide receiver of the entity scene context, the sending entity, its owner, an
// entity found by a retriever, the entities a traversal found, or the entities a spawner component
// spawned. Delivery itself (queue and listeners) belongs to the receivers.
#pragma once

#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntityRetriever.h"
#include "kernel/containers/Vector.h"
#include "meta/ClassRegistration.h"
#include "meta/Serializable.h"

class qCEntity;
class qCGameNamedEvent;
class qIEntityCpnt;
class qIEntityEventTarget;

// One object a traversal found, with its class.
struct qSEntityTraversalItem
{
    void* m_pObject = nullptr;
    const qIMetaClass* m_pMetaClass = nullptr;
};

// What the detected-entity target asks of the traverser component it names: the items its
// traversals find, appended to out. The traverser component implements it.
class qIEntityTraversalSource
{
public:
    static constexpr u32 kTraverserCpntTypeId = 0x0DD74CE5u;
    static constexpr u32 kTraverserSettingsTypeId = 0x0DD74CE8u;

    virtual ~qIEntityTraversalSource() = default;
    virtual void Traverse(qCTVector<qSEntityTraversalItem>& out) = 0;
};

// Spawned entities offered by a component other than the entity spawner (which the spawned-entity
// target reads directly): those spawned and not yet despawned, in spawn order.
class qIEntitySpawnedEntitiesSource
{
public:
    static constexpr u32 kSpawnerCpntTypeId = 0x0FF3B3A8u;
    static constexpr u32 kSpawnerSettingsTypeId = 0x0FF3B3ABu;

    virtual ~qIEntitySpawnedEntitiesSource() = default;
    virtual const qCTVector<qCEntity*>& GetSpawnedEntities() const = 0;
};

// ---------------------------------------------------------------------------------------------
// Settings

class qIEntityEventTargetSettings : public qISerializable
{
    Q_META_CLASS(qIEntityEventTargetSettings, 0x12CCCF23u)

public:
    qIEntityEventTargetSettings();
    qIEntityEventTargetSettings(const qIEntityEventTargetSettings&) = delete;
    qIEntityEventTargetSettings& operator=(const qIEntityEventTargetSettings&) = delete;

    // The value picker, embedded.
    bool Serialize(qISerializer& s) override;

    // The component settings that hold the target (also the value picker's owner).
    virtual void SetOwner(qIEntityCpntSettings* owner);
    virtual void LoadResources();
    virtual void PostLoadResources() {}
    virtual void UnloadResources();
    // The class of the runtime target this kind makes.
    virtual const qIMetaClass* GetTargetMetaClass() const = 0;

    // A new runtime target of GetTargetMetaClass, unbound; null when the class cannot be made.
    qIEntityEventTarget* CreateTarget() const;

    qIEntityCpntSettings* GetOwner() const { return m_pOwner; }
    const qCEntityCpntValuePicker& GetValuePicker() const { return m_oValuePicker; }

protected:
    qIEntityCpntSettings* m_pOwner = nullptr; // not owned
    qCEntityCpntValuePicker m_oValuePicker;
    bool m_bResourcesLoaded = false;
};

class qCEntityEventTargetSceneSettings : public qIEntityEventTargetSettings
{
    Q_META_CLASS(qCEntityEventTargetSceneSettings, 0x12D202AFu)

public:
    const qIMetaClass* GetTargetMetaClass() const override;
};

class qCEntityEventTargetEntitySettings : public qIEntityEventTargetSettings
{
    Q_META_CLASS(qCEntityEventTargetEntitySettings, 0x12D209BEu)

public:
    const qIMetaClass* GetTargetMetaClass() const override;
};

class qCEntityEventTargetOwnerSettings : public qIEntityEventTargetSettings
{
    Q_META_CLASS(qCEntityEventTargetOwnerSettings, 0x13262C93u)

public:
    const qIMetaClass* GetTargetMetaClass() const override;
};

class qCEntityEventTargetRetrievedEntitySettings : public qIEntityEventTargetSettings
{
    Q_META_CLASS(qCEntityEventTargetRetrievedEntitySettings, 0x12D20FE4u)

public:
    // The base's, then the selector.
    bool Serialize(qISerializer& s) override;
    // The base's, then the selector reports to the owner's game-object relay and binds to the
    // scene of the game object that holds the owner.
    void LoadResources() override;
    void PostLoadResources() override;
    // The retriever unbinds and forgets the owner first.
    void UnloadResources() override;
    const qIMetaClass* GetTargetMetaClass() const override;

    qCEntityRetrieverSelector m_oEntityRetriever;
};

class qCEntityEventTargetDetectedEntitySettings : public qIEntityEventTargetSettings
{
    Q_META_CLASS(qCEntityEventTargetDetectedEntitySettings, 0x12D2096Fu)

public:
    // The picker offers traverser components.
    qCEntityEventTargetDetectedEntitySettings();

    bool Serialize(qISerializer& s) override;
    void LoadResources() override;
    const qIMetaClass* GetTargetMetaClass() const override;

    // Names a traverser component of the sending entity.
    qCEntityCpntPicker m_oEntityTraverser;
};

class qCEntityEventTargetSpawnedEntitySettings : public qIEntityEventTargetSettings
{
    Q_META_CLASS(qCEntityEventTargetSpawnedEntitySettings, 0x1326629Au)

public:
    // The picker offers entity spawners.
    qCEntityEventTargetSpawnedEntitySettings();

    bool Serialize(qISerializer& s) override;
    void LoadResources() override;
    const qIMetaClass* GetTargetMetaClass() const override;

    // Names an entity spawner component of the sending entity.
    qCEntityCpntPicker m_oEntitySpawner;
};

// ---------------------------------------------------------------------------------------------
// Runtime targets

class qIEntityEventTarget
{
    Q_META_CLASS(qIEntityEventTarget, 0x12D201BBu)

public:
    qIEntityEventTarget() = default;
    qIEntityEventTarget(const qIEntityEventTarget&) = delete;
    qIEntityEventTarget& operator=(const qIEntityEventTarget&) = delete;
    virtual ~qIEntityEventTarget() = default;

    // Stores both and binds the value picker.
    virtual void Bind(qCEntity* entity, qIEntityEventTargetSettings* settings);
    virtual void Unbind();
    // Posts the event to this kind's receivers.
    virtual bool Send(const qCGameNamedEvent& event) = 0;

    // Releases a target made by CreateTarget.
    static void Destroy(qIEntityEventTarget* target);

    qCEntity* GetEntity() const { return m_pEntity; }
    qIEntityEventTargetSettings* GetSettings() const { return m_pSettings; }
    const qCEntityCpntValuePickerRt& GetValuePicker() const { return m_oValuePicker; }

protected:
    qCEntity* m_pEntity = nullptr;                            // not owned
    qIEntityEventTargetSettings* m_pSettings = nullptr; // not owned
    qCEntityCpntValuePickerRt m_oValuePicker;
};

class qCEntityEventTargetScene : public qIEntityEventTarget
{
    Q_META_CLASS(qCEntityEventTargetScene, 0x12D202DBu)

public:
    bool Send(const qCGameNamedEvent& event) override;
};

class qCEntityEventTargetEntity : public qIEntityEventTarget
{
    Q_META_CLASS(qCEntityEventTargetEntity, 0x12D209BFu)

public:
    bool Send(const qCGameNamedEvent& event) override;
};

class qCEntityEventTargetOwner : public qIEntityEventTarget
{
    Q_META_CLASS(qCEntityEventTargetOwner, 0x13262CAAu)

public:
    bool Send(const qCGameNamedEvent& event) override;
};

class qCEntityEventTargetRetrievedEntity : public qIEntityEventTarget
{
    Q_META_CLASS(qCEntityEventTargetRetrievedEntity, 0x12D20FE5u)

public:
    // The entity is asked for anew on every send.
    bool Send(const qCGameNamedEvent& event) override;
};

class qCEntityEventTargetDetectedEntity : public qIEntityEventTarget
{
    Q_META_CLASS(qCEntityEventTargetDetectedEntity, 0x12D20971u)

public:
    // The base's, then the named traverser component (once per bind).
    void Bind(qCEntity* entity, qIEntityEventTargetSettings* settings) override;
    void Unbind() override;
    // Each entity among the found components receives the event once, in order of first
    // appearance.
    bool Send(const qCGameNamedEvent& event) override;

    qIEntityCpnt* GetTraverser() const { return m_pTraverser; }

private:
    qIEntityCpnt* m_pTraverser = nullptr;
};

class qCEntityEventTargetSpawnedEntity : public qIEntityEventTarget
{
    Q_META_CLASS(qCEntityEventTargetSpawnedEntity, 0x132662ABu)

public:
    // The base's, then the named spawner component (once per bind).
    void Bind(qCEntity* entity, qIEntityEventTargetSettings* settings) override;
    void Unbind() override;
    bool Send(const qCGameNamedEvent& event) override;

    qIEntityCpnt* GetSpawner() const { return m_pSpawner; }

private:
    qIEntityCpnt* m_pSpawner = nullptr;
};
