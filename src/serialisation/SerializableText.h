// Whole objects to and from the object text format: one object graph on a text stream the caller
// opened, or in a text string. The object exists already; loading fills it.
#pragma once

#include "kernel/text/String.h"

class qISerializable;
class qIReadTextStream;
class qIWriteTextStream;

// Header, then the graph rooted at object under the root name "Object". False on any failed write.
bool SaveObjectToTextStream(qISerializable* object, qIWriteTextStream& stream);
// Header, then the graph into object. On failure nothing is post-loaded.
bool LoadObjectFromTextStream(qISerializable* object, qIReadTextStream& stream);
// The text is stored in out only on success.
bool SaveObjectToTextString(qISerializable* object, qCTString<qChar>& out);
bool LoadObjectFromTextString(const qCTString<qChar>& text, qISerializable* object);
