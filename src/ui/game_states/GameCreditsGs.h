// The credits state: one window per credit line, built from the line kind's template and stacked
// in a moving frame that scrolls up (faster or slower while keys are held) until the last line has
// passed or the player backs out; then the window fades out and the state closes.
#pragma once

#include "entity/StateObject.h"
#include "game_framework/GameState.h"
#include "resources/ResourceRef.h"
#include "ui/elements/GameButton.h"
#include "ui/game_states/WindowDesc.h"

#include <vector>

class qCGameCredits;
class qCGameCreditsLine;
class qCGameScene;
class qCInputKeyAction;
class qCUIWindow;
class qIGame;

class qCGameCreditsGs : public qIGameState
{
    Q_META_CLASS(qCGameCreditsGs, 0x0FEFDAE8u)

public:
    // The unset marker of SetSpeeds.
    static constexpr f32 kUnsetSpeed = -3.4028235e38f;

    struct SLineTemplate
    {
        qCTString<> m_sKind;
        qSResourcePath m_oUiLevel;
    };

    qCGameCreditsGs() = default;
    ~qCGameCreditsGs() override;

    // The UI level every credits state starts from (the game sets it at start-up).
    static void SetDefaultUiLevel(const qSResourcePath& level);
    static const qSResourcePath& GetDefaultUiLevel();

    void Setup(qIGame* game, qCGameScene* scene, const qCGameCredits* credits);
    // The default credits UI level, under the layer of that id.
    void SetWindowDesc(u32 layerId);
    void SetUiLevel(const qSResourcePath& level) { m_oUiLevel = level; }
    void AddLineTemplate(u32 kind, const qSResourcePath& uiLevel);
    void AddExcludedKind(const qCTString<>& kind) { m_vExcludedKinds.Append(kind); }
    void SetKeyActions(qCInputKeyAction* back, qCInputKeyAction* fast, qCInputKeyAction* slow);
    // An unset fast speed becomes 3 x normal, an unset slow one -2 x normal (backwards).
    void SetSpeeds(f32 normal, f32 fast, f32 slow);
    // None when the kind name holds an excluded kind; else the first template whose key it holds.
    const SLineTemplate* FindLineTemplate(const qCTString<>& kindName) const;
    bool IsExcluded(const qCTString<>& kindName) const;

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    // The current phase's update while the state is active.
    void PostUpdate(const qSTime& time) override;

    // The phase functions of the state object.
    using PhaseObject = qCTStateObject<qCGameCreditsGs, const qSTime&>;
    virtual void Scroll(qEStatePhase phase, const qSTime& time);
    virtual void Exit(qEStatePhase phase, const qSTime& time);
    virtual void BuildWindows();
    virtual void DestroyWindows();
    virtual void OnBackPressed();

    bool IsScrolling() const { return m_oPhase.Is(&qCGameCreditsGs::Scroll); }
    bool IsExiting() const { return m_oPhase.Is(&qCGameCreditsGs::Exit); }
    // Told after every phase set, also one that keeps the phase.
    PhaseObject::Listeners& GetPhaseListeners() { return m_oPhase.m_oListeners; }
    f32 GetNormalSpeed() const { return m_fNormalSpeed; }
    f32 GetFastSpeed() const { return m_fFastSpeed; }
    f32 GetSlowSpeed() const { return m_fSlowSpeed; }
    qCInputKeyAction* GetBackAction() const { return m_pBackAction; }
    qCInputKeyAction* GetFastAction() const { return m_pFastAction; }
    qCInputKeyAction* GetSlowAction() const { return m_pSlowAction; }
    qCUIWindow* GetWindow() const { return m_oHolder.GetWindow(); }
    qCUIWindow* GetMovingFrame() const { return m_pMovingFrame; }
    u32 GetLineWindowCount() const;

protected:
    // Steps 3 to 7 of the building on a credits window already made (and held by the holder).
    void AdoptWindow(qCUIWindow* window);
    // The description a line is built from; null skips the line. Here: the template of its kind.
    virtual const qSResourcePath* GetLineUiLevel(const qCGameCreditsLine& line) const;
    // Whether the window fades in, scrolling waiting for the fade; else it shows at once.
    virtual bool FadesIn() const { return true; }
    // Gives the line window's "LABEL" the text and the height of that text wrapped to its width;
    // the line window grows or shrinks with it.
    static void FitLineLabel(qCUIWindow& lineWindow, const qCTString<>& text);
    qC2dWindowDescHolder m_oHolder;

private:
    void OnBackActivated(const qCUIGameButton::SEvent&) { OnBackPressed(); }

    qIGame* m_pGameRef = nullptr;
    qCGameScene* m_pScene = nullptr;
    const qCGameCredits* m_pCredits = nullptr;
    u32 m_uLayerId = 0;
    std::vector<SLineTemplate> m_vLineTemplates;
    qCTVector<qCTString<>> m_vExcludedKinds;
    qSResourcePath m_oUiLevel;
    qCUIWindow* m_pMovingFrame = nullptr;
    // One per credit line, owned.
    qCTVector<qC2dWindowDescHolder*> m_vLineHolders;
    qCUIGameButton* m_pBackButton = nullptr;
    qCInputKeyAction* m_pBackAction = nullptr;
    qCInputKeyAction* m_pFastAction = nullptr;
    qCInputKeyAction* m_pSlowAction = nullptr;
    f32 m_fNormalSpeed = 50.0f;
    f32 m_fFastSpeed = 300.0f;
    f32 m_fSlowSpeed = 10.0f;
    f32 m_fTimer = 0.0f;
    i32 m_iStartY = 0;
    f32 m_fCurrentY = 0.0f;
    PhaseObject m_oPhase;
};
