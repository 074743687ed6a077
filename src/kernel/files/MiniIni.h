// The small ini reader and writer. It keeps no model of the file: every query opens the file,
// scans it from the start and closes it again. Section and key names are compared without case.
#pragma once

#include <cstdio>

#include "platform/Types.h"

// The common scanner over an open file. It finds the section named section (or, when the name
// is null or empty, the sectionIndex-th header when sectionIndex >= 0, else the top of the file),
// then the entry named key (or the keyIndex-th entry when key is null and keyIndex >= 0). The
// buffer receives the value, the key name (by index) or the section name (when key is null and
// keyIndex < 0), cut to size - 1 characters. False when nothing was found.
bool MiniIniFindKey(FILE* file, const qChar* section, i32 sectionIndex, const qChar* key, i32 keyIndex,
                    qChar* buffer, u32 size, u32* outLength);

// Length of the text left in the buffer (the value, or the default when not found); 0 and the
// buffer untouched when the buffer or key is null or size is 0.
u32 MiniIniGetString(const qChar* section, const qChar* key, const qChar* defaultText, qChar* buffer,
                     u32 size, const qChar* fileName);
// The default when the key is absent or its value empty.
i32 MiniIniGetInt(const qChar* section, const qChar* key, i32 defaultValue, const qChar* fileName);
// Names by position (0-based, file order); an empty buffer and 0 when there is none.
u32 MiniIniGetSectionName(u32 index, qChar* buffer, u32 size, const qChar* fileName);
u32 MiniIniGetKeyName(const qChar* section, u32 index, qChar* buffer, u32 size, const qChar* fileName);

// A null value deletes the key, a null key the whole section. The value the key already holds
// writes nothing and gives true (an absent key holds none, so an empty value is written). The
// file is replaced as a whole (written beside it, then renamed over it), so a failed write leaves
// it as it was.
bool MiniIniPutString(const qChar* section, const qChar* key, const qChar* value, const qChar* fileName);
bool MiniIniPutInt(const qChar* section, const qChar* key, i32 value, const qChar* fileName);
