// The scene context that owns what a game persists (a profile, a settings object, save slots) and
// drives their loading, saving and deleting through the saves manager, one request at a time from
// its own step. A game derives from it and answers the classes, the slot count and the file names.
#pragma once

#include "app/Scheduler.h"
#include "game_framework/SavesManager.h"
#include "game_framework/SceneContext.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"

enum ESaveTarget : i32
{
    SaveTarget_Profile = 0,
    SaveTarget_Settings = 1,
    SaveTarget_Slot = 2,
};

struct qSSaveRequest
{
    i32 m_eTarget = SaveTarget_Profile;
    i32 m_eOperation = SaveOperation_Load;
    i32 m_iSlot = -1;
    bool m_bSuccess = false;
    i32 m_eResult = SaveResult_NoResult;
};

class qCSavesSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qCSavesSceneContext, 0x11C4E51Cu)

public:
    using RequestListeners = qCDelegateList<void(qSSaveRequest*)>;

    qCSavesSceneContext();
    ~qCSavesSceneContext() override;

    void Attach(qIGameScene* scene) override;
    void Detach(qIGameScene* scene) override;
    // Frees every queued request; the current one still completes.
    void OnSceneStopped() override { ClearRequests(); }

    // A game puts its loaded objects back to their defaults here.
    virtual void ResetData() {}
    // Starts the front request when none is under way and the saves manager is idle.
    virtual void ProcessRequests();
    // The classes of the three kinds of object; the null class's meta class: none.
    virtual const qIMetaClass* GetProfileClass() const;
    virtual const qIMetaClass* GetSettingsClass() const;
    virtual const qIMetaClass* GetSlotClass() const;
    virtual u32 GetSlotCount() const { return 1; }
    virtual qCTString<qChar> GetProfileFileName() const { return qCTString<qChar>("PlayerProfile"); }
    virtual qCTString<qChar> GetSettingsFileName() const { return qCTString<qChar>("Settings"); }
    virtual qCTString<qChar> GetSlotFileName(u32 /*slot*/) const { return qCTString<qChar>("GameSave"); }

    void RequestLoadProfile() { Request(SaveTarget_Profile, SaveOperation_Load, -1); }
    void RequestSaveProfile() { Request(SaveTarget_Profile, SaveOperation_Save, -1); }
    void RequestDeleteProfile() { Request(SaveTarget_Profile, SaveOperation_Delete, -1); }
    void RequestLoadSettings() { Request(SaveTarget_Settings, SaveOperation_Load, -1); }
    void RequestSaveSettings() { Request(SaveTarget_Settings, SaveOperation_Save, -1); }
    void RequestDeleteSettings() { Request(SaveTarget_Settings, SaveOperation_Delete, -1); }
    void RequestSaveSlot(i32 slot) { Request(SaveTarget_Slot, SaveOperation_Save, slot); }
    void RequestDeleteSlot(i32 slot) { Request(SaveTarget_Slot, SaveOperation_Delete, slot); }
    void RequestLoadAllSlots();

    // Queues a request at the front (an identical queued one makes it a no-op), then processes. A
    // slot request outside the slot vector is refused and logged.
    void Request(i32 target, i32 operation, i32 slot);
    void ClearRequests();
    bool AnySlotExists() const;
    bool SlotExists(u32 slot) const;
    qSSaveBuffer* GetSlotBuffer(u32 slot);
    qSSaveBuffer* GetRequestBuffer(const qSSaveRequest& request);
    void FreeCurrentRequest();
    static const char* GetTargetName(i32 target);
    static const char* GetOperationName(i32 operation);

    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    bool IsEnabled() const { return m_bEnabled; }
    u32 GetQueuedCount() const { return m_vpRequests.GetCount(); }
    // Whether such a request waits in the queue (the one under way is not counted).
    bool IsQueued(i32 target, i32 operation, i32 slot) const;
    const qSSaveRequest* GetCurrentRequest() const { return m_pCurrentRequest; }
    qISerializable* GetProfile() const { return m_pProfile; }
    qISerializable* GetSettings() const { return m_pSettings; }
    qISerializable* GetSlot(u32 slot) const { return slot < m_vpSlots.GetCount() ? m_vpSlots[slot] : nullptr; }
    qSSaveBuffer& GetProfileBuffer() { return m_oProfileBuffer; }
    qSSaveBuffer& GetSettingsBuffer() { return m_oSettingsBuffer; }

    RequestListeners m_oOnRequestStarted;
    RequestListeners m_oOnRequestFinished;

protected:
    qISerializable* m_pProfile = nullptr;
    qSSaveBuffer m_oProfileBuffer;
    qISerializable* m_pSettings = nullptr;
    qSSaveBuffer m_oSettingsBuffer;
    u32 m_uCurrentSlot = 0;
    qCTVector<qISerializable*> m_vpSlots;
    qCTVector<qSSaveBuffer*> m_vSlotBuffers;
    bool m_bEnabled = true;

private:
    void OnFinished(bool ok);
    void Step(const qSTime&) { ProcessRequests(); }
    qISerializable* Create(const qIMetaClass* meta);
    void Destroy(qISerializable*& object);
    qISavesManager::Listeners& FinishedList(i32 operation);

    // Front first.
    qCTVector<qSSaveRequest*> m_vpRequests;
    qSSaveRequest* m_pCurrentRequest = nullptr;
    qCCallScheduleStep m_oStep;
};
