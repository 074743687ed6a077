// Event groups around bank sets: a list naming a bank set and the groups whose sample data level
// data wants kept loaded (the banks have no groups, so the list tracks requests and a loaded
// state), the object that loads such a list on its first request and unloads it at its last
// release (the count is saved), and the cooker that copies a bank set with every bank it lists
// into the cooked tree, the banks taken from a per-platform folder.
#pragma once

#include "audio_video/fmod/EventProject.h"
#include "game_objects/GameObject.h"
#include "game_objects/GoState.h"
#include "resources/ResourceCooker.h"

class qCFModEventGroupsList;

class qCFModEventGroupsListGroup : public qISerializable
{
    Q_META_CLASS(qCFModEventGroupsListGroup, 0x22B7u)

public:
    qCFModEventGroupsListGroup() = default;
    // The name only: the copy's owner is the list that takes it.
    qCFModEventGroupsListGroup(const qCFModEventGroupsListGroup& other) : qISerializable(other), m_sName(other.m_sName) {}
    qCFModEventGroupsListGroup& operator=(const qCFModEventGroupsListGroup& other)
    {
        m_sName = other.m_sName;
        return *this;
    }

    qCTString<qChar> m_sName;
    qCFModEventGroupsList* m_pOwner = nullptr; // not owned
};

template <>
struct qSIsRelocatable<qCFModEventGroupsListGroup> : std::true_type
{
};

class qCFModEventGroupsList : public qISerializable
{
    Q_META_CLASS(qCFModEventGroupsList, 0x22B4u)

public:
    qCFModEventGroupsList() = default;
    qCFModEventGroupsList(const qCFModEventGroupsList& other) : qISerializable(other) { *this = other; }
    // Flags, project reference and groups; the new groups take this list as owner.
    qCFModEventGroupsList& operator=(const qCFModEventGroupsList& other);

    // u32 version (1), the project reference, the groups (their owner set to this list).
    bool Serialize(qISerializer& s) override;
    void AcquireProject();
    void ReleaseProject();
    // Always true; the groups count as loaded when the project is and a group has a name.
    bool RequestLoad();
    void RequestUnload();
    void AddGroup(const qCTStringRef<qChar>& name);

    bool IsProjectAcquired() const { return m_bProjectAcquired; }
    bool IsLoadRequested() const { return m_bLoadRequested; }
    bool AreGroupsLoaded() const { return m_bGroupsLoaded; }

    qCTResourceRef<qCFModEventProject> m_rProject;
    qCTVector<qCFModEventGroupsListGroup> m_vGroups;

private:
    bool HasNamedGroup() const;

    bool m_bProjectAcquired = false;
    bool m_bLoadRequested = false;
    bool m_bGroupsLoaded = false;
};

class qCFModEventPreloadGoState : public qIGoState
{
    Q_META_CLASS(qCFModEventPreloadGoState, 0x8E328B8u)

public:
    bool Serialize(qISerializer& s) override { return s.SerializeUInt(m_uLoadRequestsCount, "m_uLoadRequestsCount"); }
    static void _RegisterMembers(qIMetaClass* meta);

    u32 m_uLoadRequestsCount = 0;
};

class qCFModEventGroupsPreloadGo : public qIImmaterialGo
{
    Q_META_CLASS(qCFModEventGroupsPreloadGo, 0x229Du)

public:
    qCFModEventGroupsPreloadGo() = default;
    qCFModEventGroupsPreloadGo(const qCFModEventGroupsPreloadGo&) = delete;
    qCFModEventGroupsPreloadGo& operator=(const qCFModEventGroupsPreloadGo&) = delete;
    ~qCFModEventGroupsPreloadGo() override { m_oGroups.ReleaseProject(); }

    // The object part, the list, then the load-on-start flag.
    bool Serialize(qISerializer& s) override;
    // The list's bank set is resolved.
    void OnEnterScene() override;
    // The bank set is let go.
    void OnExitScene() override;
    void OnGameStart() override;
    // Outstanding requests are released at once: the groups unload and the count is 0.
    void OnGameStop() override;
    qIMetaClass* GetSaveStateClass() const override;
    void SaveState(qIGoState* state) override;
    // Loads or unloads once when the saved count and the object's differ in being 0, then takes it.
    void LoadState(qIGoState* state) override;

    // The first request loads the groups.
    void Sc_RequestSyncLoadData();
    // The last release unloads them; releases beyond the requests are ignored.
    void Sc_RequestSyncUnloadData();
    u32 GetLoadRequestCount() const { return m_uLoadRequests; }

    static void _RegisterMembers(qIMetaClass* meta);

    bool m_bLoadOnStart = false;
    qCFModEventGroupsList m_oGroups;

private:
    u32 m_uLoadRequests = 0;
};

// Cooks ".bankset" files: the set and each "B=" bank it lists, the banks taken from the set's own
// folder followed by the platform's "FModBanksDir" of "qCookingPlatforms.ini" (else "Default"'s).
class qCFModEventCooker : public qIResourceCooker
{
public:
    qCFModEventCooker() : qIResourceCooker(nullptr) {}

    bool IsJobUpToDate(const qSCookJob& job) const override;
    bool Cook(qSCookJob& job) override;

    // The folder the banks of source are taken from, ending in "\".
    static qCTString<> GetBanksFolder(const qCTStringRef<>& source, const qCTStringRef<>& platform);
    // The cooked set and every listed bank exist and are no older than their sources and than the
    // reference time; false for a set without "[BANKSET]" or with a line of another kind.
    static bool IsBankSetUpToDate(const qCTStringRef<>& source, const qCTStringRef<>& cooked,
                                  const qCTStringRef<>& platform, i64 referenceTime);
    // Copies what is missing or older; false at the first missing source, failed copy, line of
    // another kind or cooked bank that would leave the root's "_Cooking" folder.
    static bool CookBankSet(const qCTStringRef<>& source, const qCTStringRef<>& cooked, const qCTStringRef<>& platform,
                            i64 referenceTime);
    // The source exists, and cooked exists no older than it and than the reference time.
    static bool IsFileUpToDate(const qCTStringRef<>& source, const qCTStringRef<>& cooked, i64 referenceTime);
};
