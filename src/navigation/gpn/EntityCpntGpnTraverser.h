// The entity's point-network query service: its settings hold the queries (entity traversers) of
// one world with their shared settings; while active their cores stay attached to the world, and
// callers (detectors, attacks...) run them all with Traverse. The component decides which nodes
// may be returned: each once, never the own entity's unless marked findable by it.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/gameplay/GpnQueries.h"
#include "navigation/gpn/EntityGpnFilters.h"
#include "navigation/gpn/EntityGpnTraversers.h"

class qCEntityCpntGpn;
class qCEntityCpntGpnSettings;

class qCEntityCpntGpnTraverserSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntGpnTraverserSettings, 0x0DD74CE8u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 18;
    // The first stored form of a query list: one inline query came before.
    static constexpr u16 kOldestMinor = 15;

    qCEntityCpntGpnTraverserSettings() = default;
    qCEntityCpntGpnTraverserSettings(const qCEntityCpntGpnTraverserSettings&) = delete;
    qCEntityCpntGpnTraverserSettings& operator=(const qCEntityCpntGpnTraverserSettings&) = delete;
    ~qCEntityCpntGpnTraverserSettings() override;

    // Base, common settings, the queries (1.15: taking the common old origin), the filters (1.17;
    // before, a line-of-sight filter from the former switch). Before 1.15, the one inline query.
    bool Serialize(qISerializer& s) override;
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    // Take ownership.
    void AddTraverser(qIEntityGpnTraverserSettings* traverser);
    void AddFilter(qIEntityGpnFilterSettings* filter);

    qCEntityGpnTraverserCommonSettings m_oCommon;
    qCTVector<qIEntityGpnTraverserSettings*> m_vpTraversers; // owned, in run order
    qCTVector<qIEntityGpnFilterSettings*> m_vpFilters; // owned; every one must accept a node

private:
    bool SerializeInlineForm(qISerializer& s, u32 minor);
    void Clear();
};

class qCEntityCpntGpnTraverser : public qIEntityCpnt, public qIEntityGpnTraverserCpnt
{
    Q_META_CLASS(qCEntityCpntGpnTraverser, 0x0DD74CE5u)

public:
    qCEntityCpntGpnTraverser() = default;
    // The traversers and filters are the source's: a copy starts without them, as unresolved,
    // and keeps the links to its entity's node.
    qCEntityCpntGpnTraverser(const qCEntityCpntGpnTraverser& other)
        : qIEntityCpnt(other), qIEntityGpnTraverserCpnt(other), m_pOwnGpn(other.m_pOwnGpn),
          m_pOwnGpnSettings(other.m_pOwnGpnSettings)
    {
    }
    ~qCEntityCpntGpnTraverser() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Every query in order, appending nodes not yet in out.
    void TraverseGpn(qCTVector<qCGpn*>& out) override;
    // Own-entity rule, duplicates, then every filter for nodes of entity components.
    virtual bool AcceptGpn(const qCGpn* node);
    bool IsFramedByLocator() const override { return false; }
    qCMatrix4 GetLocatorMatrix() const override;
    // The world's id: its debug-draw flag.
    u32 GetDebugDrawFlagId() const override;
    void DebugDrawTraversals(qCImRenderer* renderer, const qCColor& color) override;
    // The traversals in blue when the settings or the view ask for them.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;

    u32 GetTraverserCount() const { return m_uTraverserCount; }
    qIEntityGpnTraverser* GetTraverser(u32 index) const
    {
        return index < kInlineTraversers ? m_apTraversers[index] : m_vpMoreTraversers[index - kInlineTraversers];
    }

private:
    const qCEntityCpntGpnTraverserSettings* GetTraverserSettings() const
    {
        return static_cast<const qCEntityCpntGpnTraverserSettings*>(m_pSettings);
    }
    static bool Accept(void* context, const qCGpn* node);
    void AddTraverser(qIEntityGpnTraverser* traverser);
    void DeleteTraversers();

    // Most components hold one or two queries: kept in the component itself, a step reads no
    // separate array (one cold line less per entity in a large scene).
    static constexpr u32 kInlineTraversers = 2;
    qIEntityGpnTraverser* m_apTraversers[kInlineTraversers] = {}; // owned, then m_vpMoreTraversers
    u32 m_uTraverserCount = 0;
    qCTVector<qIEntityGpnTraverser*> m_vpMoreTraversers; // owned
    qCTVector<qIEntityGpnFilter*> m_vpFilters;       // owned
    qCTVector<qCGpn*>* m_pOutput = nullptr;
    i32 m_iCurrent = -1;
    // The entity's own node component last met by a query (compared, never read) and its
    // settings; a component's settings are set once, when it is made.
    const qCEntityCpntGpn* m_pOwnGpn = nullptr;
    const qCEntityCpntGpnSettings* m_pOwnGpnSettings = nullptr;
};
