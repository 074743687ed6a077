/*
 * Reads and writes the body of level files in a text and a binary form through shared templates. A
 * body is a number, three presence flags and then the identifier, the links and the level, as far
 * as they are present; WriteBody, ReadBody and ReadHead must agree on that order. Older files hold
 * the level alone, and readers recognise them by the minor version. ReadLevelFileAtPath and
 * ReadLevelFromResource also give the level its owner and add it to a scene, but only after a
 * successful read. A stream reader installed at start-up connects the text reader with the binary
 * writer for cooked game streams.
 */
#include "game_framework/LevelFile.h"

#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "game_framework/LevelStreamReader.h"
#include "kernel/files/File.h"
#include "kernel/system/Log.h"
#include "kernel/system/Progress.h"
#include "resources/GameStream.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectText.h"

#include <memory>

namespace
{
// Each root object of a level file brings its own class and object tables: the serializer starts
// them afresh (lookup included) before each one.
template <class Base>
class TLevelSerializer : public Base
{
public:
    // The members are reached through this-> because Base is a template parameter, and its names
    // are not found without it.
    void StartRoot()
    {
        this->m_vClassTable.Clear();
        this->m_vClassLookup.Clear();
        this->m_vObjects.Clear();
    }
    bool Root(qISerializable* object, const char* name)
    {
        StartRoot();
        return this->SerializeRoot(object, name);
    }
};

using qCLevelTextSaver = TLevelSerializer<qCTextSaver>;
using qCLevelTextLoader = TLevelSerializer<qCTextLoader>;
using qCLevelBinarySaver = TLevelSerializer<qCBinarySaver>;
using qCLevelBinaryLoader = TLevelSerializer<qCBinaryLoader>;

// Returned by value, so that CStr() can be used within the log call: the temporary lives until the
// end of that expression.
qCTString<qChar> StreamName(qISerializer& s)
{
    qCTString<qChar> name;
    s.GetStreamName(name);
    return name;
}

// The flags come from the pointers, so a null part is recorded as absent. With only a level given,
// the body is 1, false, false, true and then the level. Writing stops at the first failure.
template <class Saver>
bool WriteBody(Saver& s, qCGameLevel* level, qCGameLevelIdentifier* identifier, qCGameLevelLinks* links)
{
    // The readers consume this number but do not test it; the choice of layout rests on the
    // loader's minor version.
    u32 version = 1;
    bool hasIdentifier = identifier != nullptr;
    bool hasLinks = links != nullptr;
    bool hasLevel = level != nullptr;
    if (!s.SerializeUInt(version, nullptr) || !s.SerializeBool(hasIdentifier, nullptr) ||
        !s.SerializeBool(hasLinks, nullptr) || !s.SerializeBool(hasLevel, nullptr))
        return false;
    return (!identifier || s.Root(identifier, LevelFile::kIdentifierName)) &&
           (!links || s.Root(links, LevelFile::kLinksName)) && (!level || s.Root(level, LevelFile::kLevelName));
}

// Which parts a body held; with it, parts that are wanted and absent do not fail the read.
struct SPresentParts
{
    bool m_bIdentifier = false;
    bool m_bLinks = false;
    bool m_bLevel = false;
};

// One part of the body: read into wanted, or into a temporary that is dropped. A part wanted and
// absent fails unless present is asked for.
template <class Loader, class T>
bool ReadPart(Loader& s, bool present, T* wanted, const char* name, const char* dummyName, const char* what,
              const SPresentParts* optional)
{
    if (!present)
    {
        // Only whether optional is null matters here; its flags are not read.
        if (!wanted || optional)
            return true;
        qLogError("Level file %s holds no %s", StreamName(s).CStr(), what);
        return false;
    }
    if (wanted)
        return s.Root(wanted, name);
    // An unwanted part still has to be read through, because the next part starts where this one
    // ends.
    T dummy;
    return s.Root(&dummy, dummyName);
}

template <class Loader>
bool ReadBody(Loader& s, qCGameLevel* level, qCGameLevelIdentifier* identifier, qCGameLevelLinks* links,
              SPresentParts* present = nullptr)
{
    // Files up to this minor version have no number or flags: the level is the whole body.
    // Identifier and links are left untouched, and asking for them does not fail the read.
    if (s.GetVersion().m_u16Minor <= LevelFile::kLevelOnlyMinor)
    {
        if (present)
            present->m_bLevel = true;
        return !level || s.Root(level, LevelFile::kLevelName);
    }
    u32 version = 0;
    // Read into a local first, so the caller's present changes only once the number and all the
    // flags have been read.
    SPresentParts parts;
    if (!s.SerializeUInt(version, nullptr) || !s.SerializeBool(parts.m_bIdentifier, nullptr) ||
        !s.SerializeBool(parts.m_bLinks, nullptr) || !s.SerializeBool(parts.m_bLevel, nullptr))
        return false;
    if (present)
        *present = parts;
    if (!ReadPart(s, parts.m_bIdentifier, identifier, LevelFile::kIdentifierName, "qDummyLvlId", "level identifier",
                  present))
        return false;
    // Stops as soon as nothing further is wanted. A caller that asks only for the identifier does
    // not pay for reading links or level.
    if (!level && !links)
        return true;
    if (!ReadPart(s, parts.m_bLinks, links, LevelFile::kLinksName, "qDummyLinks", "level links", present))
        return false;
    if (!level)
        return true;
    if (!parts.m_bLevel)
    {
        // With present given, the caller learns of the absent level from its flag, and the read
        // counts as successful.
        if (present)
            return true;
        qLogError("Level file %s holds no level", StreamName(s).CStr());
        return false;
    }
    return s.Root(level, LevelFile::kLevelName);
}

// The comparison is case-sensitive: "a.level.ot" is read as text, "a.level.OT" as binary. The
// length test keeps the pointer from starting before a path of fewer than three characters.
bool EndsWithOt(const char* path)
{
    const size_t n = std::strlen(path);
    return n >= 3 && std::memcmp(path + n - 3, ".ot", 3) == 0;
}

void JoinScene(qCGameScene* scene, qIGame* owner, qCGameLevel* level, bool notify)
{
    // The owner is set before AddLevel, so the scene receives a level that already has it. Without
    // a scene, setting the owner is all that happens.
    level->SetOwner(owner);
    if (scene)
        scene->AddLevel(level, notify);
}

// Opens the text level file that path names; the caller reads on.
bool OpenLevelReference(const qSResourcePath& path, qCLevelTextLoader& loader)
{
    qCTString<> fullPath;
    path.GetReadPath(fullPath);
    // GetReadPath's outcome is judged by the string alone: empty means that no path could be made.
    if (fullPath.IsEmpty())
    {
        qLogError("Level %s/%s: no file path can be made of it", path.m_sFolder.CStr(), path.m_sName.CStr());
        return false;
    }
    return loader.Open(fullPath.CStr());
}

// The u32 and the three flags, and a present identifier read into identifier (or a temporary).
bool ReadHead(qCLevelTextLoader& s, qCGameLevelIdentifier* identifier, bool& hasLinks)
{
    // The number and the level flag are read only to move the loader on; hasLinks is the one flag
    // handed out. On success the loader stands at the links, or at the level if there are none.
    u32 version = 0;
    bool hasIdentifier = false;
    bool hasLevel = false;
    if (!s.SerializeUInt(version, nullptr) || !s.SerializeBool(hasIdentifier, nullptr) ||
        !s.SerializeBool(hasLinks, nullptr) || !s.SerializeBool(hasLevel, nullptr))
        return false;
    if (!hasIdentifier)
        return true;
    if (identifier)
        return s.Root(identifier, LevelFile::kIdentifierName);
    // Read even though nobody wants it, since the links can be reached only past the identifier.
    qCGameLevelIdentifier dummy;
    return s.Root(&dummy, "qDummyLvlId");
}
} // namespace

namespace
{
// Level reads nest (a level set load reads its files); the outermost one restarts the counter.
u32 gLevelLoadDepth = 0;
} // namespace

// Must live for the whole load, as its lifetime marks the nesting. For a set that loads two files,
// the set raises the depth from 0 to 1 and calls BeginProgress; each file raises it to 2, reports
// a begin, and lowers it to 1 again when done.
qCLevelLoadProgress::qCLevelLoadProgress()
{
    if (gLevelLoadDepth++ == 0)
        BeginProgress(GetProgressTotal());
    else
        Report(qProgressBegin);
}

qCLevelLoadProgress::~qCLevelLoadProgress()
{
    --gLevelLoadDepth;
    Report(qProgressEnd);
}

void qCLevelLoadProgress::Report(u32 code)
{
    // The running totals stay as they are.
    if (qTProgressCallback callback = GetProgressCallback())
    {
        // The record lives on the stack, so a callback must copy what it wants to keep.
        const qSProgressRecord record{GetProgressTotal(), 0.0f, GetProgressAccumulated()};
        callback(code, &record);
    }
}

bool WriteLevelTextFile(qCGameLevel* level, const char* path, bool cooked, qCGameLevelIdentifier* identifier,
                        qCGameLevelLinks* links)
{
    qCLevelTextSaver saver;
    saver.SetCooked(cooked);
    if (!saver.Open(path))
        return false;
    const bool ok = WriteBody(saver, level, identifier, links);
    // A level that could not be written whole leaves the old file as it was.
    if (!ok)
        saver.Discard();
    // Close runs after a discard too, and its result counts: data may still fail to reach the file
    // after the body was written without error. Only that case is logged here.
    const bool closed = saver.Close();
    if (ok && !closed)
        qLogError("Level file %s: its data could not be written", path);
    return ok && closed;
}

// Nothing is discarded when the body fails, so after false the caller must not use what the stream
// holds.
bool WriteLevelBinaryStream(qCGameLevel* level, qIWriteBinaryStream& stream, bool cooked,
                            qCGameLevelIdentifier* identifier, qCGameLevelLinks* links)
{
    qCLevelBinarySaver saver;
    saver.SetCooked(cooked);
    return saver.Open(stream) && WriteBody(saver, level, identifier, links);
}

bool WriteLevelBinaryFile(qCGameLevel* level, const char* path, bool cooked, qCGameLevelIdentifier* identifier,
                          qCGameLevelLinks* links)
{
    qCLevelBinarySaver saver;
    saver.SetCooked(cooked);
    if (!saver.Open(path))
        return false;
    const bool ok = WriteBody(saver, level, identifier, links);
    // A level that could not be written whole leaves the old file as it was.
    if (!ok)
        saver.Discard();
    const bool closed = saver.Close();
    if (ok && !closed)
        qLogError("Level file %s: its data could not be written", path);
    return ok && closed;
}

// Like the two file readers below, this neither sets an owner nor joins a scene. After false,
// identifier and links may already be filled, since they come before the level.
bool ReadLevelBinaryStream(qCGameLevel* level, qIReadBinaryStream& stream, qCGameLevelIdentifier* identifier,
                           qCGameLevelLinks* links)
{
    qCLevelBinaryLoader loader;
    return loader.Open(stream) && ReadBody(loader, level, identifier, links);
}

bool ReadLevelBinaryFile(qCGameLevel* level, const char* path, qCGameLevelIdentifier* identifier,
                         qCGameLevelLinks* links)
{
    qCLevelBinaryLoader loader;
    return loader.Open(path) && ReadBody(loader, level, identifier, links);
}

bool ReadLevelTextFile(qCGameLevel* level, const char* path, qCGameLevelIdentifier* identifier,
                       qCGameLevelLinks* links)
{
    qCLevelTextLoader loader;
    return loader.Open(path) && ReadBody(loader, level, identifier, links);
}

namespace
{
// A stream filled from its cooked copy and asked to drop the data once read.
bool DroppedItsData(const qCGameStream& stream)
{
    const u32 flags = stream.GetLoadFlags();
    // An empty buffer alone proves nothing, so every sign must agree: the release flag is set,
    // cooked copies are allowed and used, and the stream is loaded, present and known to the
    // database. Otherwise the reader falls back to the source text file.
    return (flags & LevelFile::kReleaseDataFlag) != 0 && (flags & ResourceLoad_NoCookedCopy) == 0 &&
           stream.LoadsCookedCopy() && stream.IsLoaded() && !stream.IsMissing() && stream.GetDatabaseEntry();
}
} // namespace

bool ReadLevelFromGameStream(qCGameLevel* level, qCGameStream& stream, qCGameLevelIdentifier* identifier,
                             qCGameLevelLinks* links)
{
    // A cancel ends the read before the stream or any of the parts is touched.
    if (StepProgress(1.0f) == qProgressCancel)
        return false;
    // A reference to the stream's own buffer, so after Reload the size test below sees the new
    // data.
    qCMemoryBinaryStream& data = stream.GetBuffer();
    if (data.GetSize() == 0 && DroppedItsData(stream))
    {
        // An earlier read let the data go. The cooked copy is requested again: the text file
        // need not ship.
        stream.Reload();
        // Reload's outcome is taken from the stream's state.
        if (!stream.IsLoaded() || stream.IsMissing())
        {
            qCResourceRef ref;
            stream.GetReference(ref);
            qLogError("Level game stream %s\\%s cannot be read again", ref.m_sFolder.CStr(), ref.m_sName.CStr());
            return false;
        }
    }
    if (data.GetSize() > 0)
    {
        // An earlier read leaves the position behind the data, so it is set back for each read.
        data.m_uReadPos = 0;
        const bool ok = ReadLevelBinaryStream(level, data, identifier, links);
        // Cleared after a failed read as well. The next call then finds size 0 and goes through
        // the reload above.
        if ((stream.m_uLoadFlags & LevelFile::kReleaseDataFlag) != 0)
            data.Clear();
        return ok;
    }
    if (!stream.GetSourcePath().IsEmpty())
        return ReadLevelTextFile(level, stream.GetSourcePath().CStr(), identifier, links);
    // With neither data nor a source path, the call succeeds and leaves all the parts untouched,
    // so true does not prove that a level was read.
    return true;
}

bool ReadLevelFileAtPath(qCGameScene* scene, qIGame* owner, qCGameLevel* level, const char* path, bool notify,
                         qCGameLevelIdentifier* identifier, qCGameLevelLinks* links)
{
    // Declared first so that it is destroyed last: the end is reported after the level has joined
    // the scene.
    qCLevelLoadProgress progress;
    const bool ok = EndsWithOt(path) ? ReadLevelTextFile(level, path, identifier, links)
                                     : ReadLevelBinaryFile(level, path, identifier, links);
    // The level may be null when only identifier or links are wanted. A level whose read failed is
    // not handed to the scene.
    if (ok && level)
        JoinScene(scene, owner, level, notify);
    return ok;
}

bool ReadLevelFromResource(qCGameScene* scene, qIGame* owner, qCGameLevel* level, qIResource* resource,
                           bool notify, qCGameLevelIdentifier* identifier, qCGameLevelLinks* links)
{
    qCLevelLoadProgress progress;
    // A null resource also gives a null stream here, so both cases share the error below.
    auto* stream = dynamic_cast<qCGameStream*>(resource);
    if (!stream || !stream->IsLoaded() || stream->IsMissing())
    {
        qCTString<> label;
        if (resource)
            resource->GetClassLabel(label);
        qLogError("Level resource %s is not a loaded game stream", resource ? label.CStr() : "(none)");
        return false;
    }
    qCMemoryBinaryStream& data = stream->GetBuffer();
    // Reads the buffer as it stands: unlike ReadLevelFromGameStream, it does not reload dropped
    // data, use the source text file or release the data afterwards.
    data.m_uReadPos = 0;
    const bool ok = ReadLevelBinaryStream(level, data, identifier, links);
    if (ok && level)
        JoinScene(scene, owner, level, notify);
    return ok;
}

bool ReadLevelLinksOnly(const qSResourcePath& path, qCGameLevelLinks* links)
{
    qCLevelTextLoader loader;
    if (!OpenLevelReference(path, loader))
        return false;
    // A level-only file has no links to offer; this counts as success and leaves links unchanged.
    if (loader.GetVersion().m_u16Minor <= LevelFile::kLevelOnlyMinor)
        return true;
    bool hasLinks = false;
    if (!ReadHead(loader, nullptr, hasLinks))
        return false;
    // With null links, true just tells that the file opens and its head can be read.
    if (!links)
        return true;
    if (!hasLinks)
    {
        qLogError("Level file %s holds no level links", StreamName(loader).CStr());
        return false;
    }
    return loader.Root(links, LevelFile::kLinksName);
}

bool ReadLevelIdentifierOnly(const qSResourcePath& path, qCGameLevelIdentifier& identifier)
{
    qCLevelTextLoader loader;
    if (!OpenLevelReference(path, loader))
        return false;
    bool hasLinks = false;
    if (loader.GetVersion().m_u16Minor > LevelFile::kLevelOnlyMinor && !ReadHead(loader, &identifier, hasLinks))
        return false;
    // Checked whether or not the file held an identifier, so the caller should pass a fresh one:
    // values from before the call would otherwise count as found. Both the reference and the id
    // must be set.
    const qCResourceUniqueId& id = identifier.m_oIdentifier;
    return !id.m_oRef.IsEmpty() && !id.m_oId.IsNull();
}

// True means the file was changed and written. False covers errors as well as a text in which
// nothing matched, and in that last case the file is not rewritten.
bool ReplaceInTextFile(const char* path, const qCTVector<qCTString<qChar>>& froms,
                       const qCTVector<qCTString<qChar>>& tos)
{
    if (!FileExists(qCFilePath(path)) || IsReadOnly(qCFilePath(path)))
        return false;
    qCTString<qChar> text;
    if (!ReadTextFile(qCFilePath(path), text))
    {
        qLogError("Level file %s cannot be read for its references to be renamed", path);
        return false;
    }
    u32 replaced = 0;
    // Texts are paired by index, and the surplus of the longer list is ignored. The pairs run in
    // turn over the same text, so order matters: with a1 to b1 followed by b1 to c1, an a1 ends up
    // as c1.
    const u32 count = froms.GetCount() < tos.GetCount() ? froms.GetCount() : tos.GetCount();
    for (u32 i = 0; i < count; ++i)
        if (!froms[i].IsEmpty()) // an empty text would match everywhere
            replaced += text.ReplaceAll(froms[i], tos[i]);
    if (replaced == 0)
        return false;
    if (!WriteTextFile(qCFilePath(path), text))
    {
        qLogError("Level file %s: the renamed references could not be written", path);
        return false;
    }
    return true;
}

namespace
{
// What cooked game streams parse their level files with: the text reader and the binary writer.
// A part a text file lacks stays absent in the stream's buffer.
class qCLevelFileStreamReader : public qCGameLevelStreamReader
{
public:
    bool ReadLevelText(qSGameStreamLevel& level, const qCTString<>& path) override
    {
        // Forgotten before the attempt, so a failed read cannot leave an earlier file's flags
        // attached to a level.
        m_pRead = nullptr;
        qCLevelTextLoader loader;
        SPresentParts present;
        if (!loader.Open(path.CStr()) ||
            !ReadBody(loader, level.m_pLevel, level.m_pIdentifier, level.m_pLinks, &present))
            return false;
        m_pRead = level.m_pLevel;
        m_oPresent = present;
        return true;
    }
    bool WriteLevelBinary(const qSGameStreamLevel& level, qCMemoryBinaryStream& out) override
    {
        // The remembered flags apply only to the level read last; for another one, each part that
        // has an object is written. If the text file had no links, the links object is passed as
        // null, and the stream records them as absent.
        SPresentParts present{true, true, true};
        if (level.m_pLevel && level.m_pLevel == m_pRead)
            present = m_oPresent;
        return WriteLevelBinaryStream(present.m_bLevel ? level.m_pLevel : nullptr, out, true,
                                      present.m_bIdentifier ? level.m_pIdentifier : nullptr,
                                      present.m_bLinks ? level.m_pLinks : nullptr);
    }

protected:
    // Links made here must be given back through DestroyLinks, which pairs this new with its
    // delete.
    qCGameLevelLinks* CreateLinks() override { return new qCGameLevelLinks(); }
    void DestroyLinks(qCGameLevelLinks* links) override { delete links; }

private:
    // Only compared with the level to be written, not dereferenced, so it does not keep that level
    // alive.
    const qCGameLevel* m_pRead = nullptr;
    SPresentParts m_oPresent;
};

qCLevelFileStreamReader gStreamReader;
// The bool exists so that the lambda runs during static initialisation. It must stay below
// gStreamReader: objects in one source file are initialised in order, so the reader is constructed
// before its address is handed out.
const bool gStreamReaderInstalled = [] {
    SetGameStreamLevelReader(&gStreamReader);
    return true;
}();
} // namespace
