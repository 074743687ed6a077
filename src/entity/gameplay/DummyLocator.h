// The dummy locator: a 3D node component whose node follows a dummy game object named by a
// pointer, or the entity itself when the pointer finds nothing, and which tells its listeners
// whether the dummy was found.
#pragma once

#include "entity/EntityCpnt3dNode.h"
#include "game_objects/DummyGo.h"
#include "meta/GoPtr.h"

class qCEntityCpntDummyLocatorSettings : public qCEntityCpnt3dNodeSettings
{
    Q_META_CLASS(qCEntityCpntDummyLocatorSettings, 0x1510DD88u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;

    qCEntityCpntDummyLocatorSettings() = default;

    // The node settings, then the pointer.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Resolves the pointer and places the node in the world.
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    // A dummy in a "level:" context keeps its target.
    void Reresolve() override { m_oDummy._Reresolve(); }

    qCTGoPtr<qCDummyGo> m_oDummy{this, 3};
};

class qCEntityCpntDummyLocator : public qCEntityCpnt3dNode
{
    Q_META_CLASS(qCEntityCpntDummyLocator, 0x1510DD89u)

public:
    static constexpr u32 kDummyFoundValueId = 0x0FF0DBEDu;
    // Answered, never called.
    static constexpr u32 kUnusedValueId = 0x0FF0DBECu;

    qCEntityCpntDummyLocator() = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    // The node takes the dummy's world place, or the entity's.
    void UpdateTransform() override;

    qCDummyGo* GetDummy() const { return m_pDummy; }

private:
    qCDummyGo* m_pDummy = nullptr;
    qCEntityValueListeners m_vDummyFoundListeners;
    qCEntityValueListeners m_vUnusedListeners;
};
