// Whole objects to and from the object text format: one object graph on a text stream the caller
// opened, in a text string, or in a file. Each takes the object first, then where it goes to or
// comes from; a null object fails. Saving writes the header, then the graph rooted at object under
// the root name "Object". Loading fills object, which the caller created; on failure nothing is
// post-loaded. Every failure is reported once.
#pragma once

#include "kernel/containers/Vector.h"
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

// "Object Vector" texts: a list of objects saved under a qCGameObjectVectorSerializable root named
// "Object Vector", each listed object written once into the object table.
// Saving an empty list writes nothing and fails; out receives the text only on success.
bool SaveObjectVectorToTextString(const qCTVector<qISerializable*>& objects, qCTString<qChar>& out);
bool SaveSingleObjectToTextString(qISerializable* object, qCTString<qChar>& out);
// On success out's old storage is freed and out receives the loaded list; the caller owns the
// objects. On failure out is unchanged and every object the load made is freed.
bool LoadObjectVectorFromTextString(const qCTString<qChar>& text, qCTVector<qISerializable*>& out);
// Succeeds only when the text lists exactly one object, which out receives (the caller owns it);
// otherwise every loaded object is freed and out is unchanged.
bool LoadSingleObjectFromTextString(const qCTString<qChar>& text, qISerializable*& out);

// The text-first form of LoadObjectFromTextString, for existing callers.
inline bool LoadObjectFromTextString(const qCTString<qChar>& text, qISerializable* object)
{
    return LoadObjectFromTextString(object, text);
}
