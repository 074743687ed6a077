// Entity-side judges of the nodes a query finds: a filter accepts or rejects the entity point-network
// component behind a candidate node. Settings are stored in level data and create the runtime
// filter bound to the entity.
#pragma once

#include "entity/EntityCpntValuePicker.h"
#include "meta/Serializable.h"

class qCEntity;
class qCEntityCpntGpn;
class qIEntityCpntSettings;
class qIEntityGpnFilter;

class qIEntityGpnFilterSettings : public qISerializable
{
    Q_META_CLASS(qIEntityGpnFilterSettings, 0x124B5E16u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The enable picker.
    bool Serialize(qISerializer& s) override;
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    virtual void SetOwner(qIEntityCpntSettings* owner);
    virtual void LoadResources();
    virtual void UnloadResources();
    // A runtime filter bound to entity; the caller owns it.
    virtual qIEntityGpnFilter* CreateFilter(qCEntity* entity) const = 0;

    qCEntityCpntValuePicker m_oEnabled{nullptr, qCEntityValueUnion(true), false};
};

class qIEntityGpnFilter
{
public:
    qIEntityGpnFilter() = default;
    qIEntityGpnFilter(const qIEntityGpnFilter&) = delete;
    qIEntityGpnFilter& operator=(const qIEntityGpnFilter&) = delete;
    virtual ~qIEntityGpnFilter() = default;

    virtual void Bind(qCEntity* entity, const qIEntityGpnFilterSettings* settings);
    virtual void Unbind();
    // Before every traversal of the owner.
    virtual void Reset() {}
    virtual bool Accept(const qCEntityCpntGpn& gpn) = 0;
    bool IsEnabled() const { return m_oEnabled.GetValue().GetBool(); }
    qCEntity* GetEntity() const { return m_pEntity; }

protected:
    qCEntity* m_pEntity = nullptr;
    const qIEntityGpnFilterSettings* m_pSettings = nullptr;
    qCEntityCpntValuePickerRt m_oEnabled;
};
