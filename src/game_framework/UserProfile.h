// User profiles: the short list of people who played on this machine, kept apart from the saves in
// "UserProfiles.ob" under the roaming application-data folder ("qProject\"). Each profile carries
// a generated identifier and the user's login name; one of them is current.
//
// The file is the user's: one that exists but cannot be read (damaged, from a newer version) is
// never written over. It is set aside as "UserProfiles.ob.bad" and the run goes on with a profile
// held in memory. Writes replace the file atomically.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "meta/Serializable.h"

class qCUserProfile : public qISerializable
{
    Q_META_CLASS(qCUserProfile, 0x1696u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;
    // The user name is cut to this many bytes.
    static constexpr u32 kMaxUserNameBytes = 127;

    qCTString<qChar> m_sId;       // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
    qCTString<qChar> m_sUserName; // the login name
    qCTString<qChar> m_sText1;
    u32 m_uValue1 = 100;
    u32 m_uValue2 = 50;
    qCTString<qChar> m_sText2;
    qCTString<qChar> m_sText3;

    // Id and name, then by the version the file recorded: text 1 (1), texts 2 and 3 (2), value 1
    // (3), value 2 (4).
    bool Serialize(qISerializer& s) override;
};

// Strings and numbers only: moved as bytes by the profile vector.
template <>
struct qSIsRelocatable<qCUserProfile> : std::true_type
{
};

class qCLocalGameInfo : public qISerializable
{
    Q_META_CLASS(qCLocalGameInfo, 0x1699u)

public:
    static constexpr u32 kFileVersion = 16;
    static constexpr const char* kFolderName = "qProject";
    static constexpr const char* kFileName = "UserProfiles.ob";

    qCLocalGameInfo() { m_vProfiles.Reserve(8); }
    qCLocalGameInfo(const qCLocalGameInfo& other) : qISerializable(other), m_vProfiles(other.m_vProfiles) {}
    qCLocalGameInfo& operator=(const qCLocalGameInfo&) = delete;

    // The profile list as a vector of embedded objects.
    bool Serialize(qISerializer& s) override;

    // Reads the file. A missing file answers false and changes nothing. A file that was read and
    // refused answers false, is renamed aside (".bad", reported) and leaves the list as it was. One
    // that cannot be read (no regular file, closed to the user, too large) is reported and left
    // where it is, and SaveProfiles writes nothing in its place this run. On success the list is
    // the file's and its last profile is current.
    bool LoadProfiles();
    // Writes the list (the folder made when missing); false, reported, when any step fails.
    bool SaveProfiles();
    // Appends a profile for the current user, with a new identifier, and makes it current.
    void CreateProfile();
    // What the game does once at start: load; when no profile exists then, create one and write
    // the file, unless a file existed and was refused (the profile then lives in memory only).
    void InitProfiles();

    qCUserProfile* GetCurrentProfile() { return m_iCurrent < 0 ? nullptr : &m_vProfiles[u32(m_iCurrent)]; }
    u32 GetProfileCount() const { return m_vProfiles.GetCount(); }
    const qCTVector<qCUserProfile>& GetProfiles() const { return m_vProfiles; }

    // Reads a whole profiles file image into this object; false (reported, naming source) when it
    // is refused, and then the list is unchanged.
    bool ReadImage(const qCTVector<u8>& bytes, const char* source);
    // The file image of the list.
    bool WriteImage(qCTVector<u8>& out);

    // The file's path: roaming folder + "qProject\UserProfiles.ob"; empty when there is no
    // roaming folder. A provider replaces the roaming folder (tests); null restores it.
    static qCTString<qChar> GetFilePath();
    using qTFolderProvider = qCTString<qChar> (*)();
    static void SetFolderProvider(qTFolderProvider provider);

    // The process-wide instance.
    static qCLocalGameInfo* GetInstance();

private:
    qCTVector<qCUserProfile> m_vProfiles;
    i32 m_iCurrent = -1; // index: the vector may move its elements
    // The file there could not be read: it is never replaced by this run.
    bool m_bFileLeftUnread = false;
};

// "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}" of a new random identifier; false (out
// empty) when the system has no randomness.
bool MakeGuidString(qCTString<qChar>& out);
