// The cooked game-stream loader over a file holding the input: it loads or fails, and a buffer it
// keeps is never larger than the file.
#include "FuzzSupport.h"

#include "resources/GameStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    static qCFuzzFile s_File("Hub.level.ot.GameStream.gen");
    if (!s_File.Write(data, size))
        return 0;
    qCGameStream stream;
    const bool loaded = stream.LoadFile(s_File.GetPath());
    Q_FUZZ_CHECK(stream.GetBuffer().GetSize() <= size);
    if (!loaded)
        Q_FUZZ_CHECK(stream.GetBuffer().GetSize() == 0 && stream.GetSourcePath().IsEmpty());
    return 0;
}
