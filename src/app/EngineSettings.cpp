/*
 * Loads the engine's two ini files and spreads their values over the engine. The main settings
 * file is opened by the first GetEngineSettingsIni call and looked at again by later ones, so an
 * edit on disk takes effect only while something keeps asking for the ini. A reload calls the
 * registered listeners; ApplyFrameSettings has the listener signature and fills the frame settings
 * and particle defaults, which are shared through references. ReadInternalSettings handles the
 * second file, which decides the overlays that are visible, while UpdateFpsText and
 * LayOutOverlayTexts fill and place them.
 */
#include "app/EngineSettings.h"

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Engine.h"
#include "kernel/files/File.h"
#include "kernel/files/IniFile.h"
#include "kernel/files/MiniIni.h"
#include "kernel/system/BuildInfo.h"
#include "kernel/system/Log.h"
#include "maths/PhaseOscillator.h"

#include <utf8.h>

#include <cmath>
#include <cstring>
#include <strings.h>

namespace
{
qSFrameSettings gFrameSettings;
ParticleEmitterDefaults gParticleEmitterDefaults;
qTLoadingProgressFunction gLoadingProgressFunction = nullptr;

constexpr u32 kValueBufferSize = 128;
constexpr u32 kTextBufferSize = 1024;

// Changes the output only when the key is found, so a caller's default survives a missing key.
bool ReadText(const qCIniFile& ini, const char* section, const char* key, qCTString<>& out)
{
    char buffer[kTextBufferSize];
    if (!ini.GetString(section, key, buffer, sizeof buffer))
        return false;
    out.Assign(qCTStringRef<>(buffer));
    return true;
}
} // namespace

// ---- "EngineSettingsInternal.ini" -----------------------------------------------------------

void SplitUrlList(const qCTStringRef<>& text, qCTVector<qCTString<>>& out)
{
    // The list is replaced, not extended, so reading the settings again does not pile up old
    // addresses.
    out.Clear();
    const qCTString<> copy(text);
    copy.Split(',', out, false);
}

// False means only that the file could not be opened; a missing key does not make the read fail.
bool EngineInternalSettings::Read(const qCTStringRef<>& path)
{
    qCIniFile ini;
    if (!ini.Open(path))
        return false;
    ini.GetBool("Watermark", "enableAll", &m_bEnableAll);
    ini.GetBool("Watermark", "showBuild", &m_bShowBuild);
    ini.GetBool("Watermark", "showFps", &m_bShowFps);
    ini.GetInt("Watermark", "fpsWarnLimit", &m_iFpsWarnLimit);
    ini.GetInt("Watermark", "fpsErrorLimit", &m_iFpsErrorLimit);
    ini.GetBool("Watermark", "showGraphicsInfos", &m_bShowGraphicsInfos);
    ini.GetBool("Watermark", "showSectorizationInfos", &m_bShowSectorizationInfos);
    ini.GetBool("Watermark", "showUser", &m_bShowUser);
    ini.GetBool("Watermark", "showCameraContext", &m_bShowCameraContext);
    ini.GetBool("Watermark", "showEntityCount", &m_bShowEntityCount);
    ini.GetBool("Cheats", "cheatsAllowed", &m_bCheatsAllowed);
    ReadText(ini, "Build", "buildLabel", m_sBuildLabel);
    ini.GetBool("Debug", "displayPID", &m_bDisplayPID);
    ReadText(ini, "Network", "p2pSessionHostAddress", m_sP2pSessionHostAddress);
    ini.GetInt("Network", "p2pSessionHostPort", &m_iP2pSessionHostPort);
    ini.GetInt("Network", "p2pSessionPeerPort", &m_iP2pSessionPeerPort);
    // One string serves both lists. Each split depends on its own read, so when the second key is
    // missing the first key's text is not split into the second list.
    qCTString<> urls;
    if (ReadText(ini, "Webhooks", "assertUrls", urls))
        SplitUrlList(urls, m_vAssertUrls);
    if (ReadText(ini, "Webhooks", "buildInfoUrls", urls))
        SplitUrlList(urls, m_vBuildInfoUrls);
    return true;
}

// ---- frame settings and particle defaults ---------------------------------------------------

qSFrameSettings& GetFrameSettings()
{
    return gFrameSettings;
}

// The position of a name is the shape number stored in m_uShapeType, so reordering the names
// changes the meaning of stored numbers.
const char* const ParticleEmitterDefaults::kShapeNames[kShapeCount] = {"None",  "Box",        "Cone",  "Cylinder",
                                                                       "Point", "Hemisphere", "Sphere"};

// The match is exact and case-sensitive: "Cone" gives 2, "cone" gives -1. A null name skips the
// loop and also gives -1.
i32 ParticleEmitterDefaults::FindShape(const char* name)
{
    for (u32 i = 0; name && i < kShapeCount; ++i)
    {
        if (std::strcmp(kShapeNames[i], name) == 0)
            return i32(i);
    }
    return -1;
}

void ParticleEmitterDefaults::Read(const qCIniFile& ini)
{
    constexpr const char* kSection = "ParticleEmitterSettings";
    ini.GetValues2(kSection, "DefaultLifeTime", "%f %f", &m_afLifeTime[0], &m_afLifeTime[1]);
    ini.GetBool(kSection, "DefaultInfiniteLifeTime", &m_bInfiniteLifeTime);
    ini.GetFloat(kSection, "DefaultEmissionRate", &m_fEmissionRate);
    ini.GetInt(kSection, "DefaultEmissionBurst", &m_iEmissionBurst);
    ini.GetInt(kSection, "DefaultEmissionBurstBias", &m_iEmissionBurstBias);
    char shape[kValueBufferSize];
    if (ini.GetString(kSection, "DefaultShapeType", shape, sizeof shape))
    {
        // The index stays signed until it is tested; an unknown name keeps the previous shape
        // instead of turning -1 into a huge unsigned number.
        const i32 index = FindShape(shape);
        if (index >= 0)
            m_uShapeType = u32(index);
    }
    ini.GetValues3(kSection, "DefaultSpeedMean", "%f %f %f", &m_afSpeedMean[0], &m_afSpeedMean[1], &m_afSpeedMean[2]);
    ini.GetValues3(kSection, "DefaultSpeedBias", "%f %f %f", &m_afSpeedBias[0], &m_afSpeedBias[1], &m_afSpeedBias[2]);
}

ParticleEmitterDefaults& GetParticleEmitterDefaults()
{
    return gParticleEmitterDefaults;
}

// ---- overlay texts ----------------------------------------------------------------------------

void qSEngineOverlayText::SetLayout(f32 x0, f32 y0, f32 x1, f32 y1, i32 code0, i32 code1)
{
    m_afFirst[0] = x0;
    m_afFirst[1] = y0;
    m_afSecond[0] = x1;
    m_afSecond[1] = y1;
    m_aiCodes[0] = code0;
    m_aiCodes[1] = code1;
}

void FormatFpsText(f32 fps, i32 warnLimit, i32 errorLimit, qCTString<>& outText, qCColor& outColor)
{
    // The fraction is cut off, so 59.9 shows as 59. Negative and NaN rates fail the comparison and
    // become 0, which avoids a float conversion that unsigned integers do not define.
    const u32 value = fps > 0.0f ? u32(fps) : 0u;
    outText.Printf("%u FPS\n", value);
    // The error limit is tested first, so red wins where both limits apply. With a warning limit
    // of 30 and an error limit of 20, 20 is red, 21 to 30 are orange and 31 is white.
    if (value <= u32(errorLimit))
        outColor = qCColor(1.0f, 0.0f, 0.0f, 1.0f);
    else if (value <= u32(warnLimit))
        outColor = qCColor(1.0f, 0.6f, 0.0f, 1.0f);
    else
        outColor = qCColor(1.0f, 1.0f, 1.0f, 1.0f);
}

// ---- blink colours ----------------------------------------------------------------------------

void UpdateBlinkColors(f32 elapsedSeconds)
{
    // The blink colours have no state of their own here; they are the pulsed selection and
    // highlight colours under other names, so advancing or resetting them affects both uses.
    UpdatePulsedColors(elapsedSeconds);
}

void ResetBlinkColors()
{
    ResetPulsedColors();
}

const qCColor& GetBlinkErrorColor()
{
    return GetSelectionColor();
}

const qCColor& GetBlinkWarningColor()
{
    return GetHighlightColor();
}

// ---- loading progress -------------------------------------------------------------------------

void SetLoadingProgressFunction(qTLoadingProgressFunction function)
{
    // Replaces the previous function; null switches the reporting off.
    gLoadingProgressFunction = function;
}

qTLoadingProgressFunction GetLoadingProgressFunction()
{
    return gLoadingProgressFunction;
}

u32 CallLoadingProgress(u32 state, const qSLoadingProgress& progress)
{
    // Without a function the result is 0, which a caller cannot tell from a function that returned
    // 0.
    return gLoadingProgressFunction ? gLoadingProgressFunction(state, progress) : 0;
}

// ---- the engine's settings files --------------------------------------------------------------

namespace
{
// The sections the engine reads from its settings file.
constexpr const char* kEngineSections[] = {"Debug",   "Resource",  "Resources",           "Render",
                                           "Watermark", "Cheats",  "Network",             "Input",
                                           "Inputs",  "Audio",     "MasterCompressorDsp", "ScheduledVfxSettings"};
// 4 MiB, or 4194304 bytes. A larger file is not loaded for the check and gets no message.
constexpr u64 kMaxSettingsSize = 4u << 20;
// Limits the names quoted in the message, not the sections counted.
constexpr u32 kNamedSections = 4;

// A settings file of no use would leave every resource, font and sound to chance without a word:
// one that is not text, or holds none of the engine's sections, is named with what it holds.
void ReportUnusableSettings(const qCIniFile& ini)
{
    if (!ini.IsOpen())
        return;
    const qCTString<>& path = ini.GetFileName();
    u64 size = 0;
    qCTVector<u8> bytes;
    // The check only adds a diagnosis, so a file whose size or bytes cannot be had ends it
    // quietly.
    if (!GetFileSize(path, size) || size > kMaxSettingsSize || !ReadBinaryFile(path, bytes))
        return;
    const char* begin = reinterpret_cast<const char*>(bytes.GetData());
    const char* end = begin + bytes.GetCount();
    // An empty file has no data to hand to memchr and goes on to the message about no sections.
    // Text saved as UTF-16 is usually caught here, because its ASCII characters each contain a
    // zero byte.
    if (const void* zero = bytes.IsEmpty() ? nullptr : std::memchr(begin, 0, bytes.GetCount()))
    {
        qLogError("%s is not text (a zero byte at offset %u of its %u bytes): the engine runs on its defaults",
                  path.CStr(), u32(static_cast<const char*>(zero) - begin), bytes.GetCount());
        return;
    }
    // find_invalid returns the end pointer when all bytes are valid, so using the end for an empty
    // file counts it as valid too.
    const char* invalid = bytes.IsEmpty() ? end : utf8::find_invalid(begin, end);
    if (invalid != end)
    {
        qLogError("%s is not text (bytes that are no UTF-8 at offset %u of its %u bytes): the engine runs on its "
                  "defaults",
                  path.CStr(), u32(invalid - begin), bytes.GetCount());
        return;
    }
    qCTString<> found;
    u32 count = 0;
    char name[256];
    // One known section, in upper or lower case, is enough to accept the file and return without a
    // message.
    for (u32 index = 0; MiniIniGetSectionName(index, name, sizeof name, path.CStr()) != 0; ++index)
    {
        for (const char* known : kEngineSections)
            if (strcasecmp(name, known) == 0)
                return;
        // With six unknown sections the first four are quoted, the count still reaches 6, and the
        // message ends its list with ", ...".
        if (count < kNamedSections)
            found.AppendFormat("%s[%s]", count ? ", " : "", name);
        ++count;
    }
    if (count == 0)
        qLogError("%s holds no section (%u bytes): the engine runs on its defaults", path.CStr(), bytes.GetCount());
    else
        qLogError("%s holds none of the sections the engine reads (%u found: %s%s): the engine runs on its defaults",
                  path.CStr(), count, found.CStr(), count > kNamedSections ? ", ..." : "");
}
} // namespace

const qCIniFile& qIEngine::GetEngineSettingsIni()
{
    // Built on first use and again after ReleaseEngineSettingsIni has cleared it, so a changed
    // resource root is picked up then.
    if (m_sSettingsPath.IsEmpty())
        m_sSettingsPath = BuildEngineSettingsPath(GetResourceRootPath());
    const i64 now = Now();
    bool reload = false;
    // The file is looked at on disk at most once a second.
    if (m_bSettingsRead && now - m_iLastSettingsCheck >= 1000000)
    {
        // Stamped before the comparison, so an unchanged file also waits a full second for its
        // next look.
        m_iLastSettingsCheck = now;
        qCTVector<qCTString<>> paths;
        paths.Append(m_sSettingsPath);
        // Any difference counts, not just a later time, so putting back an older copy of the file
        // also triggers a reload.
        if (GetLatestFileTime(paths) != m_iSettingsFileTime)
        {
            m_oSettingsIni.Close();
            reload = true;
        }
    }
    if (!m_bSettingsRead || reload)
    {
        qCTVector<qCTString<>> paths;
        paths.Append(m_sSettingsPath);
        // The time is taken before the file is opened. A write that lands in between then shows up
        // as a difference at the next check instead of being missed.
        m_iSettingsFileTime = GetLatestFileTime(paths);
        m_iLastSettingsCheck = now;
        // Set before the open and the listeners. A listener that asks for the ini again therefore
        // does not start another first read, and a file that failed to open is not retried until
        // its time changes.
        m_bSettingsRead = true;
        if (m_oSettingsIni.Open(m_sSettingsPath))
            ReportUnusableSettings(m_oSettingsIni);
        // The first read calls no listeners. On a reload they are called even if the file could
        // not be opened again.
        if (reload)
        {
            // A listener may remove itself: call a copy.
            const qCEngineSettingsListeners listeners = m_vSettingsListeners;
            for (const qSEngineSettingsListener& listener : listeners)
                listener.Call(m_oSettingsIni);
        }
    }
    return m_oSettingsIni;
}

void qIEngine::ReleaseEngineSettingsIni()
{
    // Puts the state back to unread, so the next request is a first read and calls no listeners.
    // The registered listeners themselves are kept.
    m_oSettingsIni.Close();
    m_sSettingsPath.Clear();
    m_bSettingsRead = false;
    m_iSettingsFileTime = 0;
}

void qIEngine::AddSettingsListener(void* object, qSEngineSettingsListener::Function function)
{
    // The same object may be registered with several functions; only an identical pair is dropped,
    // as is a null function.
    const qSEngineSettingsListener listener{object, function};
    if (function && !m_vSettingsListeners.Contains(listener))
        m_vSettingsListeners.Append(listener);
}

void qIEngine::RemoveSettingsListener(void* object, qSEngineSettingsListener::Function function)
{
    m_vSettingsListeners.Remove(qSEngineSettingsListener{object, function});
}

void qIEngine::ApplyFrameSettings(void* engine, const qCIniFile& ini)
{
    // The engine may be null: the shared frame settings are still read, and only the values held
    // by the engine itself are skipped.
    qIEngine* self = static_cast<qIEngine*>(engine);
    qSFrameSettings& frame = gFrameSettings;
    i32 value = 0;
    if (self && ini.GetInt("Render", "LowFPS", &value))
        self->m_uLowFps = u32(value);
    ini.GetBool("Render", "ShowLoadingProgress", &frame.m_bShowLoadingProgress);
    ini.GetBool("Render", "RunIfNoFocus", &frame.m_bRunIfNoFocus);
    ini.GetBool("Render", "LastFrameLensFlareQuery", &frame.m_bLastFrameLensFlareQuery);
    ini.GetBool("Render", "VSync", &frame.m_bVSync);
    if (self)
        ini.GetBool("Render", "SimulateLowFps", &self->m_bSimulateLowFps);
    // The switch holds over every reading of the file.
    if (self && self->m_uLowFpsSwitch)
    {
        // Must come after both readings above, which would otherwise overwrite it. A switch of 0
        // leaves the file's values in force.
        self->m_bSimulateLowFps = true;
        self->m_uLowFps = self->m_uLowFpsSwitch;
    }
    if (ini.GetInt("Render", "ShadowMapSize", &value))
        frame.m_uShadowMapSize = u32(value);
    // A rate of 0 is raised to 1, so the file cannot set the unfocused rate to zero.
    if (ini.GetInt("Render", "FpsIfNoFocus", &value))
        frame.m_uFpsIfNoFocus = value == 0 ? 1u : u32(value);
    const qSEngineServiceCalls& services = GetEngineServiceCalls();
    if (services.m_pReadRenderProfileValues)
    {
        // The service works on copies, and both are taken over only when it reports success, so a
        // failed call cannot leave one value new and the other old.
        u8 profileByte = frame.m_uProfileByte;
        i32 profileValue = frame.m_iProfileValue;
        if (services.m_pReadRenderProfileValues(GetPerformanceProfile(), profileByte, profileValue))
        {
            frame.m_uProfileByte = profileByte;
            frame.m_iProfileValue = profileValue;
        }
    }
    if (services.m_pReadRenderVSyncChoice)
    {
        // Starts from the current choice and is stored only on success, as with the profile values
        // above.
        u32 choice = frame.m_uVSyncChoice;
        if (services.m_pReadRenderVSyncChoice(GetPerformanceProfile(), choice))
            frame.m_uVSyncChoice = choice;
    }
    bool hid = false;
    // Written only when the key is present; a missing key keeps the earlier value instead of
    // forcing 0.
    if (ini.GetBool("Input", "WindowsPadDriverHid", &hid))
        frame.m_iWindowsPadDriverHid = hid ? 1 : 0;
    // Read from the same ini, so the particle defaults follow each reload that reaches this
    // function.
    gParticleEmitterDefaults.Read(ini);
}

void qIEngine::ReadInternalSettings()
{
    qCTString<> path(GetResourceRootPath());
    // The name is appended without a separator, so the resource root path has to end with one.
    path.Append("EngineSettingsInternal.ini"_qs);
    if (m_oInternalSettings.Read(path))
    {
        const EngineInternalSettings& s = m_oInternalSettings;
        m_aOverlayTexts[qSEngineOverlayText::Fps].m_bVisible = s.m_bShowFps || s.m_bShowGraphicsInfos;
        m_aOverlayTexts[qSEngineOverlayText::GraphicsInfo].m_bVisible = s.m_bShowGraphicsInfos;
        m_aOverlayTexts[qSEngineOverlayText::SectorisationInfo].m_bVisible = s.m_bShowSectorizationInfos;
        m_aOverlayTexts[qSEngineOverlayText::Cheats].m_bVisible = s.m_bCheatsAllowed;
        // The cheats setting also drives the developer flag, not just the overlay.
        SetDeveloperFlag(s.m_bCheatsAllowed);
        m_aOverlayTexts[qSEngineOverlayText::Build].m_bVisible = s.m_bShowBuild;
        RegisterWatermarkKeys();
        // An empty label keeps the branch name already set.
        if (!s.m_sBuildLabel.IsEmpty())
            SetBuildBranch(s.m_sBuildLabel);
    }
    // Runs even when the file could not be read, and then takes the value the settings object
    // already holds.
    m_bWatermarksEnabled = m_oInternalSettings.m_bEnableAll;
}

void qIEngine::UpdateFpsText()
{
    if (!m_oInternalSettings.m_bShowFps)
        return;
    qSEngineOverlayText& text = m_aOverlayTexts[qSEngineOverlayText::Fps];
    FormatFpsText(m_fFps, m_oInternalSettings.m_iFpsWarnLimit, m_oInternalSettings.m_iFpsErrorLimit, text.m_sText,
                  text.m_oColor);
    // Flagged on every call, even if the new text equals the old one.
    text.m_bChanged = true;
}

void qIEngine::LayOutOverlayTexts()
{
    m_aOverlayTexts[qSEngineOverlayText::Build].SetLayout(0, 0, -8, -8, 2, 2);
    m_aOverlayTexts[qSEngineOverlayText::Fps].SetLayout(0, 0, -8, 8, 2, 0);
    m_aOverlayTexts[qSEngineOverlayText::GraphicsInfo].SetLayout(0, 0, -100, 0, 2, 0);
    m_aOverlayTexts[qSEngineOverlayText::SectorisationInfo].SetLayout(0, 275, -100, 275, 2, 0);
    // Uses the same codes as the Build text and differs only in its last offset, -64 against -8,
    // which sets the two 56 units apart.
    m_aOverlayTexts[qSEngineOverlayText::Cheats].SetLayout(0, 0, -8, -64, 2, 2);
}
