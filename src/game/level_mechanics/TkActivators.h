// Activators and activables: an activator counts itself, while active, on the activables of the
// entities its listed spawners produce; an activable counts its active activators and, once the
// required number is reached, activates up to two components of its own entity (the first goes
// off again when the count drops). The by-identifier pair only counts activables of its own
// identifier.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntitySpawnerGo.h"
#include "game_objects/GoPtrList.h"

#include <vector>

class qCTkEntityCpntActivable;

// Names the spawners whose entities the activator will link to. The list is resolved in
// LoadResources, which must come before the activator binds, as it walks the resolved entries.
class qCTkEntityCpntActivatorSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntActivatorSettings, 0x1556CE11u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCTkEntityCpntActivatorSettings() { m_oSpawners.SetOwner(this); }
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void Reresolve() override { m_oSpawners.ReresolveAll(); }
    void UnloadResources() override;

    // An entry can be null after resolving, so code that walks the list tests each Get result.
    qCTGoPtrList<qCEntitySpawnerGo> m_oSpawners;
};

class qCTkEntityCpntActivatorByIdSettings : public qCTkEntityCpntActivatorSettings
{
    Q_META_CLASS(qCTkEntityCpntActivatorByIdSettings, 0x1556CE12u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    // Compared for plain equality, so 0 is an ordinary identifier that matches activables which
    // also hold 0.
    u32 m_uIdentifier = 0;
};

// Says how many active activators are needed and which components of the entity then get
// activated.
class qCTkEntityCpntActivableSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntActivableSettings, 0x1556CE13u)

public:
    static constexpr u16 kVersionMajor = 1;
    // Serialize gates its fields on this number: 1 brought the flag and 2 the second target. Raise
    // it with each further field.
    static constexpr u16 kVersionMinor = 2;

    qCTkEntityCpntActivableSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    // Starts at 1. It also decides the component's own activation when m_bUseRequiredCount is
    // false.
    qCEntityCpntValuePicker m_oRequiredCount;
    qCEntityCpntPicker m_oFirstTarget{this};
    // False asks for every linked activator. Data stored before the flag existed loads as true.
    bool m_bUseRequiredCount = false;
    qCEntityCpntPicker m_oSecondTarget{this};
};

class qCTkEntityCpntActivableByIdSettings : public qCTkEntityCpntActivableSettings
{
    Q_META_CLASS(qCTkEntityCpntActivableByIdSettings, 0x1556CE14u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    u32 m_uIdentifier = 0;
};

// Keeps two separate numbers: how many activators are linked and how many of them count as active.
// It does not know the activators themselves; they call in, so they are the ones who must undo
// their links.
class qCTkEntityCpntActivable : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntActivable, 0x1556CE15u)

public:
    static constexpr u32 kActivationCountValueId = 0x1556CF02u;
    using ActivatorSignal = qCDelegateList<void(qCTkEntityCpntActivable*)>;

    qCTkEntityCpntActivable() = default;
    // Copies the base part only. Counts, targets, signal and listeners start out empty, so a copy
    // has no links until activators add them.
    qCTkEntityCpntActivable(const qCTkEntityCpntActivable& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Count up and down by one linked activator.
    void OnActivatorActivated();
    void OnActivatorDeactivated();
    // Also true with the flag off and no links, as 0 is compared with 0.
    bool IsComplete() const { return m_iActiveCount >= GetRequiredNumber(); }
    // The picker's value when the settings ask for it, else every linked activator.
    i32 GetRequiredNumber() const;
    // Ignores m_bUseRequiredCount, unlike GetRequiredNumber.
    i32 GetRequiredCountValue() const;
    u32 AddActivatorLink() { return ++m_uLinkCount; }
    // Stops at 0, because the unsigned count would otherwise wrap round to a huge required number.
    u32 RemoveActivatorLink() { return m_uLinkCount = m_uLinkCount ? m_uLinkCount - 1 : 0; }
    u32 GetLinkCount() const { return m_uLinkCount; }
    i32 GetActiveCount() const { return m_iActiveCount; }
    ActivatorSignal& GetActivatorActivatedSignal() { return m_oActivatorActivated; }
    const qCTkEntityCpntActivableSettings* GetActivableSettings() const
    {
        return static_cast<const qCTkEntityCpntActivableSettings*>(m_pSettings);
    }

protected:
    void PublishCount();
    void ActivateFirstTargetWhenReached();

    u32 m_uLinkCount = 0;
    // Published to listeners under kActivationCountValueId after each change.
    i32 m_iActiveCount = 0;
    qCEntityCpntValuePickerRt m_oRequiredCount;
    // Both targets are borrowed from the entity: set in ResolveLinks and null again after
    // UnresolveLinks.
    qIEntityCpnt* m_pFirstTarget = nullptr;
    qIEntityCpnt* m_pSecondTarget = nullptr;
    // Sent only on the way up and only while this component is active; a count-down changes the
    // published value alone.
    ActivatorSignal m_oActivatorActivated;
    qCEntityValueListeners m_oCountListeners;
};

// Differs from its base only in the identifier, which activators use to sort it.
class qCTkEntityCpntActivableById : public qCTkEntityCpntActivable
{
    Q_META_CLASS(qCTkEntityCpntActivableById, 0x1556CE16u)

public:
    qCTkEntityCpntActivableById() = default;
    qCTkEntityCpntActivableById(const qCTkEntityCpntActivableById& other) : qCTkEntityCpntActivable(other) {}

    // Needs by-identifier settings in place, since m_pSettings is read without a test.
    u32 GetIdentifier() const { return static_cast<const qCTkEntityCpntActivableByIdSettings*>(m_pSettings)->m_uIdentifier; }
};

// Follows the entities of its spawners and passes its own activation on to their activables. The
// two virtual link methods let a derived class choose which activables count.
class qCTkEntityCpntActivator : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntActivator, 0x1556CE17u)

public:
    qCTkEntityCpntActivator() = default;
    // The list is not copied, because the links it stands for were counted once, for the source;
    // the copy gathers its own when it binds.
    qCTkEntityCpntActivator(const qCTkEntityCpntActivator& other) : qIEntityCpnt(other) {}

    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The entity-spawned signal of every listed spawner: links the new entity's activables.
    virtual void LinkSpawnedEntity(qCEntitySpawnerGo* spawner);
    // The despawn signal of every linked entity: its activables are counted down and unlinked.
    virtual void UnlinkEntity(qCEntity* entity);

    const std::vector<qCTkEntityCpntActivable*>& GetActivables() const { return m_vpActivables; }

protected:
    const qCTkEntityCpntActivatorSettings* GetActivatorSettings() const
    {
        return static_cast<const qCTkEntityCpntActivatorSettings*>(m_pSettings);
    }
    static void CollectActivables(qCEntity* entity, qCTVector<qIEntityCpnt*>& out);
    void Link(qCTkEntityCpntActivable* activable);
    // Removes it from list; when it was there, the link and (while active) its count go.
    bool Unlink(std::vector<qCTkEntityCpntActivable*>& list, qCTkEntityCpntActivable* activable, bool counted);
    void ConnectDespawn(qCEntity* entity);
    void DisconnectDespawn(qCEntity* entity);

    // Borrowed pointers, one for each link made, removed on despawn or unbind. In the
    // by-identifier activator they are the activables without an identifier.
    std::vector<qCTkEntityCpntActivable*> m_vpActivables;
};

// Splits activables over three lists so that the despawn of an entity can be undone correctly for
// each kind.
class qCTkEntityCpntActivatorById : public qCTkEntityCpntActivator
{
    Q_META_CLASS(qCTkEntityCpntActivatorById, 0x1556CE18u)

public:
    qCTkEntityCpntActivatorById() = default;
    qCTkEntityCpntActivatorById(const qCTkEntityCpntActivatorById& other) : qCTkEntityCpntActivator(other) {}

    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void LinkSpawnedEntity(qCEntitySpawnerGo* spawner) override;
    void UnlinkEntity(qCEntity* entity) override;

    const std::vector<qCTkEntityCpntActivable*>& GetMatching() const { return m_vpMatching; }
    const std::vector<qCTkEntityCpntActivable*>& GetOthers() const { return m_vpOthers; }

private:
    // Copied from the settings at bind time; a later change there has no effect until the next
    // bind.
    u32 m_uIdentifier = 0;
    // Linked and counted, like the entries of m_vpActivables.
    std::vector<qCTkEntityCpntActivable*> m_vpMatching;
    // Holds other identifiers: watched for despawn, but without link or count.
    std::vector<qCTkEntityCpntActivable*> m_vpOthers;
};
