/*
 * Turns a block name into its pair of marker lines and leaves the file edit to
 * ReplaceMarkedBlockInFile.
 */
#include "kernel/files/ToolFiles.h"

#include "kernel/files/File.h"

bool ReplaceNamedBlockInFile(const qCTStringRef<qChar>& path, const qCTStringRef<qChar>& name,
                             const qCTStringRef<qChar>& content, const qCTStringRef<qChar>& insertBefore,
                             bool clearReadOnly)
{
    // Each marker includes its line break: the name "Foo" gives "FooStart\r\n" and "FooEnd\r\n".
    qCTString<qChar> start(name);
    start.Append("Start\r\n"_qs);
    qCTString<qChar> end(name);
    end.Append("End\r\n"_qs);
    return ReplaceMarkedBlockInFile(path, start, end, content, insertBefore, clearReadOnly);
}

bool UpdateIdeHintFile(const qCTStringRef<qChar>&, const qCTStringRef<qChar>&)
{
    return false;
}
