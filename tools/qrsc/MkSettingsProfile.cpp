// "qrsc settings name=value...": a settings profile with the given values (the others at their
// defaults) written where the game reads it, in the player's data folder of the caller's
// environment; for tests that start the program on a saved profile.
#include "game/progression/TkSettingsProfile.h"
#include "game_framework/SavesManager.h"
#include "kernel/files/File.h"
#include "meta/MetaRegistry.h"
#include "serialisation/MemoryStream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Accepts exactly "0" or "1"; for other text, "true" included, out keeps its value.
bool ParseBool(const std::string& text, bool& out)
{
    if (text != "0" && text != "1")
        return false;
    out = text == "1";
    return true;
}

// The whole text must be a number: "0.5x" stops strtod early and fails. Empty text needs its own
// test, because end then already points at the terminator. out is overwritten even when the result
// is false.
bool ParseNumber(const std::string& text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0';
}

// One name=value into the profile; false for an unknown name or a bad value.
bool SetValue(qCTkSettingsProfile& p, const std::string& name, const std::string& value)
{
    // Pairs a command-line name with a pointer to the profile member it sets, so a new switch
    // needs only a table row.
    struct SBool
    {
        const char* m_pName;
        bool qCTkSettingsProfile::* m_pMember;
    };
    static const SBool kBools[] = {{"windowed", &qCTkSettingsProfile::m_bWindowed},
                                   {"vsync", &qCTkSettingsProfile::m_bVSync},
                                   {"bloom", &qCTkSettingsProfile::m_bBloom},
                                   {"ssao", &qCTkSettingsProfile::m_bSsao},
                                   {"dof", &qCTkSettingsProfile::m_bDepthOfField},
                                   {"hints", &qCTkSettingsProfile::m_bQuestHints},
                                   {"autoaim", &qCTkSettingsProfile::m_bAutoAim},
                                   {"vibration", &qCTkSettingsProfile::m_bVibration}};
    // Switches are matched before any number is parsed, so "vsync=0.5" ends in ParseBool and is
    // refused.
    for (const SBool& b : kBools)
        if (name == b.m_pName)
            return ParseBool(value, p.*b.m_pMember);
    double number = 0.0;
    if (!ParseNumber(value, number))
        return false;
    // The range tests come before the casts because converting an out-of-range double to an
    // integer is undefined. strtod also reads "nan" and "inf"; these fail the ranges and end in
    // the final else. Fractions are cut off by the integer casts: "driver=2.7" stores 2.
    if (name == "gamma" && number >= 0.0 && number <= 1.0)
        p.m_fGamma = f32(number);
    else if (name == "music" && number >= 0.0 && number <= 1.0)
        p.m_fMusicVolume = f32(number);
    else if (name == "voice" && number >= 0.0 && number < qCTkSettingsProfile::kLanguageCount)
        p.m_uVoiceLanguage = u32(number);
    else if (name == "text" && number >= 0.0 && number < qCTkSettingsProfile::kLanguageCount)
        p.m_uTextLanguage = u32(number);
    else if (name == "driver" && number >= -1.0 && number < 64.0)
        p.m_iAudioDriver = i32(number);
    else
        return false;
    return true;
}
} // namespace

// Arguments are applied in order to one profile, so a repeated name keeps its last value, and with
// no arguments the defaults are written. A bad argument returns before any file is touched.
int WriteSettingsProfile(int argc, char** argv)
{
    // The profile is written through its meta class, as the game's saves are.
    CreatePendingMetaClasses();
    FillMetaClasses();
    BuildMetaClassLabels();
    BuildMetaClassNames();
    qCTkSettingsProfile profile;
    for (int i = 2; i < argc; ++i)
    {
        const std::string argument(argv[i]);
        const size_t equals = argument.find('=');
        // The split is at the first '=', so a later one belongs to the value.
        if (equals == std::string::npos || !SetValue(profile, argument.substr(0, equals), argument.substr(equals + 1)))
        {
            std::fprintf(stderr, "qrsc settings: '%s' is not a known name=value\n", argv[i]);
            return 1;
        }
    }
    qCMemoryBinaryStream image;
    const qCTString<qChar> path = qCTkSettingsProfile::GetFilePath("Tiklins");
    qCTString<qChar> folder(path);
    // Cutting the file name's 11 characters leaves the folder, which holds only while
    // GetFilePath's result ends in "Settings.ob".
    folder.TruncateBy(u32(std::strlen("Settings.ob")));
    // The order matters: the image is completed in memory first, so a failed serialisation creates
    // no folder and leaves an existing profile as it was.
    if (!WriteSaveImage(&profile, image) || !CreateFolder(qCFilePath(folder), true) ||
        !WriteBinaryFile(qCFilePath(path), image.m_Buffer.GetData(), image.GetSize()))
    {
        std::fprintf(stderr, "qrsc settings: %s could not be written\n", path.CStr());
        return 1;
    }
    std::printf("settings profile written to %s\n", path.CStr());
    return 0;
}
