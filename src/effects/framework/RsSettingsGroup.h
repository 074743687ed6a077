// Ordered lists of effect settings of one kind (owned by the group) and the matching lists of
// runtimes (owned by the pool). An effect runtime keeps one pool per group of its settings and
// synchronises it whenever its settings are applied: one runtime per entry, same order, each of
// its entry's runtime class. Runtimes are rebuilt only when the list of kinds changed.
#pragma once

#include "effects/framework/RsRuntime.h"
#include "kernel/containers/Vector.h"

class qCRsRuntimePool
{
public:
    qCRsRuntimePool() = default;
    qCRsRuntimePool(const qCRsRuntimePool&) = delete;
    qCRsRuntimePool& operator=(const qCRsRuntimePool&) = delete;
    virtual ~qCRsRuntimePool() { Clear(); }

    // Each runtime in order: removed hook, settings dropped, disposed; then the array is freed.
    void Clear();
    // Added hook, then appended; the pool owns the runtime.
    void AddRuntime(qIRsRuntime* runtime);
    // runtime is one of the pool's: taken out, removed hook, settings dropped, disposed.
    void RemoveRuntime(qIRsRuntime* runtime);
    // Visits in order; false as soon as a visit says stop.
    bool Traverse(qIRsRuntimeTraverser& traverser) const;

    u32 GetCount() const { return m_vpRuntimes.GetCount(); }
    u32 GetCapacity() const { return m_vpRuntimes.GetCapacity(); }
    qIRsRuntime* GetRuntime(u32 index) const { return m_vpRuntimes[index]; }

protected:
    virtual void _OnRuntimeAdded(qIRsRuntime*) {}
    virtual void _OnRuntimeRemoved(qIRsRuntime*) {}

private:
    friend class qIRsSettingsGroup;
    qCTVector<qIRsRuntime*> m_vpRuntimes;
};

template <class T>
class qCTRsRuntimePool : public qCRsRuntimePool
{
public:
    T* Get(u32 index) const { return static_cast<T*>(GetRuntime(index)); }
};

class qIRsSettingsGroup : public qISerializable
{
    Q_META_CLASS(qIRsSettingsGroup, 0x04BEC305u)

public:
    static constexpr u32 kSettingsMemberId = 0x04BC3449u;

    qIRsSettingsGroup() = default;
    qIRsSettingsGroup(const qIRsSettingsGroup&) = delete;
    qIRsSettingsGroup& operator=(const qIRsSettingsGroup&) = delete;
    // Disposes of every entry in order.
    ~qIRsSettingsGroup() override;

    // The entry list as one vector of object references. Reading first disposes of the entries
    // held.
    bool Serialize(qISerializer& s) override;

    // The element kind (what an editor may add).
    virtual qIMetaClass* GetSettingsMetaClass() const = 0;
    // Appends; the group owns settings.
    virtual void AddSettings(qIRsSettings* settings);
    // Removes the first entry equal to settings and disposes of it; not an entry: nothing.
    virtual void RemoveSettings(qIRsSettings* settings);
    // Adds a copy made through the binary form; nothing when the copy fails.
    virtual void AddSettingsCopy(const qIRsSettings& settings);

    u32 GetCount() const { return m_vpSettings.GetCount(); }
    qIRsSettings* GetSettings(u32 index) const { return m_vpSettings[index]; }

    // Keeps the pool's runtimes when their classes match the entries' in order (they re-bind);
    // otherwise rebuilds it. An entry without a buildable runtime class gets no runtime (said
    // once per rebuild).
    void SyncRuntimePool(qCRsRuntimePool& pool) const;

    qCTVector<qIRsSettings*> m_vpSettings;

protected:
    static void _RegisterMembers(qIMetaClass* meta);

private:
    void DisposeAll();
};

template <class T>
class qCTRsSettingsGroup : public qIRsSettingsGroup
{
public:
    qIMetaClass* GetSettingsMetaClass() const override { return T::GetStaticMetaClass(); }
};

// Member-registration callbacks of the concrete groups of the three-group effects: their labels.
void FillEmittersGroupClass(qIMetaClass* meta);
void FillEffectorsGroupClass(qIMetaClass* meta);
void FillRenderersGroupClass(qIMetaClass* meta);
