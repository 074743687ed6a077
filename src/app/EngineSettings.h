// Engine settings and overlay: the switches of "EngineSettingsInternal.ini", the frame settings
// and new-particle defaults filled from "EngineSettings.ini", the five overlay texts the engine
// owns, the blink colours and the loading-progress function. The engine object reads and applies
// the files (Engine.cpp); the values live here so that lower-level readers need no engine.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

class qCIniFile;

// ---- "EngineSettingsInternal.ini"

struct EngineInternalSettings
{
    bool m_bEnableAll = false;
    bool m_bShowBuild = false;
    bool m_bShowFps = false;
    i32 m_iFpsWarnLimit = 30;
    i32 m_iFpsErrorLimit = 15;
    bool m_bShowGraphicsInfos = false;
    bool m_bShowSectorizationInfos = false;
    bool m_bShowUser = false;
    bool m_bShowCameraContext = false;
    bool m_bShowEntityCount = false;
    bool m_bCheatsAllowed = false;
    qCTString<> m_sBuildLabel;
    bool m_bDisplayPID = false;
    // Kept for their users; nothing in the engine connects or sends to them.
    qCTString<> m_sP2pSessionHostAddress = "127.0.0.1"_qs;
    i32 m_iP2pSessionHostPort = 60000;
    i32 m_iP2pSessionPeerPort = 60001;
    qCTVector<qCTString<>> m_vAssertUrls;
    qCTVector<qCTString<>> m_vBuildInfoUrls;

    void Reset() { *this = EngineInternalSettings(); }
    // Replaces the defaults by the keys the file holds (a key that is absent or does not parse
    // keeps its value). False, with nothing changed, when the file does not exist.
    bool Read(const qCTStringRef<>& path);
};

// The non-empty pieces of a comma-separated list, in order.
void SplitUrlList(const qCTStringRef<>& text, qCTVector<qCTString<>>& out);

// ---- frame settings of "EngineSettings.ini" (read by the render modules, pipeline, pad driver)

struct qSFrameSettings
{
    bool m_bShowLoadingProgress = false;
    bool m_bEnableCookedVariants = true;
    bool m_bVSync = true;
    bool m_bRunIfNoFocus = true;
    u32 m_uFpsIfNoFocus = 5;
    bool m_bLastFrameLensFlareQuery = true;
    u32 m_uShadowMapSize = 512;
    // "WindowsPadDriverHid": -1 until the file says, then 0 or 1 (the pad driver keeps its own
    // default while it is -1).
    i32 m_iWindowsPadDriverHid = -1;
    // The "Render" application settings section's values for the current performance profile.
    u8 m_uProfileByte = 0;
    i32 m_iProfileValue = 0;
    // The profile's V-sync choice (qSVSync): the rate VSync holds frames to ("None" counts as 60).
    u32 m_uVSyncChoice = 0;
};

qSFrameSettings& GetFrameSettings();

// ---- defaults of new particle emitters ("ParticleEmitterSettings")

struct ParticleEmitterDefaults
{
    static constexpr u32 kShapeCount = 7;
    // The emitter shape names, by index ("Point" is the built-in default).
    static const char* const kShapeNames[kShapeCount];

    f32 m_afLifeTime[2] = {1.0f, 1.0f};
    bool m_bInfiniteLifeTime = false;
    f32 m_fEmissionRate = 0.0f;
    i32 m_iEmissionBurst = 1;
    i32 m_iEmissionBurstBias = 0;
    u32 m_uShapeType = 4;
    f32 m_afSpeedMean[3] = {0.0f, 0.0f, 0.0f};
    f32 m_afSpeedBias[3] = {0.0f, 0.0f, 0.0f};

    // The keys of "ParticleEmitterSettings" that the ini holds and that parse replace the values.
    // A shape name must match one of the names exactly, case included.
    void Read(const qCIniFile& ini);
    // The index of a shape name, -1 when it names none.
    static i32 FindShape(const char* name);
};

ParticleEmitterDefaults& GetParticleEmitterDefaults();

// ---- overlay texts (watermarks)

struct qSEngineOverlayText
{
    enum EIndex : u32
    {
        Build = 0,
        Fps,
        GraphicsInfo,
        SectorisationInfo,
        Cheats,
        Count
    };

    qCTString<> m_sText;
    qCColor m_oColor;
    bool m_bVisible = false;
    // Set whenever the text changes; the drawer clears it.
    bool m_bChanged = false;
    // Layout values of the watermark: two float pairs and a pair of codes.
    f32 m_afFirst[2] = {0.0f, 0.0f};
    f32 m_afSecond[2] = {0.0f, 0.0f};
    i32 m_aiCodes[2] = {0, 0};

    void SetText(const qCTStringRef<>& text)
    {
        m_sText.Assign(text);
        m_bChanged = true;
    }
    void SetLayout(f32 x0, f32 y0, f32 x1, f32 y1, i32 code0, i32 code1);
};

// "<fps> FPS\n" and its colour: red at or below the error limit, else orange at or below the warn
// limit, else white. The comparisons are unsigned, as the limits have always been compared.
void FormatFpsText(f32 fps, i32 warnLimit, i32 errorLimit, qCTString<>& outText, qCColor& outColor);

// ---- blink colours (tool UI highlighting), advanced once per frame: the pulsed selection
// (error) and highlight (warning) colours of maths/PhaseOscillator.h

void UpdateBlinkColors(f32 elapsedSeconds);
void ResetBlinkColors();
const qCColor& GetBlinkErrorColor();
const qCColor& GetBlinkWarningColor();

// ---- loading progress

// What the level loading code reports: a value and a state (0 when a load begins, 2 when it ends).
struct qSLoadingProgress
{
    f32 m_fValue = 0.0f;
    u32 m_uState = 0;
};

// The global loading-progress function; its answer 2 asks the loader to abort.
using qTLoadingProgressFunction = u32 (*)(u32 state, const qSLoadingProgress& progress);
void SetLoadingProgressFunction(qTLoadingProgressFunction function);
qTLoadingProgressFunction GetLoadingProgressFunction();
// Calls the function when one is set; 0 otherwise.
u32 CallLoadingProgress(u32 state, const qSLoadingProgress& progress);
