// Entity test helpers: a scene host with the five phase schedulers and a deferred queue, and a
// component class that writes what happens to it into a shared journal.
#pragma once

#include "entity/Entity.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntitySceneHost.h"

#include <functional>
#include <string>
#include <vector>

class CTestEntityHost : public qIEntitySceneHost
{
public:
    qCScheduler* GetPhaseScheduler(EEntityPhase phase) override { return &m_aoSchedulers[phase]; }
    f32 GetSceneTime() const override { return m_fSceneTime; }
    void QueueDeferredCall(const DeferredCall& call) override { m_vCalls.push_back(call); }
    void RemoveDeferredCalls(const void* object) override
    {
        std::erase_if(m_vCalls, [object](const DeferredCall& call) { return call.m_pObject == object; });
    }
    void OnEntitySpawnStateChanged(qCEntity*, bool entered) override { m_iInScene += entered ? 1 : -1; }
    bool IsAnimationThreading() const override { return m_bAnimationThreading; }
    i32 GetAnimationSplitThreshold() const override { return m_iAnimationSplitThreshold; }

    // Runs the queued calls, those queued meanwhile included.
    void Flush()
    {
        while (!m_vCalls.empty())
        {
            const DeferredCall call = m_vCalls.front();
            m_vCalls.erase(m_vCalls.begin());
            call();
        }
    }
    void RunPhase(EEntityPhase phase, f32 elapsed)
    {
        qSTime time;
        time.Advance(elapsed);
        m_aoSchedulers[phase].Update(time);
    }

    qCScheduler m_aoSchedulers[EntityPhase_Count];
    std::vector<DeferredCall> m_vCalls;
    f32 m_fSceneTime = 0.0f;
    i32 m_iInScene = 0;
    bool m_bAnimationThreading = false;
    i32 m_iAnimationSplitThreshold = 30;
};

// Writes "<name>+" on activation and "<name>-" on deactivation, and "<name>@<elapsed>" per step
// phase call, into the journal.
class CJournalCpnt : public qIEntityCpnt
{
    Q_META_CLASS(CJournalCpnt, 0x7E6C0101u)

public:
    static std::string s_sJournal;

    void OnActivate() override;
    void OnDeactivate() override;
    void StepUpdate(const qSTime& time) override;
    void UnscaledUpdate(const qSTime& time) override;
    std::string Name() const;

    // Run from OnActivate / OnDeactivate when set.
    std::function<void(CJournalCpnt*)> m_fnOnActivate;
    std::function<void(CJournalCpnt*)> m_fnOnDeactivate;
    // Phase joined while active (-1: none).
    i32 m_iStepPriority = -1;
};

class CJournalCpntSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(CJournalCpntSettings, 0x7E6C0102u)

public:
    CJournalCpntSettings() = default;
    explicit CJournalCpntSettings(const char* name) { m_oName.SetNameString(qCTString<qChar>(name)); }
    const qIMetaClass* GetCpntMetaClass() const override { return CJournalCpnt::s_pMetaClass; }
};

// A second component class: kind tests and shared phase steps.
class COtherCpnt : public CJournalCpnt
{
    Q_META_CLASS(COtherCpnt, 0x7E6C0103u)
};

class COtherCpntSettings : public CJournalCpntSettings
{
    Q_META_CLASS(COtherCpntSettings, 0x7E6C0104u)

public:
    using CJournalCpntSettings::CJournalCpntSettings;
    const qIMetaClass* GetCpntMetaClass() const override { return COtherCpnt::s_pMetaClass; }
};

// A state stream over a vector of values.
class CMemoryStateStream : public qIEntityStateStream
{
public:
    bool IsWriting() const override { return m_bWriting; }
    bool SerializeBool(bool& value) override
    {
        if (m_bWriting)
            m_vValues.push_back(value ? 1.0f : 0.0f);
        else
            value = m_vValues.at(m_uRead++) != 0.0f;
        return true;
    }
    bool SerializeFloat(f32& value) override
    {
        if (m_bWriting)
            m_vValues.push_back(value);
        else
            value = m_vValues.at(m_uRead++);
        return true;
    }
    bool m_bWriting = true;
    std::vector<f32> m_vValues;
    size_t m_uRead = 0;
};

// A provider answering list.
inline const qCEntityPersistentDataList* ProvidePersistentData(qCEntityPersistentDataList* list)
{
    return list;
}
inline qCEntityPersistentDataProvider MakePersistentDataProvider(qCEntityPersistentDataList* list)
{
    return qCEntityPersistentDataProvider::FromFunction<&ProvidePersistentData>(list);
}
