// The debug-draw flags manager: every flag registered so far with its on state, label and editor
// icon, as ids and flags in two parallel vectors searched in registration order. The one instance
// is a static global; it is the current debug-draw flag registry of the layers below. Stored
// settings hold only the flags' states and merge into the registered flags by id.
#pragma once

#include "maths/DebugDrawFlags.h"
#include "kernel/containers/Relocatable.h"
#include "kernel/containers/Vector.h"
#include "meta/Serializable.h"

class qCDebugDrawFlag : public qISerializable
{
    Q_META_CLASS(qCDebugDrawFlag, 0x0FC2BD92u)

public:
    qCDebugDrawFlag() = default;
    qCDebugDrawFlag(const qCDebugDrawFlag&) = default;
    qCDebugDrawFlag& operator=(const qCDebugDrawFlag&) = default;

    // Only the state is stored.
    bool Serialize(qISerializer& s) override;

    bool m_bActive = false;
    qCTString<qChar> m_sLabel; // a flag counts as registered while this is not empty
    qCTString<qChar> m_sIcon;  // relative to the resource root
};

template <>
struct qSIsRelocatable<qCDebugDrawFlag> : std::true_type
{
};

class qCSubject;

// Told when the flags are changed through reflection: the context and the notification's arguments.
struct qSDebugDrawFlagsListener
{
    void* m_pContext = nullptr;
    u32 (*m_pfnFunction)(void* context, const qCSubject& subject, const qCSubject& changed, u32 kind) = nullptr;
};

class qCDebugDrawFlagsMgr : public qISerializable, public qIDebugDrawFlags
{
    Q_META_CLASS(qCDebugDrawFlagsMgr, 0x0FC2BD90u)

public:
    // A new manager becomes the current one; a copy (ids, flags) does not.
    qCDebugDrawFlagsMgr() { SetCurrent(this); }
    qCDebugDrawFlagsMgr(const qCDebugDrawFlagsMgr&) = default;
    qCDebugDrawFlagsMgr& operator=(const qCDebugDrawFlagsMgr&) = default;
    ~qCDebugDrawFlagsMgr() override = default;

    // The current registry when it is a manager.
    static qCDebugDrawFlagsMgr* GetInstance() { return dynamic_cast<qCDebugDrawFlagsMgr*>(qIDebugDrawFlags::GetInstance()); }

    qCDebugDrawFlag& RegisterFlag(u32 id, const qCTStringRef<qChar>& label,
                                  const qCTStringRef<qChar>& icon) override;
    bool IsFlagActive(u32 id) const override;
    bool IsFlagRegistered(u32 id) const override;
    void SetFlagActive(u32 id, bool active) override;
    bool FindFlagByLabel(const qCTStringRef<qChar>& label, u32& out) const override;
    void GetFlagLabel(u32 id, qCTString<qChar>& out) const override;

    // The flag of id (valid until the next insertion or removal), or null.
    qCDebugDrawFlag* FindFlag(u32 id);
    const qCDebugDrawFlag* FindFlag(u32 id) const;
    // Removes the id and its flag; nothing for an unknown id.
    void RemoveFlag(u32 id) override;
    void Clear();
    u32 GetFlagCount() const { return m_vIds.GetCount(); }

    // Writing: the ids, then the flags' states. Reading merges by id: a known flag takes only the
    // stored state, an unknown id is appended unlabelled; a failed read changes nothing.
    bool Serialize(qISerializer& s) override;

    static void _RegisterMembers(qIMetaClass* meta);

    // The member notification of m_vFlags: forwards to the current manager's listener when its
    // context or function is set; 0 otherwise.
    static u32 NotifyFlagsChanged(const qCSubject& subject, const qCSubject& changed, u32 kind);

    // A point-network layer's flag (id = the layer's id), labelled "GPN - " and the layer's name,
    // unless it already has a label.
    void RegisterPointNetworkLayerFlag(u32 layerId, const qCTStringRef<qChar>& layerName);

    // The tool list's entry of the flag at index: shown only while labelled; its tooltip.
    bool IsEntryShown(u32 index) const { return index < m_vFlags.GetCount() && !m_vFlags[index].m_sLabel.IsEmpty(); }
    void GetEntryTooltip(u32 index, qCTString<qChar>& out) const;

    // Merges the stored states of the file at path when it exists (never written back); a file
    // that cannot be read is reported and changes nothing. False only for such a file.
    bool LoadStoredStates(const qCTString<qChar>& path);

    qSDebugDrawFlagsListener m_oListener;

    qCTVector<u32> m_vIds;
    qCTVector<qCDebugDrawFlag> m_vFlags;

private:
    i32 _Find(u32 id) const;
};

// The stored states' file in the resource root.
inline constexpr const char* kDebugDrawFlagsFileName = "DebugDrawFlags.ot";

// Registers the engine's flags in table order; a flag already there keeps its state.
void RegisterEngineDebugDrawFlags(qCDebugDrawFlagsMgr& manager);

// Start hook 1750: registers the engine's flags and merges the stored states of the resource
// root's DebugDrawFlags.ot at start; empties the manager at stop.
void RegisterEngineDebugDrawFlagsHook(bool start);
