/*
 * Saves, loads and deletes serialised objects as .ob files, with a .BACKUP.ob copy beside them. A
 * Start function takes the saves lock, puts the caller's buffers in the manager's list and runs a
 * worker at once; a save or delete with a delay is left to Update. The workers reach the disk
 * through the function table of GetSavesPlatform. Each buffer carries its object, bytes, result
 * and listeners, while the manager's listeners hear of the operation as a whole. Init must come
 * before a buffer's Setup, since paths begin with the manager's folder.
 */
#include "game_framework/SavesManager.h"

#include "app/Scheduler.h"
#include "game_framework/Game.h"
#include "game_framework/GameSave.h"
#include "kernel/files/File.h"
#include "kernel/files/Path.h"
#include "kernel/files/UserFolders.h"
#include "kernel/system/Log.h"
#include "meta/Serializable.h"
#include "platform/FileSystem.h"
#include "platform/StorageSessions.h"
#include "platform/SystemInfo.h"
#include "resources/ResourceRef.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

namespace
{
qCTString<qChar> DefaultSavesRoot()
{
    return GetSavedGamesFolder();
}

qFnSavesRootProvider gSavesRootProvider = &DefaultSavesRoot;

// Why a file call failed, in the system's words ("No space left on device", "Permission denied").
qCTString<qChar> SystemReason(int error)
{
    if (error == kPlatformNotRegularError)
        return qCTString<qChar>("it is no regular file"_qs);
    // Callers zero errno before the file call, so 0 here means that the call failed without
    // setting it.
    if (error == 0)
        return qCTString<qChar>("the system gave no reason"_qs);
    // The text may lie in this local buffer, so it is copied into a string before returning.
    char buffer[256];
    return qCTString<qChar>(GetPlatformErrorText(error, buffer));
}

// The session and commit entries may be null and are then skipped. The load, write and delete
// entries are called unchecked, so a replacement table must set all three.
qSSavesPlatform MakePcPlatform()
{
    qSSavesPlatform p;
    p.m_pBeginReadSession = &BeginPlatformReadSession;
    p.m_pEndReadSession = &EndPlatformReadSession;
    p.m_pBeginWriteSession = &BeginPlatformWriteSession;
    p.m_pEndWriteSession = &EndPlatformWriteSession;
    p.m_pCommitWriteSession = nullptr;
    p.m_pLoadSaveFile = &PcLoadSaveFile;
    p.m_pWriteSaveFile = &PcWriteSaveFile;
    p.m_pDeleteSaveFile = &PcDeleteSaveFile;
    return p;
}

bool IsLoaded(ESaveResult r)
{
    return r == SaveResult_Ok || r == SaveResult_OkFromBackup;
}

const char* const kStateWords[] = {"pending ", "successed ", "failed "};

// Any state but pending and succeeded reads as failed, SaveState_Available included.
const char* StateWord(i32 state)
{
    return state == SaveState_Pending ? kStateWords[0] : state == SaveState_Succeeded ? kStateWords[1] : kStateWords[2];
}
} // namespace

// ---- storage functions

qSSavesPlatform& GetSavesPlatform()
{
    static qSSavesPlatform s_Platform = MakePcPlatform();
    return s_Platform;
}

void InstallPcSavesPlatform()
{
    GetSavesPlatform() = MakePcPlatform();
}

// Null brings the default provider back. The old provider is returned so that a caller can restore
// it. A manager asks for the root only in Init, so a change reaches its folder at the next Init.
qFnSavesRootProvider SetSavesRootProvider(qFnSavesRootProvider provider)
{
    const qFnSavesRootProvider old = gSavesRootProvider;
    gSavesRootProvider = provider ? provider : &DefaultSavesRoot;
    return old;
}

qCTString<qChar> GetSavesRoot()
{
    qCTString<qChar> root = gSavesRootProvider();
    // "Saves" becomes "Saves\" and "Saves\" stays as it is. An empty root stays empty, since a
    // lone backslash would mean the root of the drive.
    if (!root.IsEmpty() && !root.EndsWith('\\'))
        root.Append("\\");
    return root;
}

// Recursive because the Start functions and Update call listeners while holding it, and a listener
// may start another operation on the same thread. A plain mutex would deadlock there.
std::recursive_mutex& GetSavesLock()
{
    static std::recursive_mutex s_Lock;
    return s_Lock;
}

// Checks the file's kind and size, reads it whole, then lets LoadSaveImageSafely build the
// buffer's object from the bytes. A missing file returns without a log line, as a first run has no
// saves; the other refusals here are logged and leave their reason in m_sFailure.
ESaveResult PcLoadSaveFile(qSSaveBuffer& buffer, bool backup)
{
    const qCTString<qChar> path = buffer.GetPath(backup);
    // Cleared for the main file only: when the backup is then missing, the reason the main file
    // failed is still there to show.
    if (!backup)
        buffer.m_sFailure.Clear();
    // A link that leads nowhere or round in a loop, a folder or a pipe is refused here by name.
    const qEOptionalFile found = CheckOptionalFile(path);
    if (found == qEOptionalFile::Absent)
        return SaveResult_FileMissing;
    // Checked before anything is read: a huge file in a save's place never reaches memory.
    u64 size = 0;
    if (found == qEOptionalFile::Readable && GetFileSize(path, size) && size > kMaxSaveFileSize)
    {
        qLogError("%s: the save file is %" PRIu64 " bytes, more than a save can be (%u bytes at most); it is not read",
                  ToPosixPath(path).c_str(), size, kMaxSaveFileSize);
        buffer.m_sFailure = qCTString<qChar>::FromFormat("%" PRIu64 " bytes, too large for a save", size);
        return SaveResult_ReadFailed;
    }
    qCTVector<u8> bytes;
    // What is refused is still opened (which never waits), for the system to say why.
    errno = 0;
    if (!ReadBinaryFile(path, bytes) || found == qEOptionalFile::Refused)
    {
        buffer.m_sFailure = SystemReason(errno);
        qLogError("%s: the save file cannot be read (%s)", ToPosixPath(path).c_str(), buffer.m_sFailure.CStr());
        return SaveResult_OpenFailed;
    }
    buffer.m_oData.Clear();
    if (bytes.IsEmpty())
    {
        qLogError("%s: the save file is empty", ToPosixPath(path).c_str());
        buffer.m_sFailure = "the file is empty"_qs;
        return SaveResult_ReadFailed;
    }
    buffer.m_oData.m_Buffer = std::move(bytes);
    // Moving the bytes in does not move the write position, so it is set by hand to the end of the
    // data before rewinding.
    buffer.m_oData.m_uWritePos = buffer.m_oData.GetSize();
    buffer.m_oData.Rewind();
    const ESaveResult r = LoadSaveImageSafely(buffer.m_pObject, buffer.m_oData.m_Buffer.GetData(),
                                              buffer.m_oData.GetSize(), &buffer.m_vAllowedClasses,
                                              buffer.m_pfnValidate, &buffer.m_vClassInfos, path.CStr());
    if (r != SaveResult_Ok)
        return r;
    // A separate code lets the caller tell that the object came from the backup.
    return backup ? SaveResult_OkFromBackup : SaveResult_Ok;
}

// Writes the bytes already held in the buffer; the object is not read again. An empty buffer
// counts as success and leaves the disk untouched. RunSaveWorker calls this for the main file
// first and for the backup only after that pass succeeded, which the read-back below relies on.
ESaveResult PcWriteSaveFile(qSSaveBuffer& buffer, bool backup)
{
    const u32 size = buffer.m_oData.GetSize();
    if (size == 0)
        return SaveResult_Ok;
    const u8* data = buffer.m_oData.m_Buffer.GetData();
    const ESaveResult failure = backup ? SaveResult_BackupOpenFailed : SaveResult_WriteOpenFailed;
    if (!backup)
        buffer.m_sFailure.Clear();
    if (!AreUserFilesWritable())
    {
        qLogWarn("%s: the save is not written: another instance of the program owns the user's files",
                 buffer.GetDisplayPath(backup).c_str());
        return failure;
    }
    if (backup)
    {
        // The backup copies the main file only once that reads back whole: a main file that did not
        // reach the disk intact must not take the last good copy with it.
        const qCTString<qChar> mainPath = buffer.GetPath(false);
        qCTVector<u8> check;
        errno = 0;
        if (!ReadBinaryFile(mainPath, check))
        {
            buffer.m_sFailure = SystemReason(errno);
            qLogError("%s: the save file does not read back (%s); its backup is kept", ToPosixPath(mainPath).c_str(),
                      buffer.m_sFailure.CStr());
            return failure;
        }
        // The sizes are compared first, so memcmp never runs past the end of a shorter file.
        if (check.GetCount() != size || std::memcmp(check.GetData(), data, size) != 0)
        {
            buffer.m_sFailure = "the file does not read back as written"_qs;
            qLogError("%s: the save file does not read back as written; its backup is kept", ToPosixPath(mainPath).c_str());
            return failure;
        }
    }
    const qCTString<qChar> path = buffer.GetPath(backup);
    errno = 0;
    if (!WriteBinaryFile(path, data, size))
    {
        buffer.m_sFailure = SystemReason(errno);
        qLogError("%s: the save file cannot be written (%s); the previous file is kept", ToPosixPath(path).c_str(),
                  buffer.m_sFailure.CStr());
        return failure;
    }
    return SaveResult_Ok;
}

ESaveResult PcDeleteSaveFile(qSSaveBuffer& buffer)
{
    if (!AreUserFilesWritable())
    {
        qLogWarn("%s: the save is not deleted: another instance of the program owns the user's files",
                 buffer.GetDisplayPath(false).c_str());
        return SaveResult_DeleteFailed;
    }
    // The backup goes too: a deleted save must not come back from its copy.
    bool ok = true;
    // Both files are tried even when the first cannot be deleted. A file that does not exist
    // counts as deleted, so deleting a save that was never written succeeds.
    for (bool backup : {false, true})
    {
        const qCTString<qChar> path = buffer.GetPath(backup);
        if (FileExists(path) && !DeleteFile(path, false))
        {
            qLogError("%s: the save file cannot be deleted", ToPosixPath(path).c_str());
            ok = false;
        }
    }
    return ok ? SaveResult_Ok : SaveResult_DeleteFailed;
}

// ---- buffers

qCTString<qChar> qSSaveBuffer::GetPath(bool backup) const
{
    qCTString<qChar> path = GetSavesManager().GetFolder();
    path.Append(m_sSubFolder);
    path.Append(m_sName);
    path.Append(backup ? ".BACKUP.ob" : ".ob");
    return path;
}

std::string qSSaveBuffer::GetDisplayPath(bool backup) const
{
    return ToPosixPath(GetPath(backup));
}

// Clears the subfolder first, so the existence check and the folder creation apply to the path
// without one. A failure to create the folder is only logged here; a later write then reports its
// own error.
void qSSaveBuffer::Setup(qISerializable* object, const qCTStringRef<qChar>& name)
{
    m_pObject = object;
    m_sName.Assign(name);
    m_sSubFolder.Clear();
    const qCTString<qChar> path = GetPath(false);
    m_bExists = FileExists(path);
    const qCTString<qChar> folder = GetFolder(path);
    if (!folder.IsEmpty() && !FolderExists(folder) && !CreateFolderWithParents(folder, false))
        qLogError("%s: the saves folder cannot be created", ToPosixPath(folder).c_str());
}

// Leaves m_oData alone; whoever wants the bytes gone clears them separately, as
// OnResourceCopyFinished does.
void qSSaveBuffer::Reset()
{
    m_sSubFolder.Clear();
    m_sName.Clear();
    m_pObject = nullptr;
}

void qSSaveBuffer::ClearForLoad()
{
    m_oData.Clear();
    m_oOnBeforeLoad.Invoke(this);
}

void qSSaveBuffer::ClearForDelete()
{
    m_oData.Clear();
    m_oOnBeforeDelete.Invoke(this);
}

bool qSSaveBuffer::Serialize()
{
    m_oData.Clear();
    return WriteSaveImage(m_pObject, m_oData);
}

// Turns the object into bytes and then tells the serialised listeners, which can therefore see the
// finished image in m_oData. On failure the partial image is dropped and no listener is called.
bool qSSaveBuffer::FillForSave()
{
    if (!Serialize())
    {
        qLogError("%s: the object cannot be written as a save", m_sName.CStr());
        m_oData.Clear();
        return false;
    }
    m_oOnSerialized.Invoke(this);
    return true;
}

void qSSaveBuffer::NotifyLoaded(bool ok)
{
    // Set before the listeners run, so they already read the new value.
    m_bExists = ok;
    m_oOnLoaded.Invoke(ok);
}

void qSSaveBuffer::NotifySaved(bool ok)
{
    m_bExists = ok;
    m_oOnSaved.Invoke(ok);
}

void qSSaveBuffer::NotifyDeleted(bool ok)
{
    m_bExists = false;
    m_oOnDeleted.Invoke(ok);
}

bool qSSaveBuffer::Validate(qISerializable* object) const
{
    return !m_pfnValidate || m_pfnValidate(object, m_vClassInfos);
}

// Loads the object again from the bytes held in memory, without touching the disk, under the same
// class list and validator as a load from file. False when the buffer holds no bytes or the image
// is not accepted.
bool qSSaveBuffer::ApplyData()
{
    if (m_oData.GetSize() == 0)
        return false;
    return LoadSaveImageSafely(m_pObject, m_oData.m_Buffer.GetData(), m_oData.GetSize(), &m_vAllowedClasses,
                               m_pfnValidate, &m_vClassInfos, m_sName.CStr()) == SaveResult_Ok;
}

// ---- manager

void qISavesManager::Init(const qCTStringRef<qChar>&, const qCTStringRef<qChar>&)
{
    m_bInitialized = true;
    m_sFolder = GetSavesRoot();
}

void qISavesManager::Init(const qIGame& game, const qCTStringRef<qChar>& folder)
{
    const char* name = game.GetGameName();
    Init(qCTString<qChar>(name ? name : ""), folder);
}

// The base call sets the folder to the saves root. A given folder replaces that root entirely;
// otherwise the game name is added to it: root "S\" and name "G" give "S\G\".
void qCPcSavesManager::Init(const qCTStringRef<qChar>& gameShortName, const qCTStringRef<qChar>& folder)
{
    qISavesManager::Init(gameShortName, folder);
    if (!folder.IsEmpty())
    {
        m_sFolder.Assign(folder);
        if (!m_sFolder.EndsWith('\\'))
            m_sFolder.Append("\\");
        return;
    }
    m_sFolder.Append(gameShortName);
    m_sFolder.Append("\\");
}

// Keeps pointers only and drops null entries. The buffers stay with the caller and must live until
// the operation has ended, which for a delayed one is in a later Update.
void qISavesManager::SetBuffers(u32 count, qSSaveBuffer* const* buffers)
{
    m_vpBuffers.Clear();
    for (u32 i = 0; i < count; ++i)
        if (buffers[i])
            m_vpBuffers.Append(buffers[i]);
}

// Besides freeing the list this forgets the operation, so callers that still need its kind or its
// outcome must copy them first.
void qISavesManager::EndWrite()
{
    m_vpBuffers.Clear();
    m_eWriteState = SaveState_Available;
    m_eOperation = SaveOperation_None;
}

void qISavesManager::EndRead()
{
    m_vpBuffers.Clear();
    m_eReadState = SaveState_Available;
    m_eOperation = SaveOperation_None;
}

// Runs the whole load before returning: when this comes back, the buffers have their results and
// both kinds of listeners have been told.
void qISavesManager::StartLoad(u32 count, qSSaveBuffer* const* buffers)
{
    std::lock_guard<std::recursive_mutex> lock(GetSavesLock());
    SetBuffers(count, buffers);
    m_eReadState = SaveState_Pending;
    m_eOperation = SaveOperation_Load;
    for (qSSaveBuffer* b : m_vpBuffers)
        b->ClearForLoad();
    m_oOnLoadStarted.Invoke(true);
    RunLoadWorker();
}

void qISavesManager::StartLoadOne(qSSaveBuffer& buffer)
{
    qSSaveBuffer* list[] = {&buffer};
    StartLoad(1, list);
}

void qISavesManager::RunLoadWorker()
{
    const qSSavesPlatform& p = GetSavesPlatform();
    bool ok = true;
    // The end function is called only for a session that did begin. A refused session fails each
    // buffer without opening a file.
    if (p.m_pBeginReadSession && !p.m_pBeginReadSession())
    {
        ok = false;
        for (qSSaveBuffer* b : m_vpBuffers)
        {
            b->m_eResult = SaveResult_ReadSessionFailed;
            b->NotifyLoaded(false);
        }
    }
    else
    {
        // A copy: a listener may start the next operation and replace the list.
        const qCTVector<qSSaveBuffer*> buffers = m_vpBuffers;
        for (qSSaveBuffer* b : buffers)
        {
            ESaveResult r = p.m_pLoadSaveFile(*b, false);
            b->m_eResult = r;
            bool loaded = IsLoaded(r);
            if (!loaded && m_bBackupEnabled)
            {
                // The backup is tried after any failure of the main file, a missing one included.
                // If it loads, its result replaces the first one. If it fails too, its result is
                // taken only when it ranks above SaveResult_Rejected; otherwise the main file's
                // result stays.
                const ESaveResult r2 = p.m_pLoadSaveFile(*b, true);
                if (IsLoaded(r2))
                {
                    b->m_eResult = r2;
                    loaded = true;
                }
                else if (r2 > SaveResult_Rejected)
                    b->m_eResult = r2;
            }
            if (!loaded)
                ok = false;
            b->NotifyLoaded(loaded);
        }
        if (p.m_pEndReadSession)
            p.m_pEndReadSession();
    }
    m_eReadState = ok ? SaveState_Succeeded : SaveState_Failed;
    m_oOnLoadFinished.Invoke(ok);
    EndRead();
}

// The objects are turned into bytes now, even with a delay, so changes made to them while the
// delay runs do not reach the file. One buffer that cannot be serialised cancels the save for all
// of them before anything is written.
void qISavesManager::StartSave(u32 count, qSSaveBuffer* const* buffers, float delay)
{
    std::lock_guard<std::recursive_mutex> lock(GetSavesLock());
    SetBuffers(count, buffers);
    m_eWriteState = SaveState_Pending;
    m_eOperation = SaveOperation_Save;
    for (qSSaveBuffer* b : m_vpBuffers)
        if (!b->FillForSave())
        {
            // The finished listeners still hear of it: a caller waiting for them never stalls.
            for (qSSaveBuffer* f : m_vpBuffers)
                f->m_eResult = SaveResult_WriteOpenFailed;
            // Empties the list that the outer loop is walking, so the function must return right
            // after it. The results are set beforehand for the same reason.
            EndWrite();
            m_oOnSaveFinished.Invoke(false);
            return;
        }
    m_oOnSaveStarted.Invoke(true);
    m_fStartDelay = delay;
    if (delay > 0.0f)
        m_bDelayedStart = true;
    else
        RunSaveWorker();
}

void qISavesManager::StartSaveOne(qSSaveBuffer& buffer, float delay)
{
    qSSaveBuffer* list[] = {&buffer};
    StartSave(1, list, delay);
}

// Writes one file per buffer inside one session, either all main files or all backups. One failed
// buffer does not stop the rest, but it makes the pass fail.
ESaveState qISavesManager::WritePass(bool backup)
{
    const qSSavesPlatform& p = GetSavesPlatform();
    bool needsCommit = false;
    if (p.m_pBeginWriteSession && !p.m_pBeginWriteSession(needsCommit, backup))
    {
        for (qSSaveBuffer* b : m_vpBuffers)
            b->m_eResult = SaveResult_WriteSessionFailed;
        return SaveState_Failed;
    }
    bool ok = true;
    for (qSSaveBuffer* b : m_vpBuffers)
    {
        const ESaveResult r = p.m_pWriteSaveFile(*b, backup);
        if (IsLoaded(r))
            b->m_eResult = r;
        else
        {
            ok = false;
            // In the backup pass a failure ranked no higher than SaveResult_Rejected leaves the
            // result of the main file standing.
            if (!backup || r > SaveResult_Rejected)
                b->m_eResult = r;
        }
    }
    // The commit must come while the session is still open, and its failure fails the pass even
    // when each file was written.
    if (needsCommit && p.m_pCommitWriteSession && !p.m_pCommitWriteSession(backup))
        ok = false;
    if (p.m_pEndWriteSession)
        p.m_pEndWriteSession();
    return ok ? SaveState_Succeeded : SaveState_Failed;
}

void qISavesManager::RunSaveWorker()
{
    ESaveState s = WritePass(false);
    // Backups follow only when every main file was written, so a failed save leaves the old copies
    // in place. A failed backup pass in turn makes the whole save report failure.
    if (s == SaveState_Succeeded && m_bBackupEnabled)
        s = WritePass(true);
    const qCTVector<qSSaveBuffer*> buffers = m_vpBuffers;
    for (qSSaveBuffer* b : buffers)
        b->NotifySaved(s == SaveState_Succeeded);
    m_eWriteState = s;
    // Comes before the finished listeners: one that starts the next operation would otherwise have
    // its list and state wiped.
    EndWrite();
    m_oOnSaveFinished.Invoke(s == SaveState_Succeeded);
}

void qISavesManager::StartDelete(u32 count, qSSaveBuffer* const* buffers, float delay)
{
    std::lock_guard<std::recursive_mutex> lock(GetSavesLock());
    SetBuffers(count, buffers);
    for (qSSaveBuffer* b : m_vpBuffers)
        b->ClearForDelete();
    m_oOnDeleteStarted.Invoke(true);
    m_eWriteState = SaveState_Pending;
    m_eOperation = SaveOperation_Delete;
    m_fStartDelay = delay;
    if (delay > 0.0f)
        m_bDelayedStart = true;
    else
        RunDeleteWorker();
}

void qISavesManager::StartDeleteOne(qSSaveBuffer& buffer, float delay)
{
    qSSaveBuffer* list[] = {&buffer};
    StartDelete(1, list, delay);
}

// The list is copied because a listener called inside the loop may start another operation and
// replace m_vpBuffers. The backup setting plays no part: the platform function handles both files
// of a buffer.
void qISavesManager::RunDeleteWorker()
{
    const qSSavesPlatform& p = GetSavesPlatform();
    bool needsCommit = false;
    bool ok = true;
    const qCTVector<qSSaveBuffer*> buffers = m_vpBuffers;
    if (p.m_pBeginWriteSession && !p.m_pBeginWriteSession(needsCommit, false))
    {
        ok = false;
        for (qSSaveBuffer* b : buffers)
        {
            b->m_eResult = SaveResult_DeleteSessionFailed;
            b->NotifyDeleted(false);
        }
    }
    else
    {
        for (qSSaveBuffer* b : buffers)
        {
            const ESaveResult r = p.m_pDeleteSaveFile(*b);
            b->m_eResult = r;
            if (r != SaveResult_Ok)
                ok = false;
            b->NotifyDeleted(r == SaveResult_Ok);
        }
        if (p.m_pEndWriteSession)
            p.m_pEndWriteSession();
    }
    m_eWriteState = ok ? SaveState_Succeeded : SaveState_Failed;
    m_oOnDeleteFinished.Invoke(ok);
    EndWrite();
}

// Must be called regularly, as delayed saves and deletes start only from here. It also takes over
// an outcome left in the worker states, resetting them so that it is reported once.
void qISavesManager::Update(const qSTime& time)
{
    std::lock_guard<std::recursive_mutex> lock(GetSavesLock());
    if (m_eWorkerReadState == SaveState_Succeeded || m_eWorkerReadState == SaveState_Failed)
    {
        m_eReadState = m_eWorkerReadState;
        m_eWorkerReadState = SaveState_Available;
        const bool ok = m_eReadState == SaveState_Succeeded;
        EndRead();
        m_oOnLoadFinished.Invoke(ok);
    }
    if (m_eWorkerWriteState == SaveState_Succeeded || m_eWorkerWriteState == SaveState_Failed)
    {
        m_eWriteState = m_eWorkerWriteState;
        m_eWorkerWriteState = SaveState_Available;
        const bool ok = m_eWriteState == SaveState_Succeeded;
        // Read before EndWrite, which sets the operation to none; the choice of listeners below
        // depends on it.
        const bool save = m_eOperation == SaveOperation_Save;
        EndWrite();
        (save ? m_oOnSaveFinished : m_oOnDeleteFinished).Invoke(ok);
    }
    if (m_bDelayedStart)
    {
        // The test comes before the subtraction and needs a value below zero. A delay of 1.0 with
        // steps of 0.5 goes to 0.5, 0.0 and -0.5, and the worker starts in the fourth Update.
        if (m_fStartDelay < 0.0f)
        {
            // Cleared before the worker runs, so a listener that asks for a new delayed operation
            // is not cancelled.
            m_bDelayedStart = false;
            if (m_eOperation == SaveOperation_Save)
                RunSaveWorker();
            else
                RunDeleteWorker();
        }
        else
            m_fStartDelay -= time.m_fElapsed;
    }
}

// ---- resource copies

qSSaveBuffer& GetResourceCopyBuffer()
{
    // One buffer shared by all resource copies, emptied after each so that its bytes do not stay
    // in memory.
    static qSSaveBuffer s_Buffer;
    return s_Buffer;
}

namespace
{
// One-shot: empties the copy buffer once its save finished, whatever the outcome.
void OnResourceCopyFinished(qISavesManager* manager, bool)
{
    qSSaveBuffer& copy = GetResourceCopyBuffer();
    copy.Reset();
    copy.m_oData.Clear();
    // Matches the delegate connected in SaveResourceCopy only because function and manager are the
    // same there.
    manager->m_oOnSaveFinished.Remove(
        qISavesManager::Listeners::Delegate::FromFunction<&OnResourceCopyFinished>(manager));
}

// The bytes of the resource's file; false (reported, naming the resource) when it is refused.
bool ReadResourceCopy(const qCResourceRef& resource, qCTVector<u8>& out)
{
    qCTString<qChar> display;
    resource.GetDisplayText(display);
    qCTString<qChar> path;
    resource.GetReadPath(path);
    if (path.IsEmpty())
    {
        qLogError("Resource %s has no file inside the resource folders: it is not copied into the saves",
                  display.CStr());
        return false;
    }
    u64 size = 0;
    if (!IsRegularFile(path) || !GetFileSize(path, size))
    {
        qLogError("%s: the resource file is missing or is no regular file: it is not copied into the saves", path.CStr());
        return false;
    }
    // Checked before reading, so an oversized file is not loaded just to be refused; a file of
    // exactly kMaxResourceCopySize passes.
    if (size == 0 || size > qISavesManager::kMaxResourceCopySize)
    {
        qLogError("%s: the resource file holds %" PRIu64 " bytes (a copy into the saves takes 1 to %" PRIu64
                  "): it is not copied",
                  path.CStr(), size, qISavesManager::kMaxResourceCopySize);
        return false;
    }
    // Read whole, then measured again: the file may have changed meanwhile.
    if (!ReadBinaryFile(path, out) || out.IsEmpty() || out.GetCount() > qISavesManager::kMaxResourceCopySize)
    {
        qLogError("%s: the resource file cannot be read: it is not copied into the saves", path.CStr());
        out.Clear();
        return false;
    }
    return true;
}
} // namespace

// Stores a resource file's raw bytes under a save's name, through the ordinary write and backup
// passes. It runs at once, without a delay and without telling the save-started listeners.
void qISavesManager::SaveResourceCopy(const qCResourceRef& resource, const qCTStringRef<qChar>& name)
{
    std::lock_guard<std::recursive_mutex> lock(GetSavesLock());
    const Listeners::Delegate finished = Listeners::Delegate::FromFunction<&OnResourceCopyFinished>(this);
    // Removing first keeps the one-shot listener connected just once, even if an earlier one is
    // still there.
    m_oOnSaveFinished.Remove(finished);
    m_oOnSaveFinished.Connect(finished);

    qSSaveBuffer& copy = GetResourceCopyBuffer();
    qCTVector<u8> bytes;
    const bool readable = ReadResourceCopy(resource, bytes);
    if (readable)
        copy.Setup(&GetGlobalGameSave(), name);
    m_eWriteState = SaveState_Pending;
    m_eOperation = SaveOperation_Save;
    // The placeholder's image goes first so that the serialised listeners run as for any save.
    if (!readable || !copy.FillForSave())
    {
        // Ended as a finished save is (EndWrite, then false): a Failed state left behind would
        // keep the manager from idle for good, and callers waiting for idle would wait for ever.
        copy.m_eResult = SaveResult_WriteOpenFailed;
        EndWrite();
        m_oOnSaveFinished.Invoke(false);
        return;
    }
    // The serialised image has served its purpose and gives way to the resource's bytes. This has
    // to follow FillForSave, which would overwrite them. They stay in the buffer through both
    // passes, as the backup pass compares the main file with them.
    copy.m_oData.Clear();
    copy.m_oData.m_Buffer = std::move(bytes);
    copy.m_oData.m_uWritePos = copy.m_oData.GetSize();
    qSSaveBuffer* const list[] = {&copy};
    SetBuffers(1, list);
    RunSaveWorker();
}

// Appends to out without clearing it. A save waiting for its delay gives "saving pending ", with
// the trailing space.
void qISavesManager::AppendStatusText(qCTString<qChar>& out) const
{
    if (IsIdle())
    {
        out.Append("available");
        return;
    }
    if (m_eOperation == SaveOperation_Load)
    {
        out.Append("loading ");
        out.Append(StateWord(m_eReadState));
    }
    else if (m_eOperation == SaveOperation_Save)
    {
        out.Append("saving ");
        out.Append(StateWord(m_eWriteState));
    }
    else
    {
        out.Append("deleting ");
        out.Append(StateWord(m_eWriteState));
    }
}

namespace
{
// The program's manager: made during static initialisation, so the slot holds it from start-up.
qCPcSavesManager g_oPcSavesManager;
} // namespace

// The slot can change hands, so callers should ask each time instead of keeping the reference.
qISavesManager& GetSavesManager()
{
    // Another manager may have been made and destroyed meanwhile, emptying the slot.
    if (!qISavesManager::HasInstance())
        g_oPcSavesManager.SetInstance();
    return *qISavesManager::GetInstance();
}
