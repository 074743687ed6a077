// The connection to the store client: starts it, signs the player in, lets it work once per frame
// on the main scheduler, unlocks and resets achievements through it, publishes rich presence and
// reads the game language. The client is a qIStoreBackend: the offline local store unless a test
// installs another. Credentials come in through SetCredentials only; this build hands over empty
// ones, and they are never logged.
#pragma once

#include "app/Scheduler.h"
#include "game_framework/Achievements.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/Singleton.h"
#include "kernel/text/String.h"
#include "platform/LocalStore.h"

class qCDovelApi;

// A rich-presence record filled by the game.
struct qSRichPresence : public qCTNodeListNode<qSRichPresence>
{
    qCTString<qChar> m_sKey;    // e.g. "RICH_PRESENCE_MENU"
    qCTString<qChar> m_sStatus; // sent as "status"
    qCTString<qChar> m_sText;
    i32 m_aiValues[4] = {};

    qSRichPresence() = default;
    qSRichPresence(const qSRichPresence& other) : qCTNodeListNode<qSRichPresence>(other) { *this = other; }
    qSRichPresence& operator=(const qSRichPresence& other)
    {
        m_sKey = other.m_sKey;
        m_sStatus = other.m_sStatus;
        m_sText = other.m_sText;
        for (u32 i = 0; i < 4; ++i)
            m_aiValues[i] = other.m_aiValues[i];
        return *this;
    }
};

// The process-wide handler; both null while the connection is not started.
using qFnRichPresenceHandler = void (*)(void* object, const qSRichPresence& record);
void SetRichPresenceHandler(void* object, qFnRichPresenceHandler handler);
bool HasRichPresenceHandler();
// Copies record into the process-wide record and calls the handler with it when one is set.
void PublishRichPresence(const qSRichPresence& record);
const qSRichPresence& GetPublishedRichPresence();

class qCDovelAuthListener : public qIStoreAuthListener
{
public:
    void OnSignInSucceeded() override;
    void OnSignInFailed() override {}
    void OnSignInLost() override {}
};

class qCDovelApi : public qIScheduleStep
{
public:
    static constexpr u32 kLanguageCount = 29;
    static constexpr u32 kUnknownLanguage = 33;

    qCDovelApi() : qIScheduleStep(0) {}

    void Execute(const qSTime& time) override;

    // Needs both credentials set (empty in this build) and a backend.
    void Start();
    void Stop();
    void SetCredentials(const qCTString<qChar>& clientId, const qCTString<qChar>& clientSecret);
    bool IsSignedIn() const;
    bool HasError() const;
    u32 GetStoreLanguageIndex();
    bool GetStoreAchievement(const qCTString<qChar>& name, bool& unlocked);
    bool SetStoreAchievement(const qCTString<qChar>& name);
    // Clears every achievement registered with manager, then stores; false only when not signed in.
    bool ClearStoreAchievements(const qIAchievementsManager& manager);
    void SetRichPresence(const qSRichPresence& record);
    static const char* ErrorTypeName(i32 errorType);
    // The language table; "" for an index beyond it.
    static const char* GetLanguageName(u32 index);

    // The client in use (the local store by default); a test may install its own.
    qIStoreBackend* GetBackend() const { return m_pBackend; }
    void SetBackend(qIStoreBackend* backend) { m_pBackend = backend; }
    // Where Start points the client: the game's user data folder ("" for memory only).
    void SetDataFolder(const qCTString<qChar>& folder) { m_sDataFolder = folder; m_bDataFolderSet = true; }
    bool IsStarted() const { return m_bStarted; }

private:
    qCTString<qChar> m_sClientId;
    qCTString<qChar> m_sClientSecret;
    qCTString<qChar> m_sDataFolder;
    qIStoreBackend* m_pBackend = nullptr;
    qCDovelAuthListener m_oAuthListener;
    bool m_bDataFolderSet = false;
    bool m_bStarted = false;
};

qCDovelApi& GetDovelApi();
qCLocalStore& GetLocalStore();

// Unlocks and resets through the connection; cannot say whether an achievement is unlocked.
class qCDovelAchievementsManager : public qIAchievementsManager
{
public:
    bool IsAvailable() override { return true; }
    bool ResetAll() override;
    bool IsUnlocked(qCAchievement&, bool& unlocked) override
    {
        unlocked = false;
        return false;
    }
    bool Unlock(qCAchievement& achievement) override;
};

// The platform's signed-in users. Declared for platforms whose store signs several users in; this
// program makes no instance, and the interface itself keeps no users: queries answer false or
// nothing, requests are refused.
class qIUserManager : public qCTSingleton<qIUserManager>
{
public:
    using UserListeners = qCDelegateList<void(u32 user)>;

    qIUserManager() = default;
    qIUserManager(const qIUserManager&) = delete;
    qIUserManager& operator=(const qIUserManager&) = delete;
    virtual ~qIUserManager() = default;

    virtual void Update() {}
    virtual bool IsSignedIn(u32 /*user*/) const { return false; }
    virtual bool RequestSignIn(u32 /*user*/) { return false; }
    virtual bool RequestSignOut(u32 /*user*/) { return false; }
    virtual bool GetUserName(u32 /*user*/, qCTString<qChar>& /*out*/) const { return false; }
    u32 GetUserCount() const { return m_vUsers.GetCount(); }

    UserListeners m_oOnSignedIn;
    UserListeners m_oOnSignedOut;
    UserListeners m_oOnUserAdded;
    UserListeners m_oOnUserRemoved;
    qCTVector<u32> m_vUsers;
};

// Start hooks: credentials (9999, start only) and the store itself (3001).
void StoreCredentialsHook(bool start);
void StoreHook(bool start);
