// Detour trusts every count, index and offset inside a tile's data. Stored or built tile data
// passes this check before it reaches a Detour mesh, so that bad data is refused instead of read
// out of bounds.
#pragma once

#include "platform/Types.h"

// Null when the size bytes at data hold a tile Detour can use (its magic and version, counts that
// fit the size, indices in range, finite coordinates); otherwise what is wrong, as a short text.
// maxPolys: the polygon count a tile of the receiving mesh may hold, or 0 for no limit.
const char* CheckDetourTileData(const u8* data, i32 size, i32 maxPolys = 0);
