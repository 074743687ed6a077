// The program's game: its names, its root state, scene and pipeline classes. At start-up it loads
// the user profiles. Its UI layers, texts, saves and settings profile come with the game's
// subsystems.
#pragma once

#include "game_framework/Game.h"
#include "game/core/TkTextKeys.h"
#include "game_framework/StoreConnection.h"
#include "ui/LocalText.h"

#include <memory>

class qC2dElementAnim;
class qCRenderPipeline;
class qCUINavigableZone;
class qCRenderView;
class qCGameUiDesktop;
class qCUIDesktop;
class qCUIWindow;

// A menu whose categories (tabs) the category keys step through.
class qITkCategoryMenu
{
public:
    virtual ~qITkCategoryMenu() = default;
    virtual u32 GetCategoryCount() const = 0;
    virtual bool CanMoveCategoryLeft() const = 0;
    virtual bool CanMoveCategoryRight() const = 0;
    // step is -1 (left) or +1 (right).
    virtual void MoveCategory(i32 step) = 0;
    virtual void RefreshCategory() = 0;
};

class qCTkGame : public qIGame
{
    Q_META_CLASS(qCTkGame, 0x0A063DD3u)

public:
    // The game camera stays fixed until the game's cameras come: eye (0, 3, -8) looking at
    // (0, 0.5, 0), 70 degrees, near 0.1, far 500.
    qCTkGame();
    ~qCTkGame() override;

    // The engine's start-up, the six UI layers of the game desktop, the saves manager's folder,
    // the user profiles, then the two rich-presence descriptors (keys "RICH_PRESENCE_MENU" and "RICH_PRESENCE_PLAY"; their
    // activity GUIDs come from the build configuration, and none is built in).
    void Start() override;
    // FR, EN, DE, ES and PL, in that order, to the audio module's allowed languages.
    static void AddAudioLanguages(class qIAudioModule& module);
    static qSRichPresence& GetMenuPresence();
    static qSRichPresence& GetPlayPresence();
    // A GUID text in the 8-4-4-4-12 form with hyphens, else with underscores, into the
    // descriptor's four words (u32, two u16, eight bytes, little-endian); false, changing nothing,
    // unless one form gives all 11 fields.
    static bool ParseGuidText(const char* text, i32 (&out)[4]);
    // The engine's render settings, then the "GAM" language slot (24 text languages, French first),
    // the five voice languages and the player's settings profile: its language (a missing one chosen from the system's)
    // and its options go to the game. A missing or broken profile leaves the defaults.
    void ReadRenderSettings() override;
    qIMetaClass* GetSceneClass() const override;
    qIMetaClass* GetRootStateClass() const override;
    const char* GetClassInfix() const override { return "Tk"; }
    const char* GetGameName() const override { return "Tiklins"; }
    const char* GetGameTitle() const override { return "Tiklins game"; }
    const char* GetApplicationName() const override { return "qTiklinsGame"; }
    // The saves manager is no longer enabled, then every state leaves the stack.
    void PopAllStates(const qSTime& time) override;
    qIMetaClass* GetRenderPipelineClass() const override;
    // The main view's pipeline, made through GetRenderPipelineClass and set up on view (a
    // qCRenderView); mode 0 hands it the cameras. Its shader parameters are made in every mode
    // since the main view renders with them. A second call replaces the first pipeline.
    void CreateRenderPipeline(void* view, u32 mode) override;
    // Mode 0's pipeline is the main view's: the view draws through it until it is released.
    void ReleaseMainPipeline();
    // The base start, then the five text tables ("Texts": "Common~GAM.csv", "Names~GAM.csv",
    // "QuestUI~GAM.csv", "GameOver~GAM.csv", "Langs~GAM.csv"), held until StopPlay.
    // Also listens to performance-profile changes until StopPlay.
    void StartPlay(const qSTime& time) override;
    // Releases the text tables, and the main pipeline while its view and the render module still
    // exist.
    void StopPlay(const qSTime& time) override;
    enum ETextTable : u32
    {
        TextCommon,
        TextNames,
        TextQuestUi,
        TextGameOver,
        TextLanguages,
        TextTableCount
    };
    qCLocalTextRef& GetTextTable(ETextTable table) { return m_aTexts[table]; }
    // The text of a key position of the common, names and quest UI tables (cached per position);
    // the empty text when the key is absent or the tables are not held.
    const qCTString<>& GetUiText(u32 key);
    const qCTString<>& GetNameText(u32 key);
    const qCTString<>& GetQuestUiText(u32 key);
    // Any key of the common texts, without a cache.
    const qCTString<>& GetCommonTextByKey(const qCTStringRef<>& key) const;
    // The game-over hints of the root scene's current level.
    void CollectGameOverHints(qCTVector<u32>& out);
    // The game-state stack from its bottom; then the first view's camera direction ("Negative
    // Camera At", (0, 0, -1) for a camera looking at its own eye) and position go to the root
    // scene's global values. False, publishing nothing, when the stack is empty.
    bool Update(const qSTime& time) override;
    // The camera step, then the states' rendering.
    void Render() override;
    // The render camera (the free camera when it has the first view) and the cull camera (the game
    // camera) to the main pipeline, then their parameters. Nothing without a pipeline.
    void UpdatePipelineCameras();
    qCRenderPipeline* GetMainPipeline() const { return m_pMainPipeline.get(); }
    static void SetFixedGameCamera(qCCamera& camera);

    // The layers of the game UI desktop, each filling its letterboxed main area: 0 "GameUi",
    // 1 "Hud", 2 "Menu", 3 "MessageBox", 4 "WarnMessage", 5 "NowSaving".
    static constexpr u32 kUiLayerCount = 6;
    static u32 GetUiLayerId(u32 index);
    static const char* GetUiLayerName(u32 index);
    // Made by the start-up when there are none yet: the game UI desktop under the tool UI
    // desktop, or under a desktop of the game's own when the program has no tool UI.
    void RegisterUiLayers();
    // The desktop the game UI desktop lies under.
    qCUIDesktop* GetUiDesktop() const { return m_pUiDesktop; }
    qCGameUiDesktop* GetGameUiDesktop() const { return m_pGameUiDesktop; }
    // The layer's window; the main area for an index past the layers, null before the start-up
    // and once the game UI desktop has gone with the desktop above it.
    qCUIWindow* GetLayerWindow(u32 index) const;
    qCUIWindow* GetLayerWindowById(u32 id) const;

    // Shows the variant of the named window in the "GAM" language, or its nearest relative among
    // the languages with variants ("<name>.LOC=<code>"), hiding every other variant; the plain
    // window shows only when no variant did.
    static void ShowLocalisedVariant(qCUIWindow* window, const qCTString<>& name);
    static void ShowLocalisedVariant(qCUIWindow* window, const qCTString<>& name, u32 language);
    // Hides the first descendant of that name at once and shows it again with its fade, so that
    // its entry animation replays. False when there is none.
    static bool ReplayWindowShow(const qCTString<>& name, qCUIWindow* root);

    // Menu audio: the root scene's event objects "PAUSE", "CREDITS" and "MAINMENU". Each answers
    // whether an event object was found to play; none is without a root state or such objects.
    bool PlayPauseMenuSound();
    bool PlayCreditsSound();
    bool RestartMenuMusic();
    bool IsGameClass() const override { return true; }

    // The menus' shared handling. Their key actions are the input context's of the root scene.
    static constexpr u32 kElementAnimCount = 22;
    static constexpr u32 kUiFeedbackCount = 24;
    // Indices of the animation table the game names in code.
    enum EUiAnimation : u32
    {
        UiAnim_Bouncy = 0,
        UiAnim_ScaleUp = 1,
        UiAnim_BouncyHeart = 5,
        UiAnim_BouncySparkle = 10,
        UiAnim_HorizontalSlideFromLeft = 15,
        UiAnim_HorizontalSlideFromRight = 16,
        UiAnim_ScaleDown = 17,
        UiAnim_DialogueNextIcon = 21,
    };
    // "Bouncy" 0 … "DialogueNextIcon" 21; empty past them.
    static const char* GetElementAnimName(u32 index);
    // The first registered 2D element animation bearing that index's name; null when none does.
    static qC2dElementAnim* FindUiAnimation(u32 index);
    // "BUTTON_SELECTED" 0 … "CATEG" 23; empty past them.
    static const char* GetUiFeedbackName(u32 kind);
    // Replays the HUD's feedback window of that kind (stopped, shown at once without the focus,
    // started again); nothing while the HUD's screen is not loaded or for a kind past 23.
    void PlayUiFeedback(u32 kind);
    // One frame of menu keys over zone: up, down, left (or category left), right (or category
    // right), each press consumed where it moved; then the validate key when handleValidate is
    // set. Nothing for a zone without navigables.
    void HandleMenuNavigationInputs(qCUINavigableZone* zone, u32 feedback, bool handleValidate);
    // A validate press is consumed and validates the zone's current navigable; feedback 1 to 24
    // then plays kind feedback - 1.
    void HandleMenuValidateInput(qCUINavigableZone* zone, u32 feedback);
    // The category keys move a menu with categories one step each way it can go, and refresh it.
    void HandleMenuCategoryInputs(qITkCategoryMenu& menu);
    // The category keys over a zone of tabs: each press, where the zone can move that way, is
    // consumed, the focus moves one tab and the newly focused tab is activated. Nothing for a
    // zone without navigables.
    void NavigateCategoryZone(qCUINavigableZone* zone);

    // The player's options, written by the settings profile when it is applied; the game cameras
    // and the player's projectiles read them.
    f32 m_fMouseSensitivity = 0.5f;
    bool m_bAutoAlignHorizontal = true;
    bool m_bAutoAlignVertical = true;
    bool m_bAutoLock = true;
    bool m_bInvertRotationX = false;
    bool m_bInvertRotationY = false;
    bool m_bAutoAim = true;

private:
    // Made by its meta class: deleted by it too.
    struct SPipelineDeleter
    {
        void operator()(qCRenderPipeline* pipeline) const;
    };
    std::unique_ptr<qCRenderPipeline, SPipelineDeleter> m_pMainPipeline;
    // The game keeps nothing per profile of its own: its listener only marks it as one of the
    // profile's listeners while it plays (the pipeline and the settings objects act on changes).
    static void OnPerformanceProfileChanged(void* game, u32 profile);
    bool m_bProfileListener = false;
    qCRenderView* m_pMainView = nullptr;
    // Only without a tool UI. Destroyed before the layers' pointers: the desktop owns the game
    // UI desktop and its layer windows.
    struct SDesktopDeleter
    {
        void operator()(qCUIDesktop* desktop) const;
    };
    std::unique_ptr<qCUIDesktop, SDesktopDeleter> m_pOwnUiDesktop;
    qCUIDesktop* m_pUiDesktop = nullptr;
    qCGameUiDesktop* m_pGameUiDesktop = nullptr;
    qCUIWindow* m_apUiLayers[kUiLayerCount] = {};
    void ForgetUiDesktop(qCGameUiDesktop*);
    bool PlayMenuEvent(const char* event, const char* parameter);
    qCLocalTextRef m_aTexts[TextTableCount];
    i32 m_aiCommonCache[qSTkTextKeys::kCommonCount];
    i32 m_aiNamesCache[qSTkTextKeys::kNamesCount];
    i32 m_aiQuestUiCache[qSTkTextKeys::kQuestUiCount];
};
