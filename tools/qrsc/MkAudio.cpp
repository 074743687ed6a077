// qrsc mkaudio <root>: the sample sounds (Ogg Vorbis tones made here with libvorbisenc), the splash
// videos' sound tracks and the front door's music (short melodies), the sample bank set with its banks, in the own bank format of the audio layer, and the root's
// qCookingPlatforms.ini naming where the cooker takes the banks from. Files are written only
// when their bytes change; the encoder's stream serial is fixed, so the output is the same each run.
#include "kernel/files/File.h"
#include "kernel/system/Log.h"
#include "OggToneEncoder.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The menus' click, which the menu rows' buttons play.
#define Q_SAMPLE_CLICK_ID "{6a1c0001-0000-4000-8000-000000000001}"

namespace
{
constexpr u32 kRate = 48000;
// The sample sounds' level: the audio sample starts six of them at once, whose mix must stay below
// full scale.
constexpr float kToneAmplitude = 0.2f;

bool WriteIfChanged(const qCTString<qChar>& path, const void* data, u32 length)
{
    qCTVector<u8> current;
    const bool same = ReadBinaryFile(path, current) && current.GetCount() == length &&
                      std::memcmp(current.GetData(), data, length) == 0;
    if (!same && !WriteBinaryFile(path, data, length))
    {
        qLogError("%s: could not be written", ToPosixPath(path).c_str());
        return false;
    }
    std::printf("%s: %s\n", ToPosixPath(path).c_str(), same ? "up to date" : "written");
    return true;
}

bool MakeFolder(const qCTString<qChar>& folder)
{
    if (FolderExists(folder) || CreateFolder(folder, true))
        return true;
    qLogError("%s: the folder could not be made", ToPosixPath(folder).c_str());
    return false;
}

const char* const kBankSet = "[BANKSET]\r\nLOCSYMBOL=_EN_\r\nB=Master.bank\r\nB=Voice_[LOC].bank\r\n";

// The VCAs take the settings' effects, music and voice volumes: each bus is under one, and so is
// each event on the master bus.
const char* const kMaster = "[Bank]\r\n"
                            "[bus:/Music_Master]\r\nVca=vca:/MUSIQUE\r\n"
                            "[bus:/SFX]\r\nVca=vca:/SFX\r\n"
                            "[bus:/Voices]\r\nVca=vca:/VOIX\r\n"
                            "[vca:/SFX]\r\n"
                            "[vca:/MUSIQUE]\r\n"
                            "[vca:/VOIX]\r\n"
                            "[parameter:/music_sequence]\r\nValue=0\r\n"
                            "[event:/UI/Click]\r\nId=" Q_SAMPLE_CLICK_ID "\r\nMode=2D\r\nVca=vca:/SFX\r\n"
                            "Clip0=..\\..\\Sounds\\Click.ogg,0,1,1\r\n"
                            "[event:/Sample/Tone440]\r\nId={6a1c0001-0000-4000-8000-000000000002}\r\nMode=2D\r\n"
                            "Vca=vca:/SFX\r\nClip0=..\\..\\Sounds\\Tone440.ogg,0,1,1\r\n"
                            "[event:/Sample/Loop3d]\r\nId={6a1c0001-0000-4000-8000-000000000003}\r\nMode=3D\r\n"
                            "Bus=bus:/SFX\r\nMinDistance=1\r\nMaxDistance=20\r\nFadeOut=0.25\r\nClip0=Loop330.ogg,1,1,1\r\n"
                            "[event:/Music/Main]\r\nId={6a1c0001-0000-4000-8000-000000000004}\r\nMode=2D\r\n"
                            "Bus=bus:/Music_Master\r\nFadeOut=1\r\nParameters=music_sequence\r\n"
                            "Clip0=Loop330.ogg,1,0.5,1\r\n"
                            // The front door's music: the loading screens' (on no bus the loading
                            // screens pause) and the menus' (on the music bus they pause).
                            "[event:/Music/Loading]\r\nId={6a1c0001-0000-4000-8000-000000000005}\r\nMode=2D\r\n"
                            "Vca=vca:/MUSIQUE\r\nClip0=Loading.ogg,1,1,1\r\n"
                            "[event:/Music/MainMenu]\r\nId={6a1c0001-0000-4000-8000-000000000006}\r\nMode=2D\r\n"
                            "Bus=bus:/Music_Master\r\nFadeOut=1\r\n"
                            "Parameters=music_sequence,loading_menu,pause_menu,credits\r\n"
                            "Clip0=MainMenu.ogg,1,1,1\r\n";

// The splash videos' sound tracks (as long as the videos, MkVideo.cpp) and the front door's loops:
// short melodies of whole notes, phase-continuous so that no silence lies inside one.
struct SMelody
{
    const char* m_pFolder; // below the root
    const char* m_pName;
    std::vector<float> m_vNotes;
    float m_fNoteSeconds;
};
const SMelody kMelodies[] = {
    {"Videos\\", "Farrowgate.ogg", {262, 330, 392, 523, 392, 330, 262, 196}, 0.25f},
    {"Videos\\", "Halvard.ogg", {294, 370, 440, 587, 440, 370, 294, 220}, 0.25f},
    {"Videos\\", "Lumeth.ogg", {330, 415, 494, 659, 494, 415, 330, 247}, 0.25f},
    {"Videos\\", "Aubrel.ogg", {349, 440, 523, 698, 523, 440, 349, 262}, 0.25f},
    {"Audio\\Bank\\", "Loading.ogg", {220, 262, 330, 262}, 0.5f},
    {"Audio\\Bank\\", "MainMenu.ogg", {262, 330, 392, 330, 294, 349, 440, 349, 330, 392, 494, 392, 262, 330, 392, 523}, 0.25f},
};

// The sample cutscene's voiced lines and villager remarks: "Voice_FR/" and the sentence id, as the
// dialogs ask for them in every language.
struct SVoiceLine
{
    const char* m_pSentence;
    const char* m_pId;
    const char* m_pClip;
    bool m_b3d;
};
const SVoiceLine kVoiceLines[] = {
    {"CUT_SAMPLE_Q01_L02_X_SPC", "{6a1c0001-0000-4000-8000-000000000020}", "Voice_Q01_L02.ogg", false},
    {"CUT_SAMPLE_Q01_L03_X_BRWN", "{6a1c0001-0000-4000-8000-000000000021}", "Voice_Q01_L03.ogg", false},
    {"BUB_SAMPLE_B01_L01_X_VILC", "{6a1c0001-0000-4000-8000-000000000022}", "Voice_B01_L01.ogg", true},
    {"SEC_SAMPLE_S01_L01_X_VILD", "{6a1c0001-0000-4000-8000-000000000023}", "Voice_S01_L01.ogg", false},
};

std::string VoiceEvents()
{
    std::string text;
    for (const SVoiceLine& line : kVoiceLines)
    {
        text += std::string("[event:/Voice_FR/") + line.m_pSentence + "]\r\nId=" + line.m_pId + "\r\nMode=" +
                (line.m_b3d ? "3D\r\nMinDistance=1\r\nMaxDistance=30" : "2D") + "\r\nBus=bus:/Voices\r\nClip0=" +
                line.m_pClip + ",0,1,1\r\n";
    }
    return text;
}

// The bank with its count of sections after "[Bank]", by which the game refuses a bank cut short.
std::string DeclareSections(const std::string& bank)
{
    u32 sections = 0;
    for (size_t at = bank.find("\r\n["); at != std::string::npos; at = bank.find("\r\n[", at + 1))
        ++sections;
    const size_t header = std::strlen("[Bank]\r\n");
    return bank.substr(0, header) + "Sections=" + std::to_string(sections) + "\r\n" + bank.substr(header);
}

std::string VoiceBank(const char* code, const char* clip)
{
    return std::string("[Bank]\r\n[event:/Voice_") + code + "_/Hello]\r\nId={6a1c0001-0000-4000-8000-000000000010}\r\n"
           "Mode=2D\r\nBus=bus:/Voices\r\nClip0=" + clip + ",0,1,1\r\n";
}
} // namespace

const char* SampleClickEventId()
{
    return Q_SAMPLE_CLICK_ID;
}

int MakeSampleAudio(const char* root)
{
    qCTString<qChar> base = FromPosixPath(root);
    if (!base.IsEmpty() && !base.EndsWith("\\"_qs))
        base.Append("\\");
    qCTString<qChar> sounds = base;
    sounds.Append("Sounds\\");
    qCTString<qChar> banks = base;
    banks.Append("Audio\\Bank\\");
    if (!MakeFolder(sounds) || !MakeFolder(banks))
        return 1;
    struct Tone
    {
        const qCTString<qChar>* m_pFolder;
        const char* m_pName;
        float m_fFrequency, m_fSeconds;
    };
    const Tone tones[] = {
        {&sounds, "Click.ogg", 1000.0f, 0.05f},   {&sounds, "Tone440.ogg", 440.0f, 1.0f},
        {&banks, "Loop330.ogg", 330.0f, 0.5f},     {&banks, "Hello_EN.ogg", 660.0f, 0.5f},
        {&banks, "Hello_FR.ogg", 880.0f, 0.5f},
        // The voiced lines: a line that plays its voice moves on when the voice ends.
        {&banks, "Voice_Q01_L02.ogg", 523.0f, 1.5f}, {&banks, "Voice_Q01_L03.ogg", 587.0f, 1.5f},
        // The villager's secondary line stands long enough to be read in the dialogue box.
        {&banks, "Voice_B01_L01.ogg", 659.0f, 0.6f}, {&banks, "Voice_S01_L01.ogg", 698.0f, 1.5f},
    };
    for (const Tone& tone : tones)
    {
        std::vector<u8> bytes;
        qCTString<qChar> path = *tone.m_pFolder;
        path.Append(qCTStringRef<qChar>(tone.m_pName));
        if (!EncodeVorbisTone(tone.m_fFrequency, tone.m_fSeconds, 1, bytes, kRate, kToneAmplitude))
        {
            qLogError("%s: the encoder refused the tone", ToPosixPath(path).c_str());
            return 1;
        }
        if (!WriteIfChanged(path, bytes.data(), u32(bytes.size())))
            return 1;
    }
    for (const SMelody& melody : kMelodies)
    {
        qCTString<qChar> folder = base;
        folder.Append(qCTStringRef<qChar>(melody.m_pFolder));
        qCTString<qChar> path = folder;
        path.Append(qCTStringRef<qChar>(melody.m_pName));
        std::vector<u8> bytes;
        if (!MakeFolder(folder) ||
            !EncodeVorbisMelody(melody.m_vNotes, melody.m_fNoteSeconds, 2, bytes, kRate, kToneAmplitude))
        {
            qLogError("%s: the melody could not be made", ToPosixPath(path).c_str());
            return 1;
        }
        if (!WriteIfChanged(path, bytes.data(), u32(bytes.size())))
            return 1;
    }
    const std::string en = DeclareSections(VoiceBank("EN", "Hello_EN.ogg"));
    const std::string fr = DeclareSections(VoiceBank("FR", "Hello_FR.ogg"));
    const std::string master = DeclareSections(std::string(kMaster) + VoiceEvents());
    const struct
    {
        const char* m_pName;
        const char* m_pText;
    } texts[] = {{"Tiklins.bankset", kBankSet}, {"Master.bank", master.c_str()}, {"Voice_EN.bank", en.c_str()},
                 {"Voice_FR.bank", fr.c_str()}};
    for (const auto& text : texts)
    {
        qCTString<qChar> path = banks;
        path.Append(qCTStringRef<qChar>(text.m_pName));
        if (!WriteIfChanged(path, text.m_pText, u32(std::strlen(text.m_pText))))
            return 1;
    }
    // The bank-set cooker takes the sample's banks from beside their set on every platform.
    const char* const platforms = "[Default]\r\nFModBanksDir=.\r\n";
    qCTString<qChar> ini = base;
    ini.Append("qCookingPlatforms.ini");
    return WriteIfChanged(ini, platforms, u32(std::strlen(platforms))) ? 0 : 1;
}
