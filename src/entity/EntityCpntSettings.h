// Component settings: the stored half of an entity component, which the entity turns into a runtime
// component (EntityCpnt.h), and the component picker that settings use to name another component of
// the same entity by its name id, never by a stored pointer.
#pragma once

#include "entity/EntityCpntValuePicker.h"
#include "game_objects/GoPtrList.h"
#include "kernel/color/Color.h"
#include "kernel/hashing/HashId.h"
#include "meta/Serializable.h"

class qCCheckReport;
class qCEntity;
class qCEntityCpntPersistentData;
class qCEntitySettings;
class qIEntityCpnt;
class qIEntityCpntSettings;

class qCEntityCpntPicker : public qISerializable
{
    Q_META_CLASS(qCEntityCpntPicker, 0x0D97F3E1u)

public:
    qCEntityCpntPicker() = default;
    explicit qCEntityCpntPicker(qIEntityCpntSettings* owner) : m_pOwner(owner) {}

    // The main id, then the alternative id.
    bool Serialize(qISerializer& s) override;
    // The picker's class label, then " (<required class label>)" when a class is required.
    void GetClassLabel(qCTString<qChar>& out) const override;

    // The first component of entity (in the entity's order) of the required class, or of any
    // component class without one, whose settings carry the effective name id; with the accept-any
    // flag an unnamed picker takes the first such component. Null when none.
    qIEntityCpnt* Pick(const qCEntity* entity) const;
    qIEntityCpnt* PickOfType(const qCEntity* entity, const qIMetaClass* cpntClass) const;
    // The alternative id when the main id is "(Manual Name)" and the alternative is set.
    u32 GetEffectiveId() const;
    // The editor's drop-down: a component name, "(First found)", "(None)" or "(Manual Name)"
    // (which keeps the name typed into the alternative).
    void SetFromChoice(const qCTStringRef<qChar>& choice);
    // The component settings this picker designates in settings, models included.
    qIEntityCpntSettings* ResolveSettings(qCEntitySettings* settings) const;

    qIEntityCpntSettings* m_pOwner = nullptr;   // not stored
    const qIMetaClass* m_pRequiredClass = nullptr; // not stored: set by the owning settings class
    bool m_bAcceptAny = false;                  // not stored: set by the owning settings class
    qCHashId m_oMainId;
    qCHashId m_oAlternativeId;
};

// Pickers point at their owner, never into themselves: settings keep vectors of them.
template <>
struct qSIsRelocatable<qCEntityCpntPicker> : std::true_type
{
};

// Names of a component's editor category.
const qCMetaClassCategory& GetEntityCpntCategory(const char* name);

// The stored half of a component. Game-object pointers inside resolve through the game object
// that owns the entity settings (the relay).
class qIEntityCpntSettings : public qISerializable, public qCGoPtrOwnerGoRelay
{
    Q_META_CLASS(qIEntityCpntSettings, 0x0C608329u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 9;

    qIEntityCpntSettings();
    // Settings are duplicated through their stored form, never copied.
    qIEntityCpntSettings(const qIEntityCpntSettings&) = delete;
    qIEntityCpntSettings& operator=(const qIEntityCpntSettings&) = delete;

    // The members in their fixed order, unnamed, gated by the recorded version of this class.
    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override;

    // The runtime component's class; the base answers qIEntityCpnt's.
    virtual const qIMetaClass* GetCpntMetaClass() const;
    // A new component of GetCpntMetaClass given these settings; null for an abstract or data-only class.
    virtual qIEntityCpnt* CreateCpnt();
    // Called by the entity settings that take (or drop) these settings: the owner is kept.
    virtual void LoadResources(qCEntitySettings* owner);
    // Called once every component settings of the owner has loaded its resources, so that links
    // between them can be resolved.
    virtual void PostLoadResources() {}
    virtual void OnAddedToSettings(qCEntitySettings* owner) { (void)owner; }
    // The owner's scene changed (a level came or went): game-object pointers find their targets
    // again.
    virtual void Reresolve() {}
    virtual void UnloadResources();
    // Data pass only: a disabled settings object is noted, an unresolved one is an error; both name
    // the game object that owns the entity settings.
    virtual void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner);
    // Entity settings keep their component settings sorted by this, higher first.
    virtual i32 GetOrderPriority() const { return 0; }
    i32 GetSortPriority() const { return GetOrderPriority(); }
    // The meta description when set, else the class name.
    virtual qCTString<qChar> GetDisplayName() const;
    virtual bool IsEnabled() const { return m_bEnabled; }
    // Initial values of a settings object made by the entity settings.
    virtual bool GetDefaultActive() const { return false; }
    virtual bool GetDefaultAutoDeactivate() const { return false; }
    virtual bool GetBoolQuery() const { return false; }
    virtual bool GetDefaultKeepsPersistentData() const { return false; }
    // The entry a spawner keeps for the component when the keeps-persistent-data flag is set: the
    // base makes a plain one, left empty; the spawner fills it with FillPersistentData.
    virtual qCEntityCpntPersistentData* CreatePersistentData() const;
    // Name and starting activation (the initially-active flag) from these settings.
    virtual void FillPersistentData(qCEntityCpntPersistentData& data) const;
    // Names match by id, whatever the classes.
    virtual bool HasSameName(const qIEntityCpntSettings& other) const { return m_oName.GetId() == other.m_oName.GetId(); }
    // Kinds that refer to resources or objects answer whether those were found.
    virtual bool IsResolved() const { return true; }
    virtual qCColor GetDefaultColor() const { return qCColor(0.0f, 0.0f, 0.0f, 1.0f); }

    qCEntitySettings* GetOwner() const { return m_pOwner; }
    const qCHashId& GetName() const { return m_oName; }

    u8 m_aReserved[2] = {};
    bool m_bExtraFlag = true;
    bool m_bEnabled = true;
    bool m_bInitiallyActive = false;
    bool m_bAutoDeactivate = false;
    bool m_bKeepsPersistentData = false;
    bool m_bDebugDraw = false; // not stored: tools switch the component's debug drawing on
    qCColor m_oEditorColor{0.0f, 0.0f, 0.0f, 1.0f};
    qCTString<qChar> m_sDescription;
    qCEntitySettings* m_pOwner = nullptr; // not stored
    // The entity settings that read these settings from a file (not stored): a file naming them
    // in a second list does not make a second owner.
    const qCEntitySettings* m_pReadBy = nullptr;
    // Every value picker of the settings, newest first: their defaults' resources follow the
    // settings' own.
    qCTNodeList<qCEntityCpntValuePicker> m_lValuePickers;
    bool m_bSaveActivation = false;
    bool m_bSaveCpntState = false;
    // Activation gates on the entity's network-side flag.
    bool m_bActiveWhenEntityNotFlagged = true;
    bool m_bActiveWhenEntityFlagged = true;
    qCEntityCpntPicker m_aoLinkedCpnts[3];
    qCHashId m_oName;
};

// How checks name a component: the name of the entity settings' object, a backslash, the
// description and another backslash when there is one, the settings' name.
qCTString<qChar> GetEntityCpntMessagePath(const qIEntityCpntSettings& settings, qCEntitySettings* owner);
