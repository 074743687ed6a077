/*
 * Links achievements and rich presence to a store backend, falling back to the local store when
 * none is set. Start initialises the backend, signs in, takes over the rich presence handler and
 * joins the main scheduler, whose steps keep the backend processing through Execute; Stop takes
 * these apart again. Achievement calls pass from the manager through the API to the backend, and
 * the backend's error state tells whether they worked. Credentials must be set before Start, which
 * hands them to Init.
 */
#include "game_framework/StoreConnection.h"

#include "app/CommandLine.h"
#include "kernel/files/UserFolders.h"
#include "kernel/system/Log.h"
#include "kernel/system/Process.h"
#include "kernel/system/StartHook.h"
#include "platform/UserFolders.h"

#include <string>

namespace
{
// Passed back to the handler as its first argument, so the two are always set together.
void* gpRichPresenceObject = nullptr;
qFnRichPresenceHandler gpfnRichPresence = nullptr;

// The position in this table is the language index, so entries must not be moved or removed:
// english is 0, greek 13 and turkish 26.
const char* const kLanguages[qCDovelApi::kLanguageCount] = {
    "english", "french",  "german",    "spanish",   "italian",  "portuguese", "dutch",     "norwegian",
    "swedish", "finnish", "polish",    "czech",     "",         "greek",      "romanian",  "bulgarian",
    "hungarian", "ukrainian", "russian", "japanese", "schinese", "tchinese",  "koreana",   "brazilian",
    "danish",  "thai",    "turkish",   "",          "",
};

// The object must be the qCDovelApi that Start registered, since the cast is unchecked.
void RichPresenceThunk(void* object, const qSRichPresence& record)
{
    static_cast<qCDovelApi*>(object)->SetRichPresence(record);
}

// The "-loc" code: the text after "-loc" and one separator (-loc=FR, -loc:FR); only the first
// such argument counts.
std::string GetLocCode()
{
    const char* value = FindArgumentValue(qSApplicationArgs::GetInstance(), "-loc");
    // An empty value has to return here, because skipping a separator would step past the end of
    // the text.
    if (!value || !*value)
        return {};
    return std::string(value + 1);
}

qSRichPresence gRichPresence;
} // namespace

void SetRichPresenceHandler(void* object, qFnRichPresenceHandler handler)
{
    gpRichPresenceObject = object;
    gpfnRichPresence = handler;
}

bool HasRichPresenceHandler()
{
    return gpfnRichPresence != nullptr;
}

void PublishRichPresence(const qSRichPresence& record)
{
    // Kept even without a handler, so the latest record can still be asked for. A handler
    // installed later is first called at the next publish.
    gRichPresence = record;
    if (gpfnRichPresence)
        gpfnRichPresence(gpRichPresenceObject, gRichPresence);
}

const qSRichPresence& GetPublishedRichPresence()
{
    return gRichPresence;
}

qCLocalStore& GetLocalStore()
{
    // Built on first use, so it is ready for callers that run during static initialisation.
    static qCLocalStore s_Store;
    return s_Store;
}

qCDovelApi& GetDovelApi()
{
    static qCDovelApi s_Api;
    return s_Api;
}

void qCDovelAuthListener::OnSignInSucceeded()
{
    if (qIStoreBackend* backend = GetDovelApi().GetBackend())
        backend->RequestUserStatsAndAchievements();
}

void qCDovelApi::Execute(const qSTime&)
{
    if (m_pBackend && m_bStarted)
        m_pBackend->ProcessData();
}

void qCDovelApi::Start()
{
    if (m_bStarted)
        return;
    if (!m_pBackend)
        m_pBackend = &GetLocalStore();
    // A folder set beforehand takes precedence. Otherwise the default is adopted only if it could
    // be created, and m_sDataFolder stays as it was if not.
    if (!m_bDataFolderSet)
    {
        // The store keeps its file beside the game's saves, never in the working folder.
        std::string home;
        if (GetPlatformDataHome(home))
        {
            home += "/Tiklins";
            if (CreatePlatformUserFolder(home))
                m_sDataFolder = qCTString<qChar>(home.c_str());
        }
    }
    // Only the local store has these settings and load results; for another backend the cast gives
    // null and the related steps are skipped. The settings go in before Init so that they already
    // apply during it.
    auto* localStore = dynamic_cast<qCLocalStore*>(m_pBackend);
    if (localStore)
    {
        localStore->SetLanguageOverride(GetLocCode());
        localStore->RefuseWrites(!AreUserFilesWritable());
    }
    m_pBackend->Init(m_sClientId.CStr() ? m_sClientId.CStr() : "", m_sClientSecret.CStr() ? m_sClientSecret.CStr() : "",
                     m_sDataFolder.CStr() ? m_sDataFolder.CStr() : "");
    if (localStore && localStore->GetLoadResult() == qCLocalStore::ELoad::Damaged)
    {
        if (localStore->GetSetAsidePath().empty())
            qLogWarn("Local store: \"%s\" is damaged (%s); left in place and not written, achievements start empty",
                     localStore->GetFilePath().c_str(), localStore->GetLoadProblem().c_str());
        else
            qLogWarn("Local store: \"%s\" is damaged (%s); kept as \"%s\", achievements start empty",
                     localStore->GetFilePath().c_str(), localStore->GetLoadProblem().c_str(),
                     localStore->GetSetAsidePath().c_str());
    }
    else if (localStore && localStore->GetLoadResult() == qCLocalStore::ELoad::Loaded)
    {
        // What earlier runs unlocked, named once at start.
        std::string names;
        // Two entries A and B give "A", "B" in quotes, with the comma added only from the second
        // on.
        for (const qSLocalStoreEntry& entry : localStore->GetEntries())
            names += (names.empty() ? "\"" : ", \"") + entry.m_sName + "\"";
        qLogInfo("Local store: %zu achievements kept%s%s", localStore->GetEntries().size(), names.empty() ? "" : ": ",
                 names.c_str());
    }
    else if (localStore && localStore->GetLoadResult() == qCLocalStore::ELoad::Unreadable)
        qLogError("Local store: \"%s\" cannot be read (%s); it is left as it is and not written this run, "
                  "achievements start empty",
                  localStore->GetFilePath().c_str(), localStore->GetLoadProblem().c_str());
    // Registered before SignIn, so that a success announced during SignIn or ProcessData still
    // reaches the listener.
    m_pBackend->RegisterAuthListener(&m_oAuthListener);
    m_pBackend->SignIn();
    m_pBackend->ProcessData();
    SetRichPresenceHandler(this, &RichPresenceThunk);
    m_bStarted = true;
    if (qCMainScheduler* scheduler = qCMainScheduler::GetInstance())
        scheduler->AddStep(this);
}

void qCDovelApi::Stop()
{
    if (!m_bStarted)
        return;
    // Removed first, so that no record is passed to a backend that is shutting down.
    SetRichPresenceHandler(nullptr, nullptr);
    // Start may have found no scheduler, so the step is unlinked only if it is in a list.
    if (GetList())
    {
        if (qCMainScheduler* scheduler = qCMainScheduler::GetInstance())
            scheduler->UnlinkStep(this);
    }
    m_pBackend->UnregisterAuthListener(&m_oAuthListener);
    m_pBackend->Shutdown();
    // The backend pointer is kept, so a later Start uses the same one again.
    m_bStarted = false;
}

void qCDovelApi::SetCredentials(const qCTString<qChar>& clientId, const qCTString<qChar>& clientSecret)
{
    m_sClientId = clientId;
    m_sClientSecret = clientSecret;
}

bool qCDovelApi::IsSignedIn() const
{
    return m_bStarted && m_pBackend && m_pBackend->IsSignedIn();
}

// Reads the backend's current error, so it has to be asked directly after the call it should
// judge.
bool qCDovelApi::HasError() const
{
    return m_pBackend && m_pBackend->GetError() != kStoreNoError;
}

u32 qCDovelApi::GetStoreLanguageIndex()
{
    char buffer[64] = {};
    if (m_pBackend)
        m_pBackend->GetCurrentGameLanguage(buffer, sizeof(buffer));
    // Guarantees an end to the text even if the backend fills all 64 bytes.
    buffer[63] = '\0';
    const qCTStringRef<qChar> name(buffer);
    for (u32 i = 0; i < kLanguageCount; ++i)
    {
        if (name == qCTStringRef<qChar>(kLanguages[i]))
            return i;
    }
    return kUnknownLanguage;
}

const char* qCDovelApi::GetLanguageName(u32 index)
{
    return index < kLanguageCount ? kLanguages[index] : "";
}

// The result tells whether the query worked, not whether the achievement is unlocked: a locked one
// answers true with unlocked false.
bool qCDovelApi::GetStoreAchievement(const qCTString<qChar>& name, bool& unlocked)
{
    unlocked = false;
    if (!m_pBackend)
        return false;
    u32 time = 0;
    m_pBackend->GetAchievement(name.CStr() ? name.CStr() : "", unlocked, time);
    return !HasError();
}

namespace
{
// Stores the unlocks; a local store file that cannot be written is named.
void StoreAndReport(qIStoreBackend& backend)
{
    backend.StoreStatsAndAchievements();
    const auto* localStore = dynamic_cast<const qCLocalStore*>(&backend);
    if (localStore && !localStore->GetWriteProblem().empty())
        qLogError("Local store: \"%s\" cannot be written (%s); the achievements are kept for the next store",
                  localStore->GetFilePath().c_str(), localStore->GetWriteProblem().c_str());
}
} // namespace

bool qCDovelApi::SetStoreAchievement(const qCTString<qChar>& name)
{
    if (!m_pBackend)
        return false;
    const char* text = name.CStr() ? name.CStr() : "";
    // The local store names each new unlock once; one it holds already stays silent.
    const auto* localStore = dynamic_cast<const qCLocalStore*>(m_pBackend);
    // The count before and after reveals a new unlock: 3 entries growing to 4 are logged, 3
    // staying 3 are not.
    const std::size_t before = localStore ? localStore->GetEntries().size() : 0;
    m_pBackend->SetAchievement(text);
    // A refused unlock returns before anything is stored; the test at the end then covers the
    // store itself.
    if (HasError())
        return false;
    if (localStore && localStore->GetEntries().size() > before)
        qLogInfo("Local store: achievement \"%s\" unlocked", text);
    StoreAndReport(*m_pBackend);
    return !HasError();
}

// Being signed in implies a backend, so none is tested for below. The changes are stored once,
// after the whole list is cleared.
bool qCDovelApi::ClearStoreAchievements(const qIAchievementsManager& manager)
{
    if (!IsSignedIn())
        return false;
    for (qCAchievement* achievement : manager.GetAchievements())
        m_pBackend->ClearAchievement(achievement->GetName().CStr() ? achievement->GetName().CStr() : "");
    StoreAndReport(*m_pBackend);
    return true;
}

void qCDovelApi::SetRichPresence(const qSRichPresence& record)
{
    // An empty status is ignored, so the one sent before stays in place.
    if (record.m_sStatus.IsEmpty() || !m_pBackend)
        return;
    m_pBackend->SetRichPresence("status", record.m_sStatus.CStr());
    qLog(qSLogLevel::Debug, "Rich presence: %s", record.m_sStatus.CStr());
}

const char* qCDovelApi::ErrorTypeName(i32 errorType)
{
    switch (errorType)
    {
    case StoreError_UnauthorizedAccess:
        return "UNAUTHORIZED_ACCESS";
    case StoreError_InvalidArgument:
        return "INVALID_ARGUMENT";
    case StoreError_InvalidState:
        return "INVALID_STATE";
    case StoreError_RuntimeError:
        return "RUNTIME_ERROR";
    default:
        return "UNKNOWN_ERROR";
    }
}

bool qCDovelAchievementsManager::ResetAll()
{
    return GetDovelApi().ClearStoreAchievements(*this);
}

// Without a sign-in the backend is not called and the answer is false.
bool qCDovelAchievementsManager::Unlock(qCAchievement& achievement)
{
    qCDovelApi& api = GetDovelApi();
    return api.IsSignedIn() && api.SetStoreAchievement(achievement.GetName());
}

void StoreCredentialsHook(bool start)
{
    // No credentials are built in: the offline store needs none.
    if (start)
        GetDovelApi().SetCredentials(qCTString<qChar>(), qCTString<qChar>());
}

// Both branches are harmless to repeat, since Start and Stop return early when there is nothing to
// do.
void StoreHook(bool start)
{
    if (start)
        GetDovelApi().Start();
    else
        GetDovelApi().Stop();
}

namespace
{
qSInitHook gStoreCredentialsHook(&StoreCredentialsHook, 9999);
qSInitHook gStoreHook(&StoreHook, 3001);
#ifndef Q_NO_STORE
// Registers itself as the achievements service during static initialisation.
qCDovelAchievementsManager gDovelAchievementsManager;
#endif
} // namespace
