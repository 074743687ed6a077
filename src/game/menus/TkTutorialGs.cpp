#include "game/menus/TkTutorialGs.h"

#include "game/menus/TkRootGs.h"
#include "game/core/TkEnums.h"
#include "game/core/TkGameScene.h"
#include "game/menus/TkMenuElements.h"
#include "game/menus/TkMenuSupport.h"
#include "game/menus/TkUiResources.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qCTkTutorialGs, qCTkStateMenu, MetaClassOption_NoCopy, nullptr)

using namespace qTkMenuUi;

const char* const qCTkTutorialGs::kPages[kPageCount] = {"SPRAY", "FLY", "SPRINT", "VACCUM", "MEGA_HEAL", "SPLASH_JUMP"};

u32 qCTkTutorialGs::GetShownPages(const qCTkProgressionSceneContext* progression)
{
    const auto has = [progression](u32 ability) { return progression && progression->IsAbilityAcquired(ability); };
    u32 shown = 1u << 5; // the splash jump, always
    // The spray's page only while the mega heal is not available, which then shows instead.
    if (has(qSTkAbilities::Spray) && !has(qSTkAbilities::MegaHeal))
        shown |= 1u << 0;
    for (u32 ability : {u32(qSTkAbilities::Fly), u32(qSTkAbilities::Sprint), u32(qSTkAbilities::Vacuum),
                        u32(qSTkAbilities::MegaHeal)})
        if (has(ability))
            shown |= 1u << ability;
    return shown;
}

void qCTkTutorialGs::Enter(const qSTime& time)
{
    qCTkRootGs* root = qCTkRootGs::GetInstance();
    qCTkGameScene* scene = root ? &root->GetScene() : nullptr;
    if (scene)
        m_oHolder.Load(scene, qSResourcePath("Ui"_qs, "Menus\\TutorialUiDesc.level.ot"_qs),
                       qCTkRootGs::FindLayer(qTkUiResources::kMenuLayer), qCTkRootGs::GetLayerRect());
    qCUIWindow* window = m_oHolder.GetWindow();
    m_pCenterFrame = qTkMenus::FindNamed(window, "CENTER_FRAME");
    m_pBottomFrame = qTkMenus::FindNamed(window, "BOTTOM_FRAME");
    m_pProgression = scene ? scene->GetProgressionSceneContext() : nullptr;
    qCTkStateMenu::Enter(time);
    m_bResult = false;
    m_pCloseButton = FindOf<qCUIGameButton>(m_pBottomFrame, "BUTTON");
    if (m_pCloseButton)
        m_pCloseButton->m_dActivated.ConnectMember<&qCTkTutorialGs::OnButtonActive>(this);
    const u32 shown = GetShownPages(m_pProgression);
    for (u32 i = 0; i < kPageCount; ++i)
        Show(qTkMenus::FindNamed(m_pCenterFrame, kPages[i]), (shown >> i) & 1u, true);
    qLogInfo("Tutorial: shown with pages 0x%02x", shown);
}

void qCTkTutorialGs::Leave(const qSTime& time)
{
    if (m_pCloseButton)
        m_pCloseButton->m_dActivated.RemoveMember<&qCTkTutorialGs::OnButtonActive>(this);
    m_pCloseButton = nullptr;
    m_pCenterFrame = m_pBottomFrame = nullptr;
    qCTkStateMenu::Leave(time);
}

void qCTkTutorialGs::OnButtonActive(const qCUIGameButton::SEvent&)
{
    Close();
    qTkMenus::PlayUiEffect(2);
}

void qCTkTutorialGs::OnUncovered(const qSTime&)
{
    Close();
}

void qCTkTutorialGs::Update(const qSTime&)
{
    if (!IsActive())
        return;
    if (Take(Action(dynamic_cast<qCTkGameScene*>(m_pProgression ? m_pProgression->GetScene() : nullptr), kCancel)))
    {
        Close();
        qTkMenus::PlayUiEffect(2);
    }
}
