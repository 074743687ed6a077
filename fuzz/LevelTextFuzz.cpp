// The text level reader over a file holding the input, every part wanted, then the links-only and
// identifier-only readers: each loads or fails. A level read whole writes back and reads again.
#include "FuzzSupport.h"

#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceRef.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    static qCFuzzFile s_File("Fuzz.level.ot");
    static qCFuzzFile s_Back("Back.level.ot");
    if (!s_File.Write(data, size))
        return 0;
    // The private folder's parent is the resource root: a reference names the folder inside it,
    // as level references do (an absolute folder would be refused as leaving the roots).
    static const std::string s_sFolderName = [] {
        std::string folder(s_File.GetFolder().CStr());
        folder.pop_back();
        const size_t cut = folder.rfind('\\');
        SetResourceRoots(qCTString<>(folder.substr(0, cut + 1).c_str()));
        return folder.substr(cut + 1);
    }();
    {
        qSResourcePath path;
        path.m_sFolder.Assign(s_sFolderName.c_str());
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
