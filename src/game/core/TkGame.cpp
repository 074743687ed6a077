/*
 * Runs the game from start-up to the end of play: it builds the UI desktop and its layers, reads
 * the language and settings profile, owns the main view's render pipeline, and holds the text
 * tables and sound banks while play lasts. StartPlay and StopPlay are a pair: what the first loads
 * or registers, the second releases before the base class stops. The main pipeline and the UI
 * desktops are also known through process-wide pointers, so each path that destroys one clears
 * those pointers too. Each frame Update publishes camera and player values to the scene, and
 * Render makes sure the pipeline has its cameras before the states draw.
 */
#include "game/core/TkGame.h"

#include "game/core/TkGameScene.h"
#include "audio_video/audio/AudioModule.h"
#include "audio_video/fmod/EventProject.h"
#include "app/CommandLine.h"
#include "app/Engine.h"
#include "app/PerformanceProfile.h"
#include "app/EngineGl.h"
#include "audio_video/fmod/FModModule.h"
#include "audio_video/fmod/FModEventGo.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/screens/TkLoadingScreen.h"
#include "game/core/TkGlobalResources.h"
#include "entity/Entity.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "game/menus/TkRootGs.h"
#include "game/progression/TkSettingsProfile.h"
#include "game_framework/SavesManager.h"
#include "kernel/text/Language.h"
#include "kernel/system/Log.h"
#include "kernel/system/Process.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "render/RenderView.h"
#include "resources/ResourceDatabase.h"
#include "render/pipeline/DefaultDeferredPBRRenderPipeline.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/game_states/MainMenuGs.h"
#include "ui/toolkit/UIEngineHook.h"
#include "ui/toolkit/UILayoutWindow.h"
#include "ui/toolkit/UIManager.h"

#include <cmath>
#include <cstdio>

qCTkGame::qCTkGame()
{
    // The camera is set here so that a view drawn before any game camera exists already has a
    // usable eye, target and depth range.
    SetFixedGameCamera(GetGameCamera());
    static const char* const kTextFiles[TextTableCount] = {"Common~GAM.csv", "Names~GAM.csv", "QuestUI~GAM.csv",
                                                           "GameOver~GAM.csv", "Langs~GAM.csv"};
    // Only the folder and file names are set here; StartPlay does the loading, so until then the
    // text getters find no table.
    for (u32 i = 0; i < TextTableCount; ++i)
        m_aTexts[i].Set("Texts"_qs, qCTStringRef<>(kTextFiles[i]));
    // The caches start at -1, which can't be mistaken for a sentence: FindSentence's results count
    // as found from 0 up.
    for (i32& entry : m_aiCommonCache)
        entry = -1;
    for (i32& entry : m_aiNamesCache)
        entry = -1;
    for (i32& entry : m_aiQuestUiCache)
        entry = -1;
}

qCTkGame::~qCTkGame()
{
    // The game UI desktop is the game's, also under the tool UI desktop.
    if (m_pGameUiDesktop)
    {
        // The listener goes before the delete, so the dying desktop does not call back into a game
        // that is itself being destroyed. The delegate has to name the same object and method as
        // the one connected in RegisterUiLayers.
        m_pGameUiDesktop->m_vGoingListeners.Remove(
            qCTDelegate<void(qCGameUiDesktop*)>::FromMember<&qCTkGame::ForgetUiDesktop>(this));
        // The game UI desktop is deleted in the destructor's body, so it goes before the desktop
        // above it when that one is the game's own: m_pOwnUiDesktop is a member and is destroyed
        // only after the body.
        delete m_pGameUiDesktop;
        ForgetUiDesktop(nullptr);
    }
    // A game dropped while it plays does not stay listed.
    if (m_bProfileListener)
        RemovePerformanceProfileListener(this, &qCTkGame::OnPerformanceProfileChanged);
    // The view may be gone by now: only the process-wide pointer is cleared.
    m_pMainView = nullptr;
    // The comparison leaves the process-wide pointer alone when it already names another pipeline.
    // It must happen here, while m_pMainPipeline still holds the address; the pipeline itself is
    // deleted with the members.
    if (GetMainViewPipeline() == m_pMainPipeline.get())
        SetMainViewPipeline(nullptr);
}

void qCTkGame::SDesktopDeleter::operator()(qCUIDesktop* desktop) const
{
    // Defined here, where the full type is included; the header only declares qCUIDesktop, and a
    // delete there would not see its destructor.
    delete desktop;
}

// Drops each borrowed pointer into the game UI desktop, and deletes nothing. It runs as the
// desktop's going listener and from the destructor, which passes null, so the argument must stay
// unused. With m_pGameUiDesktop null again, a later RegisterUiLayers builds the layers anew.
void qCTkGame::ForgetUiDesktop(qCGameUiDesktop*)
{
    m_pUiDesktop = nullptr;
    m_pGameUiDesktop = nullptr;
    SetUiDesktopWindow(nullptr);
    for (qCUIWindow*& layer : m_apUiLayers)
        layer = nullptr;
}

void qCTkGame::SPipelineDeleter::operator()(qCRenderPipeline* pipeline) const
{
    // The meta class is reached through the object itself, so null has to be ruled out first.
    if (pipeline)
        pipeline->GetMetaClass()->DeleteInstance(pipeline);
}

void qCTkGame::SetFixedGameCamera(qCCamera& camera)
{
    camera.SetEye(qCVec3(0.0f, 3.0f, -8.0f));
    camera.SetTarget(qCVec3(0.0f, 0.5f, 0.0f));
    camera.SetUp(qCVec3(0.0f, 1.0f, 0.0f));
    camera.SetFov(70.0f);
    camera.SetNear(0.1f);
    camera.SetFar(500.0f);
}

void qCTkGame::CreateRenderPipeline(void* view, u32 mode)
{
    // Other views' pipelines (tools, one-shot renders) are the engine's: owned by their view.
    if (mode != 0)
    {
        // A pipeline made for another mode never reaches m_pMainPipeline, so ReleaseMainPipeline
        // does not touch it.
        qIGame::CreateRenderPipeline(view, mode);
        return;
    }
    auto* renderView = static_cast<qCRenderView*>(view);
    if (!renderView || !GetRenderPipelineClass())
        return;
    // The old pipeline is detached and destroyed before the new one is made, so two never exist
    // side by side for the main view. The price is that a failed creation leaves the game without
    // a main pipeline, which the other methods allow for by testing the pointer.
    ReleaseMainPipeline();
    std::unique_ptr<qCRenderPipeline, SPipelineDeleter> pipeline(NewViewPipeline(renderView, 0));
    if (!pipeline)
        return;
    m_pMainPipeline = std::move(pipeline);
    // The pipeline gets its global parameters and a first set of camera values before
    // SetMainViewPipeline makes it known to the rest of the program.
    m_pMainPipeline->CreateGlobalParams();
    m_pMainPipeline->UpdateCameraParams(&GetFirstViewCamera());
    // The view draws through it from now on (lent: the game owns it), and the level's render
    // settings feed its stack.
    m_pMainView = renderView;
    qCTString<qChar> name;
    GetRenderPipelineClass()->AppendName(name);
    qLogInfo("Main view's render pipeline: %s", name.CStr());
    SetMainViewPipeline(m_pMainPipeline.get());
}

void qCTkGame::ReleaseMainPipeline()
{
    // Makes repeated calls harmless: both StopPlay and CreateRenderPipeline come through here,
    // whether or not a pipeline was ever made.
    if (!m_pMainPipeline)
        return;
    // The view's pointer is cleared only if it still names this pipeline; a view that has since
    // been given another one keeps it.
    if (m_pMainView && m_pMainView->m_pPipeline == m_pMainPipeline.get())
        m_pMainView->m_pPipeline = nullptr;
    m_pMainView = nullptr;
    if (GetMainViewPipeline() == m_pMainPipeline.get())
        SetMainViewPipeline(nullptr);
    // The scene is taken off the pipeline while the pipeline is still whole. The reset comes last
    // because the comparisons above need its address.
    m_pMainPipeline->SetScene(0, nullptr);
    m_pMainPipeline.reset();
}

void qCTkGame::OnPerformanceProfileChanged(void*, u32) {}

void qCTkGame::StartPlay(const qSTime& time)
{
    qIGame::StartPlay(time);
    // The flag keeps a second StartPlay from registering twice, and tells StopPlay and the
    // destructor whether there is a listener to remove.
    if (!m_bProfileListener)
    {
        m_bProfileListener = true;
        AddPerformanceProfileListener(this, &qCTkGame::OnPerformanceProfileChanged);
    }
    for (qCLocalTextRef& text : m_aTexts)
    {
        // Releasing before loading makes each StartPlay begin with fresh tables, even when no
        // StopPlay came between.
        text.Release();
        text.Load();
    }
    u32 sentences = 0;
    // Tables that are absent or were only loaded as defaults add nothing, so a total of 0 in the
    // log means that no real text was read.
    for (const qCLocalTextRef& text : m_aTexts)
        if (const qCLocalText* table = text.Get(); table && !table->IsLoadedAsDefault())
            sentences += table->GetSentenceCount();
    qLogInfo("Game: text tables hold %u sentences; \"Name_OK\" reads \"%s\"", sentences,
             GetCommonTextByKey("Name_OK"_qs).CStr());
    // The game's texts follow the "GAM" slot, the menus' own texts ("Texts\Menus.csv") the
    // system's ("SYS", from "-loc" or the locale).
    {
        // This block only feeds the log line: it reads one sentence from each of the two language
        // slots, so a wrong language shows at start-up. The menus table is a local reference, and
        // a missing table or key leaves an empty text.
        qCTString<> languageName;
        if (const qCLocalText* languages = m_aTexts[TextLanguages].Get())
            if (const i32 index = languages->FindSentence("Lang_FR"_qs); index >= 0)
                languageName = languages->GetSentence(u32(index));
        qCLocalTextRef menus{"Texts"_qs, "Menus.csv"_qs};
        menus.Resolve();
        qCTString<> yes;
        if (const qCLocalText* table = menus.Get())
            if (const i32 index = table->FindSentence("Name_Yes"_qs); index >= 0)
                yes = table->GetSentence(u32(index));
        qLogInfo("Game: texts in %s, system texts in %s: \"Lang_FR\" reads \"%s\", \"Name_Yes\" reads \"%s\"",
                 qCTString<>(GetLanguageCode(GetSlotLanguage("GAM"_qs))).CStr(),
                 qCTString<>(GetLanguageCode(GetSlotLanguage("SYS"_qs))).CStr(),
                 languageName.IsEmpty() ? "" : languageName.CStr(), yes.IsEmpty() ? "" : yes.CStr());
    }
    // The bank set is a global object rather than a member, so it is released explicitly here and
    // in StopPlay instead of going with the game.
    g_oTkSoundBankSet.Release();
    g_oTkSoundBankSet.Load(nullptr);
    const qCFModEventProject* banks = g_oTkSoundBankSet.Get();
    if (banks && !banks->IsMissing())
        qLogInfo("Game: sound bank set Audio\\Bank\\Tiklins.bankset, %u banks", u32(banks->GetBanks().size()));
    else
    {
        qCFModModule* audio = qCFModModule::GetInstance();
        // A read that failed said why; a file the resources do not hold was never read.
        const bool listed = FindEntryForReference("Audio"_qs, "Bank\\Tiklins.bankset"_qs) != nullptr;
        // The causes are tested from the most basic up and the first that holds is named. The null
        // test on audio must precede HasStudio, which is called through that pointer.
        qLogWarn("Game: sound bank set Audio\\Bank\\Tiklins.bankset is not loaded (%s): the game plays no sound",
                 !audio                ? "no audio module"
                 : !audio->HasStudio() ? "no sound event system"
                 : !listed             ? "no such file among the resources: missing, or not a regular file"
                                       : "see above");
    }
}

const qCTString<>& qCTkGame::GetUiText(u32 key)
{
    // The common table, its key list and its cache belong together: a position in
    // qSTkTextKeys::Common is also the slot in m_aiCommonCache. Mixing in another table's cache
    // would give texts of the wrong keys. The names and quest UI getters follow the same pattern.
    return qSTkTextKeys::Lookup(m_aTexts[TextCommon].Get(), qSTkTextKeys::Common, m_aiCommonCache, key);
}

const qCTString<>& qCTkGame::GetNameText(u32 key)
{
    return qSTkTextKeys::Lookup(m_aTexts[TextNames].Get(), qSTkTextKeys::Names, m_aiNamesCache, key);
}

const qCTString<>& qCTkGame::GetQuestUiText(u32 key)
{
    return qSTkTextKeys::Lookup(m_aTexts[TextQuestUi].Get(), qSTkTextKeys::QuestUi, m_aiQuestUiCache, key);
}

const qCTString<>& qCTkGame::GetCommonTextByKey(const qCTStringRef<>& key) const
{
    // Static, because the method returns a reference that has to outlive the call.
    static const qCTString<> s_sEmpty;
    const qCLocalText* text = m_aTexts[TextCommon].Get();
    const i32 index = text ? text->FindSentence(key) : -1;
    return index >= 0 ? text->GetSentence(u32(index)) : s_sEmpty;
}

void qCTkGame::CollectGameOverHints(qCTVector<u32>& out)
{
    // There may be no game scene yet; the level number then falls back to 22 so that a hint list
    // can still be asked for.
    const qCTkGameScene* scene = qCTkGameScene::FindFromGame(this);
    qSTkTextKeys::CollectGameOverHints(m_aTexts[TextGameOver].Get(), scene ? scene->GetCurrentLevel() : 22u, out);
}

void qCTkGame::PopAllStates(const qSTime& time)
{
    // Cleared before the base call, so code that runs while the states leave the stack already
    // finds the saves manager marked as not initialised.
    GetSavesManager().ClearInitialized();
    qIGame::PopAllStates(time);
}

void qCTkGame::StopPlay(const qSTime& time)
{
    for (qCLocalTextRef& text : m_aTexts)
        text.Release();
    g_oTkSoundBankSet.Release();
    // The pipeline's targets and shaders go while the window and the render module still exist.
    ReleaseMainPipeline();
    if (m_bProfileListener)
    {
        // Lowering the flag keeps the destructor from removing the listener a second time.
        m_bProfileListener = false;
        RemovePerformanceProfileListener(this, &qCTkGame::OnPerformanceProfileChanged);
    }
    qIGame::StopPlay(time);
}

void qCTkGame::UpdatePipelineCameras()
{
    if (m_pMainPipeline)
        HandViewCameras(*m_pMainPipeline);
}

bool qCTkGame::Update(const qSTime& time)
{
    // Both conditions are needed to end the game: a false from the base while states are still on
    // the stack lets the frame go on.
    if (!qIGame::Update(time) && GetStateStack().IsEmpty())
        return false;
    qCTkGameScene* scene = qCTkGameScene::FindFromGame(this);
    // Without a scene or its value context there is nothing to publish to, but the game is still
    // running, so the answer stays true.
    qCGlobalEntityValueSceneContext* values = scene ? scene->GetGlobalValueSceneContext() : nullptr;
    if (!values)
        return true;
    // The same choice as the render camera's, so shaders and entities that read these values agree
    // with the picture while the free camera is on.
    const qCCamera& camera = IsFreeCameraFirstView() ? GetFreeCamera() : GetGameCamera();
    const qCVec3 eye = camera.m_v3Eye;
    const qCVec3 d(camera.m_v3Target.m_fX - eye.m_fX, camera.m_v3Target.m_fY - eye.m_fY,
                   camera.m_v3Target.m_fZ - eye.m_fZ);
    const f32 length2 = d.m_fX * d.m_fX + d.m_fY * d.m_fY + d.m_fZ * d.m_fZ;
    qCVec3 at(0.0f, 0.0f, -1.0f);
    // The test is on the squared length, so 1e-7 means an eye and target about 0.0003 apart. Below
    // that the division would blow up or give NaN, and the default direction stands.
    if (length2 >= 1e-7f)
    {
        const f32 inverse = 1.0f / std::sqrt(length2);
        // The negated unit vector from eye to target. For the fixed camera, d is (0, -2.5, 8) with
        // length about 8.38, which gives about (0, 0.298, -0.954).
        at = qCVec3(-d.m_fX * inverse, -d.m_fY * inverse, -d.m_fZ * inverse);
    }
    values->SetValue(qCTkGameScene::ValueNegativeCameraAt, qCEntityValueUnion(at));
    values->SetValue(qCTkGameScene::ValueCameraPosition, qCEntityValueUnion(eye));
    // With no player entity the value is not written, so it keeps whatever was set last.
    if (const qCEntity* player = scene->GetPlayerEntity())
        values->SetValue(qCTkGameScene::ValuePlayerPosition, qCEntityValueUnion(player->GetPosition()));
    return true;
}

void qCTkGame::Render()
{
    // In play the engine's Render hands the play view's pipeline its cameras; a main view drawn
    // outside play (or a pipeline not the play view's) gets them here.
    const qCRenderView* play = GetPlayView();
    // The test avoids handing over the cameras twice in one frame. It must run before the base
    // Render, which draws with them.
    if (!play || play->m_pPipeline != m_pMainPipeline.get())
        UpdatePipelineCameras();
    qIGame::Render();
}

namespace
{
// The activity GUIDs of the build configuration (empty when it gives none).
#ifndef Q_MENU_ACTIVITY_GUID
#define Q_MENU_ACTIVITY_GUID ""
#endif
#ifndef Q_PLAY_ACTIVITY_GUID
#define Q_PLAY_ACTIVITY_GUID ""
#endif
constexpr const char* kMenuActivityGuid = Q_MENU_ACTIVITY_GUID;
constexpr const char* kPlayActivityGuid = Q_PLAY_ACTIVITY_GUID;

// The key serves as key, status and text alike. ParseGuidText's answer is ignored on purpose of
// the call: a text that is no GUID leaves m_aiValues as they were.
void FillPresence(qSRichPresence& presence, const char* key, const char* guid)
{
    presence.m_sKey.Assign(qCTStringRef<qChar>(key));
    presence.m_sStatus.Assign(qCTStringRef<qChar>(key));
    presence.m_sText.Assign(qCTStringRef<qChar>(key));
    qCTkGame::ParseGuidText(guid, presence.m_aiValues);
}
} // namespace

qSRichPresence& qCTkGame::GetMenuPresence()
{
    // The descriptor belongs to the menu state class and is returned by reference, so what Start
    // fills in is what that state uses.
    return qCGameMainMenuGs::GetRichPresence();
}

qSRichPresence& qCTkGame::GetPlayPresence()
{
    return qCGamePlayGs::GetRichPresence();
}

bool qCTkGame::ParseGuidText(const char* text, i32 (&out)[4])
{
    if (!text)
        return false;
    unsigned int a = 0;
    unsigned short b = 0, c = 0;
    unsigned char d[8] = {};
    // The hyphen form is tried first. A failed try may have filled some of the locals, but a later
    // success overwrites all 11, and out is written only then.
    for (const char* pattern : {"%08x-%04hx-%04hx-%02hhx%02hhx-%02hhx%02hhx%02hhx%02hhx%02hhx%02hhx",
                                "%08x_%04hx_%04hx_%02hhx%02hhx_%02hhx%02hhx%02hhx%02hhx%02hhx%02hhx"})
    {
        if (std::sscanf(text, pattern, &a, &b, &c, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7]) != 11)
            continue;
        out[0] = i32(a);
        // The two 16-bit fields share a word, the first in the low half, and the bytes follow four
        // to a word, lowest first. For "00112233-4455-6677-8899-aabbccddeeff" the words are
        // 0x00112233, 0x66774455, 0xBBAA9988 and 0xFFEEDDCC.
        out[1] = i32(u32(b) | (u32(c) << 16));
        out[2] = i32(u32(d[0]) | (u32(d[1]) << 8) | (u32(d[2]) << 16) | (u32(d[3]) << 24));
        out[3] = i32(u32(d[4]) | (u32(d[5]) << 8) | (u32(d[6]) << 16) | (u32(d[7]) << 24));
        return true;
    }
    return false;
}

namespace
{
struct SUiLayer
{
    u32 m_uId;
    const char* m_pName;
};
// The row number is the layer index used by GetUiLayerId, GetUiLayerName and m_apUiLayers, so
// index 1 is "Hud" with id 0x137A982D. Reordering rows changes which window an index gives.
constexpr SUiLayer kUiLayers[qCTkGame::kUiLayerCount] = {{0x14D1AF4Du, "GameUi"},    {0x137A982Du, "Hud"},
                                                         {0x137A982Eu, "Menu"},      {0x137A982Fu, "MessageBox"},
                                                         {0x137A9830u, "WarnMessage"}, {0x137A9831u, "NowSaving"}};

// FR, EN, DE, ES, IT, NL, RU, ZH-S, ZH-T, TR, SV, RO, PT-BR, PL, NO, KO, JA, FI, DA, CS: the order in
// which variants are looked for.
constexpr u32 kVariantLanguages[] = {1, 0, 2, 3, 4, 6, 18, 20, 21, 26, 8, 14, 23, 10, 7, 22, 19, 9, 24, 11};

// FR, EN, DE, ES, PL.
constexpr u32 kVoiceLanguages[] = {1, 0, 2, 3, 10};

// Takes the focus away before hiding, so that an invisible window does not keep it. The second
// argument of Show skips the fade.
void HideAtOnce(qCUIWindow* window)
{
    if (window->HasFocus())
        window->KillFocus();
    window->Show(false, true);
}
} // namespace

u32 qCTkGame::GetUiLayerId(u32 index)
{
    return index < kUiLayerCount ? kUiLayers[index].m_uId : 0;
}

const char* qCTkGame::GetUiLayerName(u32 index)
{
    // Past the end the name is an empty text rather than null, so callers can print it without a
    // test.
    return index < kUiLayerCount ? kUiLayers[index].m_pName : "";
}

void qCTkGame::RegisterUiLayers()
{
    // An existing game UI desktop means the layers are in place; going on would connect the
    // listener and add the layers again.
    if (m_pGameUiDesktop)
        return;
    m_pUiDesktop = GetToolUiDesktop();
    if (!m_pUiDesktop)
    {
        // m_pOwnUiDesktop is set only on this path, so it tells the game's own desktop from the
        // borrowed tool desktop; m_pUiDesktop points to either without owning it.
        m_pOwnUiDesktop.reset(new qCUIDesktop());
        m_pUiDesktop = m_pOwnUiDesktop.get();
    }
    // The engine's desktop step may have made the game's desktop already: the layers go on it.
    m_pGameUiDesktop = dynamic_cast<qCGameUiDesktop*>(GetUiDesktopWindow());
    if (!m_pGameUiDesktop)
        m_pGameUiDesktop = qCGameUiDesktop::Create(m_pUiDesktop);
    // The tool UI's stop deletes its desktop with ours under it.
    m_pGameUiDesktop->m_vGoingListeners.ConnectMember<&qCTkGame::ForgetUiDesktop>(this);
    m_pGameUiDesktop->SetName(qCTString<>("GameUiDesktop"));
    // The engine's desktop step keeps this one.
    SetUiDesktopWindow(m_pGameUiDesktop);
    for (u32 i = 0; i < kUiLayerCount; ++i)
        m_apUiLayers[i] = m_pGameUiDesktop->AddLayer(kUiLayers[i].m_uId, kUiLayers[i].m_pName);
    qLogInfo("Game: game UI desktop with %u layers under the %s desktop", kUiLayerCount,
             m_pOwnUiDesktop ? "game's own" : "tool UI");
}

qCUIWindow* qCTkGame::GetLayerWindow(u32 index) const
{
    // A valid index whose layer pointer is null falls through to the main area too, the same as an
    // index past the end.
    if (index < kUiLayerCount && m_apUiLayers[index])
        return m_apUiLayers[index];
    return m_pGameUiDesktop ? m_pGameUiDesktop->GetMainWindow() : nullptr;
}

qCUIWindow* qCTkGame::GetLayerWindowById(u32 id) const
{
    // Unlike the lookup by index, there is no fallback to the main area here: the answer is
    // whatever the desktop gives for that id.
    return m_pGameUiDesktop ? m_pGameUiDesktop->GetLayer(id) : nullptr;
}

void qCTkGame::ShowLocalisedVariant(qCUIWindow* window, const qCTString<>& name)
{
    ShowLocalisedVariant(window, name, GetSlotLanguage("GAM"_qs));
}

void qCTkGame::ShowLocalisedVariant(qCUIWindow* window, const qCTString<>& name, u32 language)
{
    if (!window)
        return;
    qCTVector<u32> allowed;
    for (u32 variant : kVariantLanguages)
        allowed.Append(variant);
    // The choice is made from the whole list, not from the variants this window really has. The
    // regional languages 27 to 30 of the text list are not in it, so they depend on this step to
    // find a relative. If the chosen variant is absent from the window, every other variant is
    // hidden and the plain window shows.
    const u32 chosen = FindRelatedLanguage(language, allowed);
    bool shown = false;
    for (u32 variant : kVariantLanguages)
    {
        // The full name is the base name, ".LOC=" and the language code, so the plain window and
        // its variants never share a name.
        qCTString<> variantName(name);
        variantName.Append(".LOC="_qs);
        variantName.Append(GetLanguageCode(variant));
        qCUIWindow* found = window->FindDescendant(variantName);
        if (!found)
            continue;
        if (variant == chosen)
        {
            found->Show(true, true);
            shown = true;
        }
        else
            HideAtOnce(found);
    }
    // The plain window is handled last because its state depends on whether the loop showed a
    // variant.
    if (qCUIWindow* plain = window->FindDescendant(name))
    {
        if (shown)
            HideAtOnce(plain);
        else
            plain->Show(true, true);
    }
}

bool qCTkGame::ReplayWindowShow(const qCTString<>& name, qCUIWindow* root)
{
    qCUIWindow* found = root ? root->FindDescendant(name) : nullptr;
    if (!found)
        return false;
    // The hide skips the fade and the show does not; a faded hide would still be running when the
    // show starts.
    HideAtOnce(found);
    found->Show(true, false);
    return true;
}

// Shared by the three menu sounds. With a parameter name, that music parameter is set to 0;
// without one, the player's volumes are applied again if the scene has a saves context. Either
// happens even when the sound object is missing, and the result only tells whether the object was
// found.
bool qCTkGame::PlayMenuEvent(const char* event, const char* parameter)
{
    qCTkGameScene* scene = qCTkGameScene::FindFromGame(this);
    if (!scene)
        return false;
    // The cast yields null for an object that is missing or of another type, and both count as not
    // in the scene.
    auto* sound = dynamic_cast<qCBasicFModEventGo*>(scene->FindBasicFModEventGo(qCTStringRef<qChar>(event)));
    if (sound)
        sound->Play();
    qLogInfo("Music: sound object \"%s\" started%s", event, sound ? "" : " (not in the scene)");
    if (parameter)
        qTkMenuMusic::SetMainMenuMusicParameter(scene, parameter, 0.0f);
    else if (qCTkSavesSceneContext* saves = scene->GetSavesSceneContext())
        saves->GetSettingsProfile().ApplyVolumes();
    return sound != nullptr;
}

bool qCTkGame::PlayPauseMenuSound()
{
    return PlayMenuEvent("PAUSE", "pause_menu");
}

bool qCTkGame::PlayCreditsSound()
{
    return PlayMenuEvent("CREDITS", "credits");
}

bool qCTkGame::RestartMenuMusic()
{
    // The null parameter selects the branch that applies the settings profile's volumes.
    return PlayMenuEvent("MAINMENU", nullptr);
}

void qCTkGame::Start()
{
    qIGame::Start();
    RegisterUiLayers();
    // A program without an audio module starts all the same; only the voice languages are left
    // out.
    if (qIAudioModule* audio = qIAudioModule::GetInstance())
        AddAudioLanguages(*audio);
    GetSavesManager().Init(*this, ""_qs);
    InitUserProfiles();
    FillPresence(GetMenuPresence(), "RICH_PRESENCE_MENU", kMenuActivityGuid);
    FillPresence(GetPlayPresence(), "RICH_PRESENCE_PLAY", kPlayActivityGuid);
}

void qCTkGame::AddAudioLanguages(qIAudioModule& module)
{
    for (u32 language : kVoiceLanguages)
        module.AddAllowedLanguage(language);
}

void qCTkGame::ReadRenderSettings()
{
    qIGame::ReadRenderSettings();
    // FR, FR-CA, EN, EN-US, DE, ES, ES-US, ES-419, PT-BR, NL, IT, PL, RU, JA, ZH-S, ZH-T, KO, TR, CS,
    // DA, FI, NO, RO, SV.
    static const u32 kTextLanguages[] = {1, 27, 0, 28, 2, 3, 29, 30, 23, 6, 4, 10, 18, 19, 20, 21, 22, 26, 11, 24, 9, 7, 14, 8};
    // The slot's presence marks this set-up as done, so reading the settings again does not append
    // the voice languages a second time.
    if (!FindLanguageSlot("GAM"_qs))
    {
        AddLanguageSlot("GAM"_qs, 1);
        if (qSLanguageSlot* slot = FindLanguageSlot("GAM"_qs))
        {
            // The slot's allowed list is emptied first, so that it holds exactly the game's
            // languages in the order given above.
            slot->m_vAllowed.Clear();
            for (u32 language : kTextLanguages)
                slot->m_vAllowed.Append(language);
        }
        for (u32 language : kVoiceLanguages)
            GetVoiceLanguages().Append(language);
    }
    qCTkSettingsProfile profile;
    // Leaving here also skips the video start and the display options below, so the engine keeps
    // the window settings it already has.
    if (!profile.LoadFromFile(qCTkSettingsProfile::GetFilePath(GetGameName())))
        return;
    u32 language = profile.m_uTextLanguage;
    // A profile that names no language takes the one resolved for the slot, so SetSlotLanguage is
    // not handed the kNoLanguage marker.
    if (language == qCTkSettingsProfile::kNoLanguage)
        language = ResolveSlotLanguage("GAM"_qs);
    SetSlotLanguage("GAM"_qs, language);
    qLogInfo("Game: the \"GAM\" slot in %s from the settings profile", qCTString<>(GetLanguageCode(language)).CStr());
    profile.Apply(*this);
    profile.ApplyVibration();
    qLogInfo("Game: pad vibration %s from the settings profile", profile.m_bVibration ? "on" : "off");
    // Before the main window exists: it opens on the player's monitor, size and mode, which the
    // video system tells once it runs. Runs on a virtual display ("-windowed") keep a window
    // whatever the player chose, fitted to the screen.
    if (FindArgumentValue(qSApplicationArgs::GetInstance(), "-windowed"))
        profile.m_bWindowed = true;
    // The video start belongs to the GL engine, so it is skipped when there is no engine or one of
    // another type. It has to precede ApplyDisplay, which needs the monitors to be known.
    if (dynamic_cast<qGlEngine*>(qIEngine::GetInstance()))
        qGlEngine::StartVideoForWindows();
    profile.ApplyDisplay();
    // Logs the engine's fields rather than the profile's, so the line shows what the window will
    // really be opened with.
    if (qIEngine* engine = qIEngine::GetInstance())
        qLogInfo("Game: the main window from the settings profile: %ux%u %s on \"%s\"", engine->m_uDisplayWidth,
                 engine->m_uDisplayHeight, engine->m_bFullScreen ? "full screen" : "windowed",
                 engine->m_sDisplayDeviceName.CStr());
}

qIMetaClass* qCTkGame::GetSceneClass() const
{
    return qCTkGameScene::GetStaticMetaClass();
}

qIMetaClass* qCTkGame::GetRootStateClass() const
{
    return qCTkRootGs::GetStaticMetaClass();
}

qIMetaClass* qCTkGame::GetRenderPipelineClass() const
{
    // The game's own pipeline once it exists; the engine's deferred one until then.
    if (qIMetaClass* meta = FindMetaClassByName("qCTkRenderPipeline", false))
        return meta;
    return qCDefaultDeferredPBRRenderPipeline::GetStaticMetaClass();
}

namespace
{
void FillTkGame(qIMetaClass* meta)
{
    meta->SetDescription("Tiklins game"_qs);
}
} // namespace

// Registers the class under its parent qIGame, with FillTkGame as the function that sets its
// description.
Q_META_CLASS_REGISTER(qCTkGame, qIGame, MetaClassOption_NoCopy, &FillTkGame)
