// Nearness between entities: a proximity runs an enter query and a stay query (two traverser
// components); a tester sits on the point-network components of the entity to be found. A tester
// the enter query finds is near until the stay query no longer finds it, and its linked component
// is active while any proximity holds it near. A wider stay query gives hysteresis.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "kernel/containers/Vector.h"
#include "kernel/hashing/HashId.h"

class qCEntityCpntGpn;
class qCEntityCpntGpnTraverser;
class qCEntityCpntGpnProximityTester;
class qCGpn;

class qCEntityCpntGpnProximitySettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntGpnProximitySettings, 0x1459AAA8u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCEntityCpntGpnProximitySettings();
    // Enter traverser, tester name, stay traverser (1.1).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oEnterTraverserCpnt{this};
    qCEntityCpntPicker m_oStayTraverserCpnt{this};
    // Empty: any tester.
    qCHashId m_oTesterName;
};

class qCEntityCpntGpnProximity : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntGpnProximity, 0x1459AAD1u)

public:
    static constexpr i32 kPostUpdatePriority = 80;

    qCEntityCpntGpnProximity() = default;
    // A copy keeps the two traverser links; it has joined nothing and knows no tester.
    qCEntityCpntGpnProximity(const qCEntityCpntGpnProximity& other)
        : qIEntityCpnt(other), m_pEnter(other.m_pEnter), m_pStay(other.m_pStay)
    {
    }
    ~qCEntityCpntGpnProximity() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // The enter pass, then the stay pass.
    void PostUpdate(const qSTime& time) override;
    // Without both queries it switches itself off again at once.
    void OnActivate() override;
    void OnDeactivate() override;

    const qCTVector<qCEntityCpntGpnProximityTester*>& GetNear() const { return m_vpNear; }
    // The first tester of the node's component that this proximity accepts; null when none.
    qCEntityCpntGpnProximityTester* FindTester(const qCGpn& node) const;

    void _OnTesterDeactivating(qIEntityCpnt* tester);

private:
    void Leave(qCEntityCpntGpnProximityTester& tester);
    void DropAll();

    qCEntityCpntGpnTraverser* m_pEnter = nullptr;
    qCEntityCpntGpnTraverser* m_pStay = nullptr;
    bool m_bJoined = false;
    qCTVector<qCEntityCpntGpnProximityTester*> m_vpNear;
};

class qCEntityCpntGpnProximityTesterSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntGpnProximityTesterSettings, 0x1459A188u)

public:
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    // Active while at least one proximity holds the tester near.
    qCEntityCpntPicker m_oNearCpnt{this};
};

class qCEntityCpntGpnProximityTester : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntGpnProximityTester, 0x1459A1ACu)

public:
    qCEntityCpntGpnProximityTester() = default;
    // A copy keeps the near link; no proximity or node knows it.
    qCEntityCpntGpnProximityTester(const qCEntityCpntGpnProximityTester& other)
        : qIEntityCpnt(other), m_pNear(other.m_pNear)
    {
    }
    ~qCEntityCpntGpnProximityTester() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // On and off every point-network component of the entity.
    void OnActivate() override;
    void OnDeactivate() override;

    // The near component is asked on at each new proximity, off when the last one leaves.
    void AddProximity(qCEntityCpntGpnProximity* proximity);
    void RemoveProximity(qCEntityCpntGpnProximity* proximity);
    const qCTVector<qCEntityCpntGpnProximity*>& GetProximities() const { return m_vpProximities; }

private:
    void LeaveGpns();

    qIEntityCpnt* m_pNear = nullptr;
    qCTVector<qCEntityCpntGpnProximity*> m_vpProximities;
    qCTVector<qCEntityCpntGpn*> m_vpJoined;
};
