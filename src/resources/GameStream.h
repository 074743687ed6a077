// Game streams: the resource through which levels are loaded. A stream holds the level's objects
// in the object binary format in a memory buffer, from which the level manager instantiates the
// level as often as it needs. The buffer comes from the stream's cooked copy (an object binary
// file of the stream itself); with load flag 8 the stream only records its level file's path.
#pragma once

#include "resources/Library.h"
#include "serialisation/MemoryStream.h"

// Fills out with the level buffer of a level file (the value 16, then the level, its identifier
// and its links in the object binary format, excluded objects dropped); false when the file is
// rejected. Installed by the level files' owner.
using qTGameStreamLevelReader = bool (*)(const qCTString<>& levelFile, qCMemoryBinaryStream& out);
void SetGameStreamLevelReader(qTGameStreamLevelReader reader);
qTGameStreamLevelReader GetGameStreamLevelReader();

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
