// Level files: up to three root objects, the level, its identifier and its links, in the object
// text form ("*.level.ot") or the object binary form (what cooked game streams hold in memory).
// Both forms share one body: u32 1, three presence flags (identifier, links, level), then each
// present object with its own class and object tables under the names "*a_pLvlId", "*a_pLinks"
// and "*a_pLevel". Files of format minor version 3 and older hold the level alone.
//
// Readers answer true on success; a null argument means that part is not wanted. Every failure is
// reported once, naming the file. A level joins a scene only after a whole successful read.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "resources/ResourceRef.h"

class qCGameLevel;
class qCGameLevelIdentifier;
class qCGameLevelLinks;
class qCGameScene;
class qCGameStream;
class qIGame;
class qIReadBinaryStream;
class qIResource;
class qIWriteBinaryStream;

namespace LevelFile
{
inline constexpr const char* kIdentifierName = "*a_pLvlId";
inline constexpr const char* kLinksName = "*a_pLinks";
inline constexpr const char* kLevelName = "*a_pLevel";
// Files of this format minor version and older hold only the level.
inline constexpr u16 kLevelOnlyMinor = 3;
// The game-stream load flag that asks to drop the binary data once read.
inline constexpr u32 kReleaseDataFlag = 0x20;
} // namespace LevelFile

// Reports the begin of a level read to the progress callback, and its end when it goes; the
// outermost read of nested ones restarts the accumulated counter.
class qCLevelLoadProgress
{
public:
    qCLevelLoadProgress();
    ~qCLevelLoadProgress();
    qCLevelLoadProgress(const qCLevelLoadProgress&) = delete;
    qCLevelLoadProgress& operator=(const qCLevelLoadProgress&) = delete;

private:
    static void Report(u32 code);
};

bool WriteLevelTextFile(qCGameLevel* level, const char* path, bool cooked, qCGameLevelIdentifier* identifier,
                        qCGameLevelLinks* links);
bool WriteLevelBinaryFile(qCGameLevel* level, const char* path, bool cooked, qCGameLevelIdentifier* identifier,
                          qCGameLevelLinks* links);
bool WriteLevelBinaryStream(qCGameLevel* level, qIWriteBinaryStream& stream, bool cooked,
                            qCGameLevelIdentifier* identifier, qCGameLevelLinks* links);

bool ReadLevelBinaryStream(qCGameLevel* level, qIReadBinaryStream& stream, qCGameLevelIdentifier* identifier,
                           qCGameLevelLinks* links);
bool ReadLevelBinaryFile(qCGameLevel* level, const char* path, qCGameLevelIdentifier* identifier,
                         qCGameLevelLinks* links);
bool ReadLevelTextFile(qCGameLevel* level, const char* path, qCGameLevelIdentifier* identifier,
                       qCGameLevelLinks* links);
// Binary data from the stream's memory (dropped afterwards when the stream was loaded with
// kReleaseDataFlag), else the text file the stream names; a stream with neither reads nothing and
// answers true. Steps the progress by one first and gives up on a cancel.
bool ReadLevelFromGameStream(qCGameLevel* level, qCGameStream& stream, qCGameLevelIdentifier* identifier,
                             qCGameLevelLinks* links);
// A path ending in ".ot" is read as text, any other as binary. On success the level and its
// objects take owner and the level joins scene (when given).
bool ReadLevelFileAtPath(qCGameScene* scene, qIGame* owner, qCGameLevel* level, const char* path, bool notify,
                         qCGameLevelIdentifier* identifier, qCGameLevelLinks* links);
// The same from a game stream resource, which must be loaded.
bool ReadLevelFromResource(qCGameScene* scene, qIGame* owner, qCGameLevel* level, qIResource* resource,
                           bool notify, qCGameLevelIdentifier* identifier, qCGameLevelLinks* links);

// The links of the text level file path names (a level reference); a file of format 1.3 or older
// has none and answers true.
bool ReadLevelLinksOnly(const qSResourcePath& path, qCGameLevelLinks* links);
// The identifier of the text level file path names; answers whether the identifier read is valid
// (a non-empty path and a unique id not all zero). An absent identifier leaves it unchanged.
bool ReadLevelIdentifierOnly(const qSResourcePath& path, qCGameLevelIdentifier& identifier);

// When the file exists and is writable: replaces every froms[i] by tos[i], in order, and writes
// the file back when anything changed. True when the file was rewritten.
bool ReplaceInTextFile(const char* path, const qCTVector<qCTString<qChar>>& froms,
                       const qCTVector<qCTString<qChar>>& tos);
