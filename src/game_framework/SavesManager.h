// The saves manager: moves serialised objects between memory and the player's save files. A
// caller describes each file by a save buffer and hands the manager a list of buffers to load, save
// or delete as one operation. This platform runs every operation at once on the calling thread.
//
// Save files are written durably (a temporary beside the file, synced, renamed over it, the folder
// synced); the ".BACKUP.ob" copy is written the same way, only after the main file reads back with
// a matching checksum. Loading verifies the image and loads it into a scratch instance before the
// live object is touched, and creates objects of allowed classes only.
#pragma once

#include "kernel/containers/Delegate.h"
#include "kernel/containers/Singleton.h"
#include "kernel/containers/Vector.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/String.h"
#include "platform/Types.h"
#include "serialisation/MemoryStream.h"

#include <mutex>
#include <string>

class qCResourceRef;
class qIGame;
class qIMetaClass;
class qISerializable;
struct qSTime;

enum ESaveState : i32
{
    SaveState_Available = 0,
    SaveState_Pending = 1,
    SaveState_Succeeded = 2,
    SaveState_Failed = 3,
};

enum ESaveOperation : i32
{
    SaveOperation_Load = 0,
    SaveOperation_Save = 1,
    SaveOperation_Delete = 2,
    SaveOperation_None = 3,
};

enum ESaveResult : i32
{
    SaveResult_Ok = 0,
    SaveResult_ReadSessionFailed = 1,
    SaveResult_OkFromBackup = 2,
    SaveResult_FileMissing = 3,
    SaveResult_OpenFailed = 4,
    SaveResult_ReadFailed = 5,
    SaveResult_Rejected = 6,
    SaveResult_WriteSessionFailed = 7,
    SaveResult_BackupOpenFailed = 8,
    SaveResult_WriteOpenFailed = 9,
    SaveResult_DeleteSessionFailed = 10,
    SaveResult_DeleteFailed = 11,
    SaveResult_NoResult = 12,
};

// The save image: version 16, the object binary format's flags block, checksum kind 1, the CRC-32
// of everything after it, then the object (saved under "Object") in the object binary format.
namespace SaveImage
{
inline constexpr u32 kVersion = 16;
inline constexpr u32 kChecksumKind = 1;
} // namespace SaveImage

// No save comes near this: a larger file in a save's place is refused before it is read.
inline constexpr u32 kMaxSaveFileSize = 64u << 20;

struct qSSaveBuffer;
using qFnSaveValidate = bool (*)(qISerializable* object, const qCTVector<qSClassTableEntry>& classInfos);

// One save file; owned by its caller.
struct qSSaveBuffer
{
    qCTString<qChar> m_sSubFolder;
    qCTString<qChar> m_sName;
    qCMemoryBinaryStream m_oData;
    qISerializable* m_pObject = nullptr;
    bool m_bExists = false;
    i32 m_eResult = SaveResult_NoResult;
    // Why the last read or write of the file failed (the system's reason); empty when it did not.
    qCTString<qChar> m_sFailure;
    qCDelegateList<void(qSSaveBuffer*)> m_oOnBeforeLoad;
    qCDelegateList<void(qSSaveBuffer*)> m_oOnSerialized;
    qCDelegateList<void(qSSaveBuffer*)> m_oOnBeforeDelete;
    qCDelegateList<void(bool)> m_oOnLoaded;
    qCDelegateList<void(bool)> m_oOnSaved;
    qCDelegateList<void(bool)> m_oOnDeleted;
    // The class table of the last image read into this buffer.
    qCTVector<qSClassTableEntry> m_vClassInfos;
    qFnSaveValidate m_pfnValidate = nullptr;
    // Classes besides the object's own, the state classes and the save classes that an image read
    // into this buffer may create.
    qCTVector<const qIMetaClass*> m_vAllowedClasses;

    // Stores the object and the name, empties the sub-folder, notes whether the file exists and
    // creates the folder that will hold it.
    void Setup(qISerializable* object, const qCTStringRef<qChar>& name);
    // Empties both names and drops the object.
    void Reset();
    void ClearForLoad();
    void ClearForDelete();
    // The image of the object into m_oData, then m_oOnSerialized; false when it cannot be written.
    bool FillForSave();
    bool Serialize();
    void NotifyLoaded(bool ok);
    void NotifySaved(bool ok);
    void NotifyDeleted(bool ok);
    bool Validate(qISerializable* object) const;
    // Reads m_oData into the object again; false when there is nothing or it is refused.
    bool ApplyData();

    // The file (or its backup copy) as an engine path.
    qCTString<qChar> GetPath(bool backup) const;
    // The same as the system writes it, for the log.
    std::string GetDisplayPath(bool backup) const;
};

// A kind of record that a damaged save loses alone: when the stored values of a record of that
// class (or a kind of it) are refused, the record is reset and the rest of the save still loads;
// one error names the save, the record and the object whose state holds it. Records of such kinds
// hold no references.
struct qSSaveRecordFailingAlone
{
    u32 m_uTypeId = 0;
    // What the record stands for, for the error ("corruption controller record").
    const char* m_pszWhat = "";
    // What the game makes of a reset record ("the zone loads uncleansed").
    const char* m_pszOutcome = "";
    // Back to the values of a record never stored; the name it was read with stays.
    void (*m_pfnReset)(qISerializable& record) = nullptr;
    // A record read whole whose own checks found it damaged (and reset it); may be null.
    bool (*m_pfnWasDamaged)(const qISerializable& record) = nullptr;
};
// Adds or replaces the kind of m_uTypeId (registered at start-up, before saves are read).
void RegisterSaveRecordFailingAlone(const qSSaveRecordFailingAlone& kind);

// The image of object into stream (appended at its write position).
bool WriteSaveImage(qISerializable* object, qCMemoryBinaryStream& stream);
// Reads an image into object. allowed lists classes the image may create besides the state and save
// classes and the object's own; classInfos (may be null) receives the image's class table. A refused
// image is reported naming name; what the object holds afterwards is then undefined: callers that
// must keep an object intact read into a scratch instance first (LoadSaveImageSafely).
bool ReadSaveImage(qISerializable* object, const u8* data, u32 size, const qCTVector<const qIMetaClass*>* allowed,
                   qCTVector<qSClassTableEntry>* classInfos, const char* name);
// Verifies the image and loads it into a scratch instance of object's class first (validated with
// validate when given); only then into object. On failure object is untouched. Results: Ok,
// ReadFailed or Rejected.
ESaveResult LoadSaveImageSafely(qISerializable* object, const u8* data, u32 size,
                                const qCTVector<const qIMetaClass*>* allowed, qFnSaveValidate validate,
                                qCTVector<qSClassTableEntry>* classInfos, const char* name);

// The process-wide storage functions of the manager, replaceable (tests fail them on purpose).
struct qSSavesPlatform
{
    bool (*m_pBeginReadSession)() = nullptr;
    void (*m_pEndReadSession)() = nullptr;
    bool (*m_pBeginWriteSession)(bool& needsCommit, bool backup) = nullptr;
    void (*m_pEndWriteSession)() = nullptr;
    bool (*m_pCommitWriteSession)(bool backup) = nullptr;
    ESaveResult (*m_pLoadSaveFile)(qSSaveBuffer& buffer, bool backup) = nullptr;
    ESaveResult (*m_pWriteSaveFile)(qSSaveBuffer& buffer, bool backup) = nullptr;
    ESaveResult (*m_pDeleteSaveFile)(qSSaveBuffer& buffer) = nullptr;
};
qSSavesPlatform& GetSavesPlatform();
// The file functions of this platform.
ESaveResult PcLoadSaveFile(qSSaveBuffer& buffer, bool backup);
ESaveResult PcWriteSaveFile(qSSaveBuffer& buffer, bool backup);
ESaveResult PcDeleteSaveFile(qSSaveBuffer& buffer);
// Restores the platform's own functions.
void InstallPcSavesPlatform();

// The saves root (with a trailing backslash): the saved-games folder by default; tests install a
// temporary folder.
using qFnSavesRootProvider = qCTString<qChar> (*)();
qFnSavesRootProvider SetSavesRootProvider(qFnSavesRootProvider provider);
qCTString<qChar> GetSavesRoot();

// The saves lock: re-entrant for its owner.
std::recursive_mutex& GetSavesLock();

class qISavesManager : public qCTSingleton<qISavesManager>
{
public:
    using Listeners = qCDelegateList<void(bool)>;

    qISavesManager() = default;
    qISavesManager(const qISavesManager&) = delete;
    qISavesManager& operator=(const qISavesManager&) = delete;
    virtual ~qISavesManager() = default;

    // Sets the saves folder: the saves root (the game's short name is added by the platform).
    virtual void Init(const qCTStringRef<qChar>& gameShortName, const qCTStringRef<qChar>& folder);
    // The same with the game's short name.
    void Init(const qIGame& game, const qCTStringRef<qChar>& folder);
    // Collects finished work and runs delayed starts.
    virtual void Update(const qSTime& time);
    virtual void Save(u32 count, qSSaveBuffer* const* buffers, float delay) { StartSave(count, buffers, delay); }
    // Save with a list of that one entry (the list lives only for the call; Save copies what it
    // keeps).
    void SaveItem(qSSaveBuffer* entry, float delay)
    {
        qSSaveBuffer* list[] = {entry};
        Save(1, list, delay);
    }
    // Empties the buffer list, write state Available, operation None.
    virtual void EndWrite();
    virtual bool IsAsynchronous() const = 0;

    void StartLoad(u32 count, qSSaveBuffer* const* buffers);
    void StartLoadOne(qSSaveBuffer& buffer);
    void StartSave(u32 count, qSSaveBuffer* const* buffers, float delay);
    void StartSaveOne(qSSaveBuffer& buffer, float delay);
    void StartDelete(u32 count, qSSaveBuffer* const* buffers, float delay);
    void StartDeleteOne(qSSaveBuffer& buffer, float delay);
    void EndRead();
    // Saves the bytes of a resource file under name, as a save of the copy buffer (same durable
    // write and backup rule); the resource is resolved through the resource database. A resource
    // outside the resource folders, missing, not a regular file, empty, unreadable or above
    // kMaxResourceCopySize is refused with a message naming it: the write ends (state Available,
    // operation None), the save listeners hear false, nothing is written. Either way the copy
    // buffer is emptied once the save finished.
    void SaveResourceCopy(const qCResourceRef& resource, const qCTStringRef<qChar>& name);
    static constexpr u64 kMaxResourceCopySize = 64u << 20;

    ESaveState GetWriteState() const { return ESaveState(m_eWriteState); }
    ESaveState GetReadState() const { return ESaveState(m_eReadState); }
    ESaveOperation GetOperation() const { return ESaveOperation(m_eOperation); }
    bool IsLoadFinished() const { return m_eReadState == SaveState_Succeeded || m_eReadState == SaveState_Failed; }
    bool IsIdle() const { return m_eReadState == SaveState_Available && m_eWriteState == SaveState_Available; }
    bool IsInitialized() const { return m_bInitialized; }
    // The game clears it when it stops.
    void ClearInitialized() { m_bInitialized = false; }
    bool IsDelayedStart() const { return m_bDelayedStart; }
    void SetBackupEnabled(bool enabled) { m_bBackupEnabled = enabled; }
    bool IsBackupEnabled() const { return m_bBackupEnabled; }
    const qCTString<qChar>& GetFolder() const { return m_sFolder; }
    void AppendStatusText(qCTString<qChar>& out) const;

    Listeners m_oOnLoadStarted;
    Listeners m_oOnSaveStarted;
    Listeners m_oOnDeleteStarted;
    Listeners m_oOnLoadFinished;
    Listeners m_oOnSaveFinished;
    Listeners m_oOnDeleteFinished;

protected:
    void SetBuffers(u32 count, qSSaveBuffer* const* buffers);
    void RunLoadWorker();
    void RunSaveWorker();
    void RunDeleteWorker();
    // One write pass over every buffer; Succeeded or Failed.
    ESaveState WritePass(bool backup);

    qCTString<qChar> m_sFolder;
    bool m_bInitialized = false;
    bool m_bDelayedStart = false;
    i32 m_eWriteState = SaveState_Available;
    i32 m_eReadState = SaveState_Available;
    i32 m_eWorkerWriteState = SaveState_Available;
    i32 m_eWorkerReadState = SaveState_Available;
    i32 m_eOperation = SaveOperation_None;
    float m_fStartDelay = 0.0f;
    qCTVector<qSSaveBuffer*> m_vpBuffers;
    bool m_bBackupEnabled = true;
};

// The manager of this platform: synchronous.
class qCPcSavesManager : public qISavesManager
{
public:
    using qISavesManager::Init;
    // A non-empty folder replaces the saves folder ("\" appended when missing); an empty one gives
    // the saves root, the game's short name and "\".
    void Init(const qCTStringRef<qChar>& gameShortName, const qCTStringRef<qChar>& folder) override;
    bool IsAsynchronous() const override { return false; }
    ~qCPcSavesManager() override = default;
};

// The buffer of SaveResourceCopy: its object is the process-wide game save, a placeholder whose
// image the resource's bytes replace.
qSSaveBuffer& GetResourceCopyBuffer();

// The process-wide manager (the singleton instance).
qISavesManager& GetSavesManager();
