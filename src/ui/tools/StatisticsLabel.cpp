#include "ui/tools/StatisticsLabel.h"

#include "game_framework/Game.h"
#include "game_framework/GameScene.h"
#include "ui/toolkit/UILabel.h"

namespace
{
// Clear of the window's corner, above the play picture.
constexpr i32 kLabelX = 10;
constexpr i32 kLabelY = 10;

// Installed with the tool UI's classes, so every program that has the tool UI shows the readout.
const bool gInstalled = [] {
    SetStatisticsLabelFactory(&CreateStatisticsToolLabel);
    return true;
}();
} // namespace

// Tells its readout when the window tree deletes it first (the UI shut down before the scene).
class qCStatisticsToolLabel::qCOwnedLabel final : public qCUILabel
{
public:
    explicit qCOwnedLabel(qCStatisticsToolLabel* owner) : m_pOwner(owner) {}
    ~qCOwnedLabel() override
    {
        if (m_pOwner)
            m_pOwner->m_pLabel = nullptr;
    }
    qCStatisticsToolLabel* m_pOwner;
};

qCStatisticsToolLabel::qCStatisticsToolLabel(qCUIWindow* parent)
{
    auto* label = new qCOwnedLabel(this);
    m_pLabel = label;
    label->m_bDrawFrame = false;
    parent->AddChild(label);
    label->SetPosition(kLabelX, kLabelY);
}

qCStatisticsToolLabel::~qCStatisticsToolLabel()
{
    Close();
}

void qCStatisticsToolLabel::SetText(const qCTStringRef<qChar>& text)
{
    if (m_pLabel)
        m_pLabel->SetText(qCTString<>(text));
}

void qCStatisticsToolLabel::SetColor(const qCColor& colour)
{
    if (m_pLabel)
        m_pLabel->SetTextColor(colour);
}

void qCStatisticsToolLabel::Close()
{
    if (!m_pLabel)
        return;
    auto* label = static_cast<qCOwnedLabel*>(m_pLabel);
    label->m_pOwner = nullptr;
    m_pLabel = nullptr;
    label->CloseAndDelete();
}

qIStatisticsLabel* CreateStatisticsToolLabel(qCGameScene* scene)
{
    qIGame* game = scene ? scene->GetGame() : nullptr;
    const qIGameState* owner = game ? game->GetStateStack().FindSceneOwner(scene) : nullptr;
    qCUIWindow* window = owner ? owner->GetSceneUiWindow(scene) : nullptr;
    if (!window)
        return nullptr;
    return new qCStatisticsToolLabel(window);
}
