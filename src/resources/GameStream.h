// Game streams: the resource through which levels are loaded. A stream holds the level's objects
// in the object binary format in a memory buffer, from which the level set instantiates the
// level as often as it needs. The buffer comes from the stream's cooked copy (an object binary
// file of the stream itself); with load flag 8 the stream only records its level file's path.
#pragma once

#include "resources/Library.h"
#include "serialisation/MemoryStream.h"

class qCGameLevel;
class qCGameLevelIdentifier;
class qCGameLevelLinks;

// The three root objects of one level file, as one parse holds them (any may be null).
struct qSGameStreamLevel
{
    qCGameLevel* m_pLevel = nullptr;
    qCGameLevelIdentifier* m_pIdentifier = nullptr;
    qCGameLevelLinks* m_pLinks = nullptr;
};

// What a game stream parses levels with. The level classes live in the game framework above this
// layer, which implements this interface and installs it.
class qIGameStreamLevelReader
{
public:
    virtual ~qIGameStreamLevelReader() = default;

    // Empty objects for one parse.
    virtual void CreateLevel(qSGameStreamLevel& out) = 0;
    // Destroys what CreateLevel made (and what the parse left in it); the entries become null.
    virtual void DestroyLevel(qSGameStreamLevel& level) = 0;
    // Fills the objects from the level's text file; false (reported) when the file is rejected.
    virtual bool ReadLevelText(qSGameStreamLevel& level, const qCTString<>& path) = 0;
    // Removes and destroys every top-level game object whose exclusion flag is set: its level and
    // owner links are cleared and the level's listeners get event 5 for it.
    virtual void DropExcludedObjects(qCGameLevel* level) = 0;
    // Every top-level object takes the current game-object context.
    virtual void ApplyGameObjectContext(qCGameLevel* level) = 0;
    // Appends the level buffer: the value 16, then the objects in the object binary format.
    virtual bool WriteLevelBinary(const qSGameStreamLevel& level, qCMemoryBinaryStream& out) = 0;
};

// Called by Load between reading a level file and writing its buffer, with the level as read
// (a cook's own step on the level: the merged meshes). Null: none.
using qFnGameStreamLevelHook = void (*)(qSGameStreamLevel& level, const qCTString<>& levelFile, void* user);
void SetGameStreamLevelHook(qFnGameStreamLevelHook hook, void* user);

// The installed reader (null: levels cannot be parsed; Load fails with a report).
void SetGameStreamLevelReader(qIGameStreamLevelReader* reader);
qIGameStreamLevelReader* GetGameStreamLevelReader();

class qCGameStream : public qIResource
{
    Q_META_CLASS(qCGameStream, 0x014C31BFu)

public:
    static constexpr u32 kVersionMajor = 1;
    static constexpr u32 kVersionMinor = 1;
    // The first value of a level buffer.
    static constexpr u32 kLevelBufferTag = 16;

    qCGameStream() = default;

    // Source path; then, unless the file recorded minor version 0, "BufferLen" and the buffer
    // "GameStream". A length beyond what the input holds fails before anything is allocated.
    bool Serialize(qISerializer& s) override;
    void GetMemoryUsage(u64& ram, u64& vram) const override;
    bool Load() override;
    void MarkMissing() override;
    void Reset() override;
    bool LoadsCookedCopy() const override { return true; }
    // A missing cooked copy is reported with the path looked for.
    bool LoadFile(const qCTString<>& path) override;

    const qCTString<>& GetSourcePath() const { return m_sSourcePath; }
    qCMemoryBinaryStream& GetBuffer() { return m_oBuffer; }
    const qCMemoryBinaryStream& GetBuffer() const { return m_oBuffer; }

    qCTString<> m_sSourcePath;
    qCMemoryBinaryStream m_oBuffer;
};

qCTLibrary<qCGameStream>& GetGameStreamLibrary();
