// Whole objects to and from the object text format: one object graph on a text stream the caller
// opened, in a text string, or in a file. Each takes the object first, then where it goes to or
// comes from; a null object fails. Saving writes the header, then the graph rooted at object under
// the root name "Object". Loading fills object, which the caller created; on failure nothing is
// post-loaded. Every failure is reported once.
#pragma once

#include "kernel/text/String.h"

class qISerializable;
class qIReadTextStream;
class qIWriteTextStream;

bool SaveObjectToTextStream(qISerializable* object, qIWriteTextStream& stream);
bool LoadObjectFromTextStream(qISerializable* object, qIReadTextStream& stream);
// out receives the text only on success.
bool SaveObjectToTextString(qISerializable* object, qCTString<qChar>& out);
// Reads from a copy of text.
bool LoadObjectFromTextString(qISerializable* object, const qCTString<qChar>& text);
// False when the file cannot be opened, a line cannot be written or the file cannot be closed.
bool SaveObjectToTextFile(qISerializable* object, const char* path);
bool LoadObjectFromTextFile(qISerializable* object, const char* path);

// The text-first form of LoadObjectFromTextString, for existing callers.
inline bool LoadObjectFromTextString(const qCTString<qChar>& text, qISerializable* object)
{
    return LoadObjectFromTextString(object, text);
}
