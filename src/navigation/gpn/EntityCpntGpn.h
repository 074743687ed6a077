// The entity's own point-network node: while active, a node of its settings' world that follows
// the entity's locator, with its radius, flag bits and custom flags taken from values, so that
// other components' queries find the entity.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "game_framework/navigation/Gpn.h"
#include "kernel/hashing/HashId.h"

#include <memory>
#include <vector>

class qCGpnSceneContext;

// A custom flag the node carries while its Bool value is true.
class qCEntityGpnCustomFlagSettings : public qISerializable
{
    Q_META_CLASS(qCEntityGpnCustomFlagSettings, 0x109AEC53u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    explicit qCEntityGpnCustomFlagSettings(qIEntityCpntSettings* owner = nullptr)
        : m_oValue(owner, qCEntityValueUnion(false), owner != nullptr)
    {
    }
    // Copies take the flag's id, its name and the value picker.
    qCEntityGpnCustomFlagSettings(const qCEntityGpnCustomFlagSettings& other)
        : qISerializable(other), m_oFlag(other.m_oFlag), m_oValue(other.m_oValue)
    {
    }
    qCEntityGpnCustomFlagSettings& operator=(const qCEntityGpnCustomFlagSettings&) = delete;

    // The flag's name, then its value picker.
    bool Serialize(qISerializer& s) override;

    qCHashId m_oFlag;
    qCEntityCpntValuePicker m_oValue;
};

class qCEntityCpntGpnSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntGpnSettings, 0x0F9B1B9Du)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;
    static constexpr i32 kSortPriority = 500;

    qCEntityCpntGpnSettings();
    ~qCEntityCpntGpnSettings() override;
    qCEntityCpntGpnSettings(const qCEntityCpntGpnSettings&) = delete;
    qCEntityCpntGpnSettings& operator=(const qCEntityCpntGpnSettings&) = delete;

    // Radius, world id, locator (a node locator before 1.3), update every frame (from 1.5; data
    // before 1.6 loads it off), findable by own entity (1.4), flag values (1.1), custom flags (1.2).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Also sizes the flag values to the world's flags when the scene's networks can be reached.
    void LoadResources(qCEntitySettings* owner) override;
    i32 GetOrderPriority() const override { return kSortPriority; }

    // One Bool value per flag of the world (new ones false; an unknown world empties the list).
    void ResizeFlagValues(const qCGpnSceneContext& context);
    qCEntityCpntValuePicker& AddFlagValue();
    qCEntityGpnCustomFlagSettings& AddCustomFlag(const qCTStringRef<qChar>& name);

    qCTEntityCpntValuePicker<f32> m_oRadius{this, 1.0f};
    u32 m_uGpnId = 0;
    qCEntity3dLocatorSettings m_oLocator;
    bool m_bUpdateEveryFrame = false;
    bool m_bFindableByOwnEntity = false;
    qCTVector<qCEntityCpntValuePicker*> m_vpFlagValues;           // owned
    qCTVector<qCEntityGpnCustomFlagSettings*> m_vpCustomFlags;    // owned

private:
    void ClearFlagValues();
    void ClearCustomFlags();
};

class qCEntityCpntGpn : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntGpn, 0x0F9B1B99u)

public:
    static constexpr i32 kPostUpdatePriority = 290;

    qCEntityCpntGpn() = default;
    // The locator cannot be copied, nor the node.
    qCEntityCpntGpn(const qCEntityCpntGpn&) = delete;
    ~qCEntityCpntGpn() override;

    // The node joins the settings' world (not yet findable) when the scene has it.
    void Init(qCEntity* entity) override;
    void Uninit() override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    // The node's first state, and the value listeners that keep it.
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void PostUpdate(const qSTime& time) override;
    // Findable while active; deactivation drops the custom flags until a custom value changes.
    void OnActivate() override;
    void OnDeactivate() override;

    // The node follows the locator (position and facing).
    void UpdateGpn();
    u32 GetGpnId() const;
    bool IsFindableByOwnEntity() const;
    qCGpn& GetGpn() { return m_oGpn; }
    const qCGpn& GetGpn() const { return m_oGpn; }
    // Testers that follow this node; not owned.
    void AddProximityTester(void* tester) { m_vpProximityTesters.Append(tester); }
    void RemoveProximityTester(void* tester) { m_vpProximityTesters.Remove(tester); }
    const qCTVector<void*>& GetProximityTesters() const { return m_vpProximityTesters; }

    void _OnRadiusChanged(const qCEntityValueUnion& value);
    void _OnFlagChanged(const qCEntityValueUnion& value);
    void _OnCustomFlagChanged(const qCEntityValueUnion& value);
    void _OnEntityMoved(const qCVec3& previous, qCVec3& next);

protected:
    const qCEntityCpntGpnSettings* GetGpnSettings() const
    {
        return static_cast<const qCEntityCpntGpnSettings*>(m_pSettings);
    }

private:
    // Into the settings' world of the entity's scene, when not in one yet.
    void JoinWorld();
    void RefreshFlags();
    void RefreshCustomFlags();

    qCEntity3dLocator m_oLocator;
    qCEntityCpntValuePickerRt m_oRadius;
    qCGpn m_oGpn;
    std::vector<std::unique_ptr<qCEntityCpntValuePickerRt>> m_vFlags;
    std::vector<std::unique_ptr<qCEntityCpntValuePickerRt>> m_vCustomFlags;
    qCTVector<void*> m_vpProximityTesters;
    bool m_bInPostUpdate = false;
    bool m_bMoveListening = false;
};

// The entity GPN component owning node; null for a node of another owner.
qCEntityCpntGpn* GetOwnerGpnCpnt(const qCGpn& node);
// The third axis of the entity's rotation; (0, 0, 1) without an entity.
qCVec3 GetEntityForwardAxis(const qCEntity* entity);
