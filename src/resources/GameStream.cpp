/*
 * Fills a level stream's memory buffer in one of two ways. Load parses the level's text file
 * through the installed reader, lets the hook change the level and writes it out in binary;
 * LoadFile restores the stream itself from a cooked copy. The reader and the hook are process-wide
 * pointers, so they must be set before a Load that parses and must outlive it.
 */
#include "resources/GameStream.h"

#include "kernel/files/File.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/system/Progress.h"
#include "meta/MetaClass.h"
#include "resources/ResourceRef.h"
#include "resources/ResourceDatabase.h"

#include <utility>

namespace
{
void FillGameStream(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetVersion(qCGameStream::kVersionMajor, qCGameStream::kVersionMinor);
    metaClass->SetLabel("Game Stream"_qs);
    metaClass->AddFileFilter("*.level.ot"_qs);
}

qCTLibrary<qCGameStream> gGameStreamLibrary;
constinit qIGameStreamLevelReader* gLevelReader = nullptr;
constinit qFnGameStreamLevelHook gLevelHook = nullptr;
constinit void* gLevelHookUser = nullptr;
} // namespace

Q_META_CLASS_REGISTER(qCGameStream, qIResource, MetaClassOption_NoCopy, &FillGameStream)
// Reflected members may hold references to game streams.
Q_META_RESOURCE_REF_INSTANCE(qCTResourceRef<qCGameStream>)

void SetGameStreamLevelReader(qIGameStreamLevelReader* reader)
{
    gLevelReader = reader;
}

qIGameStreamLevelReader* GetGameStreamLevelReader()
{
    return gLevelReader;
}

void SetGameStreamLevelHook(qFnGameStreamLevelHook hook, void* user)
{
    gLevelHook = hook;
    gLevelHookUser = user;
}

qCTLibrary<qCGameStream>& GetGameStreamLibrary()
{
    return gGameStreamLibrary;
}

bool qCGameStream::Serialize(qISerializer& s)
{
    if (!s.SerializeString(m_sSourcePath, "SourcePath"))
        return false;
    const bool saving = s.IsSaving();
    // Minor version 0 holds no buffer, so such a load succeeds with the buffer left as it was.
    // Saving skips this test and writes the buffer.
    if (!saving && s.GetClassVersion(kTypeId).m_uMinor == 0)
        return true;
    u32 length = m_oBuffer.GetSize();
    if (!s.SerializeUInt(length, "BufferLen"))
        return false;
    if (!saving)
    {
        // A length of 500 with 300 bytes left fails here, while 300 with 300 left passes. An input
        // that cannot tell its size skips the test.
        const u64 remaining = s.GetBytesRemaining();
        if (remaining != qISerializer::kUnknownSize && length > remaining)
        {
            s.ReportError("Game stream: its buffer of %u bytes is longer than the %llu bytes left", length,
                          static_cast<unsigned long long>(remaining));
            return false;
        }
        // Positions from earlier use would not fit the new bytes, so reading starts at the front
        // again.
        m_oBuffer.m_uReadPos = m_oBuffer.m_uWritePos = 0;
    }
    return s.SerializeDataBlock(m_oBuffer.m_Buffer, length, "GameStream");
}

void qCGameStream::GetMemoryUsage(u64& ram, u64& vram) const
{
    qIResource::GetMemoryUsage(ram, vram);
    ram += m_oBuffer.GetSize();
}

bool qCGameStream::Load()
{
    // The entry's full path, which is empty for an entry known only by its cooked copy.
    qCTString<> levelFile;
    if (const qSResourceDbEntry* entry = GetDatabaseEntry())
        levelFile = entry->m_sFullPath;
    // With this flag only the path is recorded: no reader is needed and the buffer is not touched.
    if ((m_uLoadFlags & ResourceLoad_NoCookedCopy) != 0)
    {
        m_sSourcePath = levelFile;
        return true;
    }
    if (StepProgress(1.0f) == qProgressCancel)
        return false;
    if (!gLevelReader)
    {
        qLogError("Level %s: no level reader is installed, the game stream stays empty", levelFile.CStr());
        return false;
    }
    qIGameStreamLevelReader& reader = *gLevelReader;
    qSGameStreamLevel level;
    reader.CreateLevel(level);
    if (!reader.ReadLevelText(level, levelFile))
    {
        reader.DestroyLevel(level);
        return false;
    }
    // Objects marked for exclusion never reach the buffer; the rest take the current context.
    reader.DropExcludedObjects(level.m_pLevel);
    reader.ApplyGameObjectContext(level.m_pLevel);
    // The hook runs after the exclusions and the context, so it works on the reduced level and its
    // changes reach the buffer.
    if (gLevelHook)
        gLevelHook(level, levelFile, gLevelHookUser);
    qCMemoryBinaryStream buffer;
    const bool written = reader.WriteLevelBinary(level, buffer);
    // Destroyed before the result is looked at, so a failed write does not leak the level. Up to
    // here the stream's own members are unchanged.
    reader.DestroyLevel(level);
    if (!written)
    {
        qLogError("Level %s: its level buffer could not be written, the game stream stays empty", levelFile.CStr());
        return false;
    }
    m_oBuffer.Clear();
    // Only the bytes move over; the local stream's read and write positions are left behind.
    m_oBuffer.m_Buffer = std::move(buffer.m_Buffer);
    m_sSourcePath = levelFile;
    return true;
}

void qCGameStream::MarkMissing()
{
    qIResource::MarkMissing();
    m_sSourcePath.Clear();
}

void qCGameStream::Reset()
{
    m_sSourcePath.Clear();
    m_oBuffer.Clear();
    qIResource::Reset();
}

bool qCGameStream::LoadFile(const qCTString<>& path)
{
    if (!FileExists(qCFilePath(path)))
    {
        qLogError("Game stream %s: its cooked copy %s is missing",
                  m_pDatabaseEntry ? m_pDatabaseEntry->GetRelativePath().CStr() : "(dynamic)", path.CStr());
        return false;
    }
    // The existence test above lets an absent file and an unreadable one get different reports.
    if (LoadObjectFromFile(this, path, true))
        return true;
    qLogError("Game stream %s: its cooked copy %s cannot be read",
              m_pDatabaseEntry ? m_pDatabaseEntry->GetRelativePath().CStr() : "(dynamic)", path.CStr());
    // A half-read copy leaves nothing behind.
    m_oBuffer.Clear();
    m_sSourcePath.Clear();
    return false;
}
