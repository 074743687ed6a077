// The audio sample level's objects ("Game\Sample_Audio.level.ot", written by qrsc mklevels): they
// stand round a place of their own, far from the root's player sample, where an audio listener
// object puts the listener at the game's start, at ear height, facing +z. A 2D click object and a music object
// play at the game's start, a 3D event object loops the 330 Hz tone 5 m to the listener's left, a
// timer fires "Play FMod event" (the click) at 2 s, a timer sends the spatialised event "Bell" at
// 2.5 s from the listener with a radius of 3 m (one receiver, 1 m away, plays the click where the
// event happened and logs; another, 10 m away, would log that it heard too), an entity whose event
// component clicks once and whose global parameter component keeps "music_sequence" at 1, and a
// VFX instance whose entry plays the click at the game's start while its timeline's play bloc
// starts the 440 Hz tone, which its stop bloc cuts half a second later.
// A category stands for each bus of the bank set; a mix, applied by a timer at 3 s, halves the
// effects bus (bus:/SFX), where the looping tone plays.
// The sample's own camera stands at the listener: the game hears from the camera object's node, its
// eye with the object's unturned facing (+z), so it hears what the listener object placed. It looks
// to the listener's left, where an amber cube stands at the tone's loop and the receivers' teal
// posts, on a grey ground; a light-blue capsule stands for the clicking entity.
#include "audio_video/BasicSoundGo.h"
#include "audio_video/audio/SoundCalls.h"
#include "audio_video/entity/EntityCpntFModEvent.h"
#include "audio_video/entity/EntityCpntFModGlobalParam.h"
#include "audio_video/fmod/FModCineBlocs.h"
#include "audio_video/fmod/FModEventGo.h"
#include "audio_video/fmod/FModGameCalls.h"
#include "audio_video/fmod/Mix.h"
#include "effects/framework/FModEventVisualEffect.h"
#include "effects/scheduled/VFxSettingsGo.h"
#include "game_framework/GameLevel.h"
#include "game_objects/GoDelegate.h"
#include "game_objects/Timer.h"
#include "samples/TestObjects.h"
#include "SampleEntities.h"
#include "SampleView.h"

#include <string>
#include <utility>

void AddAudioSampleObjects(qCGameLevel& level);
void AddFrontDoorMusicObjects(qCGameLevel& level);

namespace
{
const char* const kClickId = "{6a1c0001-0000-4000-8000-000000000001}";
const char* const kToneId = "{6a1c0001-0000-4000-8000-000000000002}";
const char* const kLoopId = "{6a1c0001-0000-4000-8000-000000000003}";
const char* const kLoadingMusicId = "{6a1c0001-0000-4000-8000-000000000005}";
const char* const kMainMenuMusicId = "{6a1c0001-0000-4000-8000-000000000006}";

const qCVec3 kListenerPlace(1500.0f, 0.0f, 0.0f);
const qCVec3 kEar = kListenerPlace + qCVec3(0.0f, 1.5f, 0.0f);

void SetEvent(qCFModEvent& event, const char* id)
{
    event.m_rProject.Set("Audio"_qs, "Bank\\Tiklins.bankset"_qs);
    qStudio::ParseGuid(id, event.m_oId);
}

qCTimerGo* AddTimer(qCGameLevel& level, const char* name, f32 seconds)
{
    auto* timer = new qCTimerGo();
    timer->SetName(qCTStringRef<qChar>(name));
    timer->m_bBeginOnGameStart = true;
    timer->m_fLoopDuration = seconds;
    timer->m_uLoopsCount = 1;
    level.AddGameObject(timer);
    return timer;
}

qCLogGameCall* LogCall(const char* message)
{
    auto* log = new qCLogGameCall();
    log->m_sMsg = qCTStringRef<qChar>(message);
    log->m_eLevel = qSLogLevel::Info;
    return log;
}

// A flat-coloured body standing on the ground where a sound plays.
void AddMarker(qCGameLevel& level, const std::string& name, const qCVec3& at, const char* mesh, f32 scale,
               const char* material)
{
    AddSampleBody(AddEntity(level, name.c_str(), at), mesh, scale, material);
}

void AddReceiver(qCGameLevel& level, const char* name, const qCVec3& at, const char* message)
{
    AddMarker(level, std::string(name) + "Post", at + qCVec3(0.0f, 0.5f, 0.0f), "Capsule.ogeo", 0.5f,
              "SampleDummyTarget.mat.ot");
    auto* receiver = new qCSpatiatializedEventReceiverGo();
    receiver->SetName(qCTStringRef<qChar>(name));
    receiver->SetPosition(at);
    receiver->m_sMessageFilter = "Bell"_qs;
    auto* click = new qCSoundCall();
    click->m_oSoundDesc.m_rSound.Set("Sounds"_qs, "Click.ogg"_qs);
    click->m_oSoundDesc.m_fMinDistance = 1.0f;
    click->m_oSoundDesc.m_fMaxDistance = 20.0f;
    receiver->m_oSignal.AddCall(click, true);
    receiver->m_oSignal.AddCall(LogCall(message), true);
    level.AddGameObject(receiver);
}
} // namespace

void AddAudioSampleObjects(qCGameLevel& level)
{
    auto* listener = new qCAudioListenerTestGo();
    listener->SetName("SampleAudioListener"_qs);
    listener->SetPosition(kEar);
    level.AddGameObject(listener);
    AddSampleView(level, "SampleAudio", kEar, kListenerPlace + qCVec3(4.5f, 0.5f, 2.1f));
    AddSampleGround(level, "SampleAudio", kListenerPlace + qCVec3(4.5f, 0.0f, 1.0f), 16.0f);

    auto* click = new qCBasicSoundGo();
    click->SetName("SampleClick"_qs);
    click->m_oSound.m_oSound.m_rSound.Set("Sounds"_qs, "Click.ogg"_qs);
    click->m_oSound.m_oSound.m_b2d = true;
    click->m_bPlayOnStart = true;
    level.AddGameObject(click);

    auto* music = new qCBasicMusicGo();
    music->SetName("SampleMusic"_qs);
    music->m_oMusic.m_rMusic.Set("Sounds"_qs, "Tone440.ogg"_qs);
    level.AddGameObject(music);

    auto* loop = new qCBasicFModEventGo();
    loop->SetName("SampleLoop3d"_qs);
    loop->SetPosition(kListenerPlace + qCVec3(5.0f, 0.0f, 0.0f));
    SetEvent(loop->m_oEvent, kLoopId);
    loop->m_bPlayOnStart = true;
    level.AddGameObject(loop);
    AddMarker(level, "SampleLoop3dBody", kListenerPlace + qCVec3(5.0f, 0.5f, 0.0f), "Cube.ogeo", 1.0f,
              "SampleAspirableProp.mat.ot");

    auto* play = new qCFModEventCall();
    SetEvent(play->m_oEvent, kClickId);
    AddTimer(level, "SampleAudioClickTimer", 2.0f)->GetAllLoopsEndSignal().AddCall(play, true);

    auto* bell = new qCSpatiatializedEventGameCall();
    bell->m_sMessage = "Bell"_qs;
    bell->m_fRadius = 3.0f;
    bell->m_pForcePosition.SetPath("SampleAudioListener"_qs);
    AddTimer(level, "SampleAudioBellTimer", 2.5f)->GetAllLoopsEndSignal().AddCall(bell, true);
    AddReceiver(level, "SampleBellReceiver", kListenerPlace + qCVec3(1.0f, 0.0f, 0.0f),
                "Sample audio: SampleBellReceiver heard the bell");
    AddReceiver(level, "SampleFarReceiver", kListenerPlace + qCVec3(10.0f, 0.0f, 0.0f),
                "Sample audio: SampleFarReceiver heard the bell");

    qCEntitySettings& entity = AddEntity(level, "SampleAudioEntity", kListenerPlace + qCVec3(0.0f, 1.0f, 2.0f));
    AddSampleBody(entity, "Capsule.ogeo", 1.0f, "SampleSprayDrop.mat.ot");
    auto* event = AddCpnt<qCEntityCpntFModEventSettings>(entity, "Click", true);
    SetEvent(event->m_oEvent, kClickId);
    event->m_bAutoDeactivate = true;
    auto* global = AddCpnt<qCEntityCpntFModGlobalParamSettings>(entity, "MusicSequence", true);
    global->m_sName = "music_sequence"_qs;
    global->m_oValue.m_oDefault.SetFloat(1.0f);

    for (const char* bus : {"SFX", "Music_Master", "Voices"})
    {
        auto* category = new qCFModEventCategoryGo;
        category->SetName(qCTString<qChar>("SampleCategory") + qCTStringRef<qChar>(bus));
        category->m_oCategory.m_sName = qCTString<qChar>("bus:/") + qCTStringRef<qChar>(bus);
        level.AddGameObject(category);
    }
    auto* mix = new qCFModEventMixGo;
    mix->SetName("SampleAudioMix"_qs);
    auto* halve = new qCFModEventMixSetup;
    halve->m_pCategory.SetPath("level:SampleCategorySFX"_qs);
    halve->m_oSetup.SetVolume(0.5f);
    mix->AppendSetup(halve);
    level.AddGameObject(mix);
    auto* apply = new qCGoDelegateCall();
    apply->m_oDelegate.m_uMethodId = 0x7800257u; // Sc_Apply
    apply->m_oDelegate.m_pTarget.SetPath("SampleAudioMix"_qs);
    qCTimerGo* mixTimer = AddTimer(level, "SampleAudioMixTimer", 3.0f);
    mixTimer->GetAllLoopsEndSignal().AddCall(apply, true);
    mixTimer->GetAllLoopsEndSignal().AddCall(LogCall("Sample audio: the mix halves the effects bus"), true);

    auto* settingsGo = new qCVFxSettingsGo;
    settingsGo->SetName("SampleAudioVfxSettings"_qs);
    level.AddGameObject(settingsGo);
    qCScheduledVfxSettings& settings = settingsGo->GetSettings();
    settings.m_oCine.m_fDuration = 1.0f;
    auto* entry = new qCFModEventVisualEffectSetting;
    entry->m_sName = "VFX Click"_qs;
    SetEvent(entry->m_oEvent, kClickId);
    settings.m_oSetting.AddSettings(entry);
    auto* bloc = new qCVfxControlCineBloc;
    bloc->m_sVfxName = "VFX Click"_qs;
    bloc->SetDuration(0.5f);
    settings.m_oCine.AddBloc(bloc);
    // The effect's timeline also starts the 440 Hz tone and cuts it half-way.
    auto* tone = new qCPlayFModEventCineBloc;
    SetEvent(tone->m_oEvent, kToneId);
    tone->m_sInstanceIdentifier = "Tone"_qs;
    tone->SetDuration(0.5f);
    settings.m_oCine.AddBloc(tone);
    auto* cut = new qCStopFModEventCineBloc;
    cut->m_sInstanceIdentifier = "Tone"_qs;
    cut->m_bForceStop = true;
    cut->m_fStartTime = 0.5f;
    settings.m_oCine.AddBloc(cut);
    auto* instance = new qCVFxGo;
    instance->SetName("SampleAudioVfx"_qs);
    instance->m_pSettings.SetPath("level:SampleAudioVfxSettings"_qs);
    instance->m_bPlayOnStart = true;
    instance->SetPosition(kListenerPlace);
    level.AddGameObject(instance);
}

// The root level's music objects that the front door plays by name: "LOADING" while a loading screen
// shows, "MAINMENU" from the boot's load on (MkAudio.cpp's events). Neither plays by itself.
void AddFrontDoorMusicObjects(qCGameLevel& level)
{
    for (const auto& [name, id] : {std::pair{"LOADING", kLoadingMusicId}, std::pair{"MAINMENU", kMainMenuMusicId}})
    {
        auto* music = new qCBasicFModEventGo();
        music->SetName(qCTStringRef<qChar>(name));
        SetEvent(music->m_oEvent, id);
        level.AddGameObject(music);
    }
}
