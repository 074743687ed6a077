// Files the engine keeps up to date for its tools: named blocks in text files (between a
// "<name>Start" and a "<name>End" line), and the editor hint file.
#pragma once

#include "kernel/text/String.h"

// Replaces the block named name in the file at path (see ReplaceMarkedBlockInFile in File.h).
bool ReplaceNamedBlockInFile(const qCTStringRef<qChar>& path, const qCTStringRef<qChar>& name,
                             const qCTStringRef<qChar>& content, const qCTStringRef<qChar>& insertBefore,
                             bool clearReadOnly);
// The editor extension this served does not exist here: always false, nothing is written.
bool UpdateIdeHintFile(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& content);
