// Documentation pages: a content callback writes through the HTML or the wiki writer; the page is
// stored in the program's "Doc" output folder under a time-stamped name and opened with the
// desktop's handler (nothing is opened when headless).
#pragma once

#include "meta/DocWriter.h"

using qTDocContentCallback = void (*)(void* context, qIDocWriter& writer);

// The HTML writer's images are looked up in the resource root ("file://" + its POSIX path). The
// file is title + "_" + local date and time + "_" + seconds + ".html" or ".txt"; separators in the
// title are made "_" so the page stays in its folder. The write's result.
bool WriteDocument(qTDocContentCallback content, void* context, const qCTStringRef<>& title, bool wiki);
// The text WriteDocument stores, without the file.
void BuildDocument(qTDocContentCallback content, void* context, const qCTStringRef<>& title, bool wiki,
                   qCTString<>& out);
