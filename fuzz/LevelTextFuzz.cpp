// The text level reader over a file holding the input, every part wanted, then the links-only and
// identifier-only readers: each loads or fails. A level read whole writes back and reads again.
#include "FuzzSupport.h"

#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "resources/ResourceRef.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    static qCFuzzFile s_File("Fuzz.level.ot");
    static qCFuzzFile s_Back("Back.level.ot");
    if (!s_File.Write(data, size))
        return 0;
    {
        // The folder's absolute path as the "archive" of a reference: the file path is the two joined.
        qSResourcePath path;
        path.m_sFolder.Assign(s_File.GetFolder());
        path.m_sName.Assign("Fuzz.level.ot");
        path.UpdateEmpty();
        qCGameLevelLinks links;
        qCGameLevelIdentifier identifier;
        (void)ReadLevelLinksOnly(path, &links);
        (void)ReadLevelIdentifierOnly(path, identifier);
    }
    qCGameLevel level;
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    if (!ReadLevelTextFile(&level, s_File.GetPath().CStr(), &identifier, &links))
        return 0;
    Q_FUZZ_CHECK(WriteLevelTextFile(&level, s_Back.GetPath().CStr(), false, &identifier, &links));
    qCGameLevel again;
    Q_FUZZ_CHECK(ReadLevelTextFile(&again, s_Back.GetPath().CStr(), nullptr, nullptr));
    return 0;
}
