// Window descriptions: a screen authored as a UI level holds one window-description game object
// with the root of a description tree. The object builds its window in a running scene; a holder,
// embedded in menus and game states, loads a UI level by name through the scene's loaded levels and
// owns the window it builds; window-description states show such a window.
#pragma once

#include "game_framework/GameLevel.h"
#include "game_framework/GameState.h"
#include "game_objects/GameObject.h"
#include "resources/ResourceRef.h"
#include "ui/elements/ElementDesc.h"
#include "ui/toolkit/UILayoutWindow.h"

class qCGameScene;
class qCGameStream;
class qCLevelRecord;
class qCMetaClassCategory;

// The editor category "Ui" the window-description and style objects share.
const qCMetaClassCategory& GetUiCategory();

// Editing parameters stored with a description; nothing in the running game reads them.
class qC2dElementEditionParam : public qISerializable
{
    Q_META_CLASS(qC2dElementEditionParam, 126037069u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    bool Serialize(qISerializer& s) override;

    u32 m_auResolution1[2] = {1920, 1080};
    u32 m_auResolution2[2] = {1920, 1080};
    u32 m_auResolution3[2] = {1920, 1080};
    bool m_bFlag = false;
    f32 m_fRatio = 0.95f;
    // Not stored: the owning object's active state.
    bool m_bActiveMirror = true;
};

class qC2dWindowDescGo : public qIImmaterialGo
{
    Q_META_CLASS(qC2dWindowDescGo, 126437803u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;

    qC2dWindowDescGo() = default;
    ~qC2dWindowDescGo() override;

    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    void OnGameStart() override;
    void OnGameStop() override;
    void SetActive(bool active) override;

    // Builds the window under the tool UI root when there is none, fading in over the show/hide
    // time.
    void Build();
    void Sc_Show();
    void Sc_Hide();
    // Destroys the window tree at once.
    void Sc_HideRightNow();
    void Sc_ShowElement(const qCTString<>& name);
    void Sc_HideElement(const qCTString<>& name);
    void Sc_SetElementText(const qCTString<>& name, const qCTString<>& title);
    void UpdateLayout();
    // The root's window tree under parent, laid out against the tool UI root.
    qCUIWindow* CreateWindowsUnder(qCUIWindow* parent);
    // Direct children first, then each child's subtree in turn; never the root itself.
    qC2dElementDesc* FindDescendant(const qCTString<>& name) const;
    // The same search below any description.
    static qC2dElementDesc* FindDescendantOf(const qC2dElementDesc& root, const qCTString<>& name);
    qCUIWindow* GetWindow() const { return m_oRootElement.GetWindow(); }

    bool m_bAutoBuild = false;
    qC2dElementEditionParam m_oEditionParams;
    qC2dElementDesc m_oRootElement;
    f32 m_fShowHideTime = 1.0f;

private:
    void DestroyWindow();
};

// Owns the window built from a UI level's window-description object.
class qC2dWindowDescHolder
{
public:
    qC2dWindowDescHolder() = default;
    virtual ~qC2dWindowDescHolder() = default;

    // Hooks: after a load with the window, before the window goes, after a show or hide, after a
    // new layout.
    virtual void OnLoaded(qCUIWindow*) {}
    virtual void OnUnload() {}
    virtual void OnShowChanged() {}
    virtual void OnRelaidOut() {}

    // Acquires the level ("Folder\Name") from the scene's loaded levels and builds its window under
    // parent against root. False (the level released again) without a window-description object.
    bool Load(qCGameScene* scene, const qCTString<>& levelName, qCUIWindow* parent, const qSUIRect& root);
    // The same with the level as a path; an empty path loads nothing.
    bool Load(qCGameScene* scene, const qSResourcePath& level, qCUIWindow* parent, const qSUIRect& root);
    void Unload();
    // Adopts a window built elsewhere.
    void Attach(qCGameScene* scene, qCUIWindow* window);
    void ShowWindow(bool visible);
    void ShowWindowAtOnce(bool visible);
    qCUIWindow* FindWindow(const qCTString<>& name) const;
    // Lays the description out again over its windows against root (a new desktop size), then runs
    // the after-layout hook. False when nothing is loaded or the windows no longer match.
    bool Relayout(const qSUIRect& root);
    // The same search among windows of that class or a derived one.
    qCUIWindow* FindWindowOfKind(const qCTString<>& name, const qIMetaClass* cls) const;
    // The first window of that class or a derived one below the built window (depth-first, the
    // window itself excluded); null without a window.
    qCUIWindow* FindWindowOfClass(const qIMetaClass* cls) const;
    // The built window becomes its parent's last child (drawn over its siblings); nothing without
    // a parent.
    void ReattachWindow();
    // The level's window-description object (the first one with an empty name, else the one of
    // that name when it is a window description) with its resources loaded and its window tree
    // built under parent and laid out; null when the level holds none.
    static qC2dWindowDescGo* BuildFromLevel(qCGameLevel& level, qCUIWindow* parent, const qCTStringRef<qChar>& name);
    bool IsLoaded() const { return m_pScene != nullptr; }
    // "<no level>" without a level record.
    qCTString<> GetLevelName() const;
    qCUIWindow* GetWindow() const { return m_pWindow; }
    qC2dElementDesc* GetRootElement() const { return m_pRootElement; }

    // Splits "Folder\Name" (or with "/") at the first separator; no separator gives an empty path.
    static void ParseLevelPath(const char* text, qSResourcePath& out);

private:
    qCGameScene* m_pScene = nullptr;
    qCLevelRecord* m_pRecord = nullptr;
    qC2dElementDesc* m_pRootElement = nullptr;
    qCUIWindow* m_pWindow = nullptr;
};

// A game state showing one window-description window; the cursor shows while it is active.
class qIWindowDescGs : public qIGameState
{
    Q_META_CLASS(qIWindowDescGs, 521u)

public:
    qIWindowDescGs() { m_eCursorMode = CursorShow; }

    // A null parent is the tool UI root window.
    qC2dWindowDescHolder& LoadWindowDesc(qCGameScene* scene, const qCTString<>& levelName, const qSUIRect& root,
                                         qCUIWindow* parent);
    // The window goes first, then the key actions.
    void Leave(const qSTime& time) override;

    qC2dWindowDescHolder m_oHolder;
};

// A layout window showing a UI level of its own: the level is read from a game stream into the
// window's level, and the window-description object found there builds its tree under the window,
// laid out against the tool UI root again on every resize and, when the "MNU" language slot exists,
// on every change of its language.
class qC2dWindowDescWindow : public qCUILayoutWindow
{
    Q_META_CLASS(qC2dWindowDescWindow, 126709208u)

public:
    qC2dWindowDescWindow();
    // Also stops listening to the slot when the window was never closed.
    ~qC2dWindowDescWindow() override;

    // Reads the stream the reference names and builds; false (the window empty) when it does not
    // resolve, does not read or holds no window-description object.
    bool LoadFromStream(const qSResourcePath& stream);
    // The same with a stream the caller holds.
    bool LoadFromStream(qCGameStream& stream);
    // Reads and finds like LoadFromStream, building nothing.
    bool Load(const qSResourcePath& stream);
    // Builds the held object's tree under the window (nothing without one).
    void Build();
    // The held object's root element; null without one.
    qC2dElementDesc* GetRootElement() const;
    void SetClickHandler(const qC2dElementDesc::SClickHandler& handler, const qCTString<>& name, bool recursive);
    // The first window of that name in this window's tree (direct children first, then each
    // child's subtree) takes the tool UI's focus; nothing when none or when it has it already.
    void FocusWindow(const qCTString<>& name);
    static void ParseLevelPath(const char* text, qSResourcePath& out) { qC2dWindowDescHolder::ParseLevelPath(text, out); }

    bool IsLoaded() const { return m_bLoaded; }
    qC2dWindowDescGo* GetDescObject() const { return m_pDescGo; }
    const qCGameLevel& GetLevel() const { return m_oLevel; }

    void OnClose() override;
    void OnResize(const qSUIRect& old) override;

private:
    bool ReadStream(qCGameStream* stream);
    void LayOutAgain();
    void OnMenuLanguage(const qCTStringRef<qChar>& slot, u32 oldLanguage, u32 newLanguage);
    void StopListening();
    // The built tree and the object's resources go; the object is forgotten.
    void ForgetDescription();

    qC2dWindowDescGo* m_pDescGo = nullptr;
    qCGameLevel m_oLevel;
    bool m_bLoaded = false;
};
