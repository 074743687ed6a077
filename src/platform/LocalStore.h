// The store client as the game sees it (qIStoreBackend), and the one that ships: an offline local
// store. Sign-in succeeds locally at the next ProcessData (or fails, or is lost, when told so);
// unlocked achievements and their unlock times live in a small text file in the game's user data
// folder, replaced atomically; rich presence is only kept; the language comes from an override
// (the "-loc" code), else the locale, else English. Credentials are accepted and dropped: nothing
// here keeps, writes or shows them. No network.
#pragma once

#include "platform/Types.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// Error types as the store names them; GetError answers kStoreNoError after a call that worked.
enum EStoreError : i32
{
    kStoreNoError = -1,
    StoreError_UnauthorizedAccess = 0,
    StoreError_InvalidArgument = 1,
    StoreError_InvalidState = 2,
    StoreError_RuntimeError = 3,
};

// Receives sign-in results from inside ProcessData.
class qIStoreAuthListener
{
public:
    virtual ~qIStoreAuthListener() = default;
    virtual void OnSignInSucceeded() = 0;
    virtual void OnSignInFailed() = 0;
    virtual void OnSignInLost() = 0;
};

class qIStoreBackend
{
public:
    virtual ~qIStoreBackend() = default;
    // dataFolder: where the store keeps its files (empty: memory only).
    virtual void Init(const char* clientId, const char* clientSecret, const char* dataFolder) = 0;
    virtual void RegisterAuthListener(qIStoreAuthListener* listener) = 0;
    virtual void UnregisterAuthListener(qIStoreAuthListener* listener) = 0;
    virtual void SignIn() = 0;
    virtual void ProcessData() = 0;
    virtual bool IsSignedIn() const = 0;
    virtual void RequestUserStatsAndAchievements() = 0;
    virtual void GetAchievement(const char* name, bool& unlocked, u32& unlockTime) = 0;
    virtual void SetAchievement(const char* name) = 0;
    virtual void ClearAchievement(const char* name) = 0;
    virtual void StoreStatsAndAchievements() = 0;
    virtual i32 GetError() const = 0;
    virtual void SetRichPresence(const char* key, const char* value) = 0;
    // Writes the game language's name, zero-terminated, into buffer (size bytes).
    virtual void GetCurrentGameLanguage(char* buffer, u32 size) = 0;
    virtual void Shutdown() = 0;
};

// One unlocked achievement of the store file.
struct qSLocalStoreEntry
{
    std::string m_sName;
    u32 m_uUnlockTime = 0;
};

// The store file: the line "QLOCALSTORE 1", then one line "A <unlock time> <name>" per unlocked
// achievement (time in decimal seconds, name of 1 to kMaxNameLength bytes without control
// characters, each name once). Anything else is damage: false, with problem saying where.
bool ParseLocalStoreText(const char* data, std::size_t size, std::vector<qSLocalStoreEntry>& out,
                         std::string& problem);
std::string FormatLocalStoreText(const std::vector<qSLocalStoreEntry>& entries);

// The store's language name for a locale ("fr_FR.UTF-8" gives "french", "pt_BR" "brazilian") or
// a bare code ("FR"); "" when unknown.
std::string StoreLanguageFromLocale(const char* locale);

class qCLocalStore : public qIStoreBackend
{
public:
    static constexpr u32 kMaxNameLength = 255;
    static constexpr const char* kFileName = "achievements.ob";

    enum class ESignIn
    {
        Succeed,
        Fail,
        Lose, // succeeds, then is lost at the following ProcessData
    };
    // What Init found of the file.
    enum class ELoad
    {
        Memory,  // no data folder
        Missing, // no file yet: empty
        Loaded,
        Damaged,    // malformed: set aside as "<file>.bad" (then ".bad.2", ...), empty
        Unreadable, // cannot be opened or read (permissions, not a regular file): left as it is,
                    // empty, never written by this run
    };
    // Set-aside copies kept before a damaged file is left in place instead.
    static constexpr u32 kMaxSetAsideCopies = 100;

    void Init(const char* clientId, const char* clientSecret, const char* dataFolder) override;
    void RegisterAuthListener(qIStoreAuthListener* listener) override;
    void UnregisterAuthListener(qIStoreAuthListener* listener) override;
    void SignIn() override;
    void ProcessData() override;
    bool IsSignedIn() const override { return m_bSignedIn; }
    void RequestUserStatsAndAchievements() override {}
    void GetAchievement(const char* name, bool& unlocked, u32& unlockTime) override;
    void SetAchievement(const char* name) override;
    void ClearAchievement(const char* name) override;
    void StoreStatsAndAchievements() override;
    i32 GetError() const override { return m_iError; }
    void SetRichPresence(const char* key, const char* value) override;
    void GetCurrentGameLanguage(char* buffer, u32 size) override;
    void Shutdown() override;

    // Settings of this store.
    void SetSignInOutcome(ESignIn outcome) { m_eSignIn = outcome; }
    // A "-loc" code or a language name; empty: the locale decides.
    void SetLanguageOverride(const std::string& language) { m_sLanguageOverride = language; }
    // The next count calls that can fail report error instead.
    void FailNextCalls(i32 error, u32 count);

    // Another instance owns the user's files: nothing is written from the next Init on.
    void RefuseWrites(bool refuse) { m_bWritesRefused = refuse; }
    // Whether this run writes no file (writes refused, or a file it could not read or set aside).
    bool IsReadOnly() const { return m_bReadOnly; }

    ELoad GetLoadResult() const { return m_eLoad; }
    // Where a damaged file was set aside (empty otherwise).
    const std::string& GetSetAsidePath() const { return m_sSetAsidePath; }
    // Why the file was set aside (empty otherwise).
    const std::string& GetLoadProblem() const { return m_sLoadProblem; }
    const std::string& GetFilePath() const { return m_sFilePath; }
    // Why the last store could not write the file (empty after a store that wrote it).
    const std::string& GetWriteProblem() const { return m_sWriteProblem; }
    std::string GetRichPresence(const std::string& key) const;
    const std::vector<qSLocalStoreEntry>& GetEntries() const { return m_vEntries; }
    bool IsStarted() const { return m_bStarted; }

private:
    bool TakeInjectedError();
    // False, with the error set, when an injected error or a signed-out user ends the call.
    bool MayCall();
    void Load();

    std::vector<qIStoreAuthListener*> m_vListeners;
    std::vector<qSLocalStoreEntry> m_vEntries;
    std::map<std::string, std::string> m_mRichPresence;
    std::string m_sFilePath;
    std::string m_sLoadProblem;
    std::string m_sSetAsidePath;
    std::string m_sWriteProblem;
    std::string m_sLanguageOverride;
    ESignIn m_eSignIn = ESignIn::Succeed;
    ELoad m_eLoad = ELoad::Memory;
    i32 m_iError = kStoreNoError;
    i32 m_iInjectedError = kStoreNoError;
    u32 m_uInjectedCount = 0;
    bool m_bStarted = false;
    bool m_bSignInPending = false;
    bool m_bLosePending = false;
    bool m_bSignedIn = false;
    bool m_bDirty = false;
    bool m_bReadOnly = false;
    bool m_bWritesRefused = false;
};
