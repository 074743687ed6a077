// A system message can open over any menu screen: its back and select prompts are drawn over the
// screen's own, which show through its dimmed backdrop. Each sample screen's prompt labels must lie
// exactly on the message's, or a player reads every prompt twice, a little apart.
#include "game/core/TkGameSceneTestSupport.h"
#include "ui/elements/LabelDesc.h"
#include "ui/game_states/WindowDesc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

namespace
{
struct SLabelBox
{
    f32 m_fX, m_fY, m_fW, m_fH, m_fTextHeight;
};

// The labels named "LABEL" inside a "BACK_INPUT" or "SELECT_INPUT", by prompt name, in parts of the
// screen.
void CollectPromptLabels(const qC2dElementDesc& desc, f32 x, f32 y, f32 w, f32 h, const std::string& prompt,
                         std::map<std::string, SLabelBox>& out)
{
    const f32 bw = desc.m_fSizeX * w, bh = desc.m_fSizeY * h;
    const f32 bx = x + desc.m_fPositionX * w - desc.m_fPivotX * bw, by = y + desc.m_fPositionY * h - desc.m_fPivotY * bh;
    const std::string name = desc.m_sName.CStr();
    const std::string inside = name == "BACK_INPUT" || name == "SELECT_INPUT" ? name : prompt;
    if (const auto* label = dynamic_cast<const qC2dLabelDesc*>(&desc); label && name == "LABEL" && !inside.empty())
        out[inside] = {bx, by, bw, bh, label->m_oStyle.m_fRelativeHeight};
    for (const qC2dElementDesc* child : desc.GetChildren())
        CollectPromptLabels(*child, bx, by, bw, bh, inside, out);
}

std::map<std::string, std::map<std::string, SLabelBox>> ScreensPromptLabels()
{
    std::map<std::string, std::map<std::string, SLabelBox>> screens;
    const std::filesystem::path dir(SampleDataFile("Ui\\Menus"));
    for (const auto& entry : std::filesystem::directory_iterator(dir))
    {
        if (!entry.path().string().ends_with(".level.ot"))
            continue;
        qCGameLevel level;
        qCGameLevelIdentifier identifier;
        qCGameLevelLinks links;
        EXPECT_TRUE(ReadLevelTextFile(&level, entry.path().string().c_str(), &identifier, &links)) << entry.path();
        for (qIGameObject* object : level.GetGameObjects())
            if (const auto* screen = dynamic_cast<const qC2dWindowDescGo*>(object))
                CollectPromptLabels(screen->m_oRootElement, 0.0f, 0.0f, 1.0f, 1.0f, "",
                                    screens[entry.path().filename().string() + " " + screen->GetName().CStr()]);
    }
    return screens;
}
} // namespace

TEST(SampleUiPrompts, EveryScreensPromptLabelsLieOnTheSystemMessages)
{
    EnsureMetaStarted();
    const auto screens = ScreensPromptLabels();
    const auto message = screens.find("SystemMessageUiDesc.level.ot Menus_SystemMessage");
    ASSERT_NE(message, screens.end());
    ASSERT_EQ(message->second.size(), 2u) << "the message has a back and a select prompt";
    u32 compared = 0;
    for (const auto& [screen, labels] : screens)
        for (const auto& [prompt, box] : labels)
        {
            const SLabelBox& own = message->second.at(prompt);
            ++compared;
            constexpr f32 kTolerance = 0.001f;
            EXPECT_TRUE(std::abs(box.m_fX - own.m_fX) < kTolerance && std::abs(box.m_fY - own.m_fY) < kTolerance &&
                        std::abs(box.m_fW - own.m_fW) < kTolerance && std::abs(box.m_fH - own.m_fH) < kTolerance &&
                        std::abs(box.m_fTextHeight - own.m_fTextHeight) < kTolerance)
                << screen << ": " << prompt << "'s label at " << box.m_fX << "," << box.m_fY << " " << box.m_fW << "x"
                << box.m_fH << " (text " << box.m_fTextHeight << "), the message's at " << own.m_fX << "," << own.m_fY
                << " " << own.m_fW << "x" << own.m_fH << " (text " << own.m_fTextHeight << ")";
        }
    // The title menu, the slots, the difficulties, the pause page, the settings and the shop at least.
    EXPECT_GT(compared, 12u);
}
