#include "game_framework/UserProfile.h"

#include "kernel/files/File.h"
#include "kernel/files/UserFolders.h"
#include "kernel/hashing/UniqueId.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/system/UserName.h"
#include "meta/MetaClass.h"
#include "platform/Environment.h"
#include "serialisation/ObjectBinary.h"

#include <cinttypes>
#include <cstring>
#include <string>

bool MakeGuidString(qCTString<qChar>& out)
{
    out.Clear();
    qCUniqueId id;
    if (!id.Generate())
        return false;
    out.AppendFormat("{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", id.GetData1(), u32(id.GetData2()),
                     u32(id.GetData3()), u32(id.GetData4(0)), u32(id.GetData4(1)), u32(id.GetData4(2)),
                     u32(id.GetData4(3)), u32(id.GetData4(4)), u32(id.GetData4(5)), u32(id.GetData4(6)),
                     u32(id.GetData4(7)));
    return true;
}

// ---------------------------------------------------------------------------------------------

bool qCUserProfile::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 version = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!s.SerializeString(m_sId, "m_sId") || !s.SerializeString(m_sUserName, "m_sUserName"))
        return false;
    if ((saving || version >= 1) && !s.SerializeString(m_sText1, "m_sText1"))
        return false;
    if ((saving || version >= 2) && !(s.SerializeString(m_sText2, "m_sText2") && s.SerializeString(m_sText3, "m_sText3")))
        return false;
    if ((saving || version >= 3) && !s.SerializeUInt(m_uValue1, "m_uValue1"))
        return false;
    if ((saving || version >= 4) && !s.SerializeUInt(m_uValue2, "m_uValue2"))
        return false;
    return true;
}

// ---------------------------------------------------------------------------------------------

namespace
{
constinit qCLocalGameInfo::qTFolderProvider gFolderProvider = nullptr;
// Profiles files are a few hundred bytes; anything this large is not one.
constexpr u64 kMaxFileSize = 64u << 20;
} // namespace

qCLocalGameInfo* qCLocalGameInfo::GetInstance()
{
    static qCLocalGameInfo s_Instance;
    return &s_Instance;
}

void qCLocalGameInfo::SetFolderProvider(qTFolderProvider provider)
{
    gFolderProvider = provider;
}

qCTString<qChar> qCLocalGameInfo::GetFilePath()
{
    qCTString<qChar> path = gFolderProvider ? gFolderProvider() : GetAppDataFolder();
    if (path.IsEmpty())
        return path;
    if (!path.EndsWith('\\'))
        path.AppendChar('\\');
    path.Append(qCTStringRef<qChar>(kFolderName));
    path.AppendChar('\\');
    path.Append(qCTStringRef<qChar>(kFileName));
    return path;
}

bool qCLocalGameInfo::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    return SerializeVector(s, m_vProfiles);
}

bool qCLocalGameInfo::ReadImage(const qCTVector<u8>& bytes, const char* source)
{
    u32 word = 0;
    if (bytes.GetCount() < 4)
    {
        qLogError("%s: the user profiles file is cut short (%u bytes)", source, bytes.GetCount());
        return false;
    }
    std::memcpy(&word, bytes.GetData(), 4);
    // A bare object file (class table first) or a version the format never wrote is no profiles file.
    if (word == ObjectBinary::kOpenTag || word <= 1 || word > 0xFFFFu)
    {
        qLogError("%s: 0x%08X is not a user profiles file version", source, word);
        return false;
    }
    // Read into a fresh list: a refused file leaves the current one untouched.
    qCLocalGameInfo loaded;
    if (!LoadObjectFromBinaryBuffer(&loaded, bytes))
    {
        qLogError("%s: the user profiles file is damaged", source);
        return false;
    }
    m_vProfiles = std::move(loaded.m_vProfiles);
    m_iCurrent = m_vProfiles.IsEmpty() ? -1 : i32(m_vProfiles.GetCount() - 1);
    return true;
}

bool qCLocalGameInfo::WriteImage(qCTVector<u8>& out)
{
    return SaveObjectToBinaryBuffer(this, out);
}

bool qCLocalGameInfo::LoadProfiles()
{
    const qCTString<qChar> path = GetFilePath();
    if (path.IsEmpty())
        return false;
    const qEOptionalFile found = CheckOptionalFile(path);
    if (found == qEOptionalFile::Absent)
        return false;
    u64 size = 0;
    qCTVector<u8> bytes;
    // Only a file that was read and refused is damage. One that cannot be read (no regular file,
    // closed to this user, too large to be a profiles file) may be whole: it is left where it is,
    // and this run writes nothing in its place.
    const char* unread = nullptr;
    if (found == qEOptionalFile::Refused)
        unread = "is no regular file";
    else if (!GetFileSize(path, size))
        unread = "cannot be read";
    else if (size > kMaxFileSize)
        unread = "is too large for a user profiles file";
    else if (!ReadBinaryFile(path, bytes))
        unread = "cannot be read";
    if (unread)
    {
        qLogError("%s: the user profiles file %s; it is left as it is and the profiles are not written this run",
                  path.CStr(), unread);
        m_bFileLeftUnread = true;
        return false;
    }
    if (ReadImage(bytes, path.CStr()))
        return true;
    // Kept for the user to recover; the next save starts a new file.
    qCTString<qChar> aside(path);
    aside.Append(".bad"_qs);
    // An earlier file set aside is never replaced; this one then stays where it is.
    if (MoveFile(path, aside))
        qLogWarn("%s: the refused user profiles file was kept as %s", path.CStr(), aside.CStr());
    else
        qLogError("%s: the refused user profiles file could not be set aside", path.CStr());
    return false;
}

bool qCLocalGameInfo::SaveProfiles()
{
    const qCTString<qChar> path = GetFilePath();
    if (path.IsEmpty())
    {
        qLogError("%s: no roaming application data folder to keep the user profiles in", kFileName);
        return false;
    }
    if (m_bFileLeftUnread)
    {
        qLogWarn("%s: the user profiles are not written: the file there could not be read this run", path.CStr());
        return false;
    }
    if (!AreUserFilesWritable())
    {
        qLogWarn("%s: the user profiles are not written: another instance of the program owns the user's files",
                 path.CStr());
        return false;
    }
    qCTString<qChar> folder(path);
    folder.TruncateBy(u32(std::strlen(kFileName)) + 1);
    if (!FolderExists(folder) && !CreateFolder(folder, true))
    {
        qLogError("%s: the folder of the user profiles cannot be made", folder.CStr());
        return false;
    }
    qCTVector<u8> bytes;
    if (!WriteImage(bytes) || !WriteBinaryFile(path, bytes.GetData(), bytes.GetCount()))
    {
        qLogError("%s: the user profiles could not be written", path.CStr());
        return false;
    }
    return true;
}

void qCLocalGameInfo::CreateProfile()
{
    qCUserProfile* profile = m_vProfiles.AppendDefault();
    if (!MakeGuidString(profile->m_sId))
        qLogError("%s: no random identifier for the new user profile", kFileName);
    qCTString<qChar> name;
    GetUserNameText(name);
    if (name.IsEmpty())
    {
        // Without a password-database entry the environment names the user.
        std::string user;
        if (GetPlatformEnvironment("USER", user))
            name.Assign(qCTStringRef<qChar>(user.c_str()));
    }
    if (name.GetLength() > qCUserProfile::kMaxUserNameBytes)
    {
        // Cut on a character boundary of the UTF-8 text.
        u32 length = qCUserProfile::kMaxUserNameBytes;
        while (length > 0 && (u8(name.CStr()[length]) & 0xC0u) == 0x80u)
            --length;
        name.TruncateBy(name.GetLength() - length);
    }
    profile->m_sUserName = name;
    m_iCurrent = i32(m_vProfiles.GetCount() - 1);
}

void qCLocalGameInfo::InitProfiles()
{
    const qCTString<qChar> path = GetFilePath();
    const bool existed = !path.IsEmpty() && FileExists(path);
    const bool loaded = LoadProfiles();
    if (GetProfileCount() != 0)
        return;
    CreateProfile();
    // After a refused file the run keeps its profile in memory: nothing is written until the
    // user has had a chance to recover the file set aside.
    if (loaded || !existed)
        SaveProfiles();
}

// ---------------------------------------------------------------------------------------------

namespace
{
void FillUserProfile(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCUserProfile::kVersionMajor, qCUserProfile::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCUserProfile, qISerializable, MetaClassOption_None, &FillUserProfile)
Q_META_CLASS_REGISTER(qCLocalGameInfo, qISerializable, MetaClassOption_NoCopy, nullptr)
