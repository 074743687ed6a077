// Every text of the sample game UI (the screens the resource tool writes under the sample root's
// "Ui" archive) against each plain panel it can be drawn on keeps a contrast ratio of at least 4.5:1
// (WCAG 2's relative luminance). A label's backgrounds are the panels drawn before it whose box holds
// its centre: the last one that is always shown and every one after it that a screen may show (a
// focus bar, a selected variant). Labels over no panel (the HUD over the scene, a picture) are left
// out, and so are texts of disabled or inactive rows (named "..._OFF", "..._DISABLED" or "INACTIVE"),
// which WCAG lets be fainter.
#include "game/core/TkGameSceneTestSupport.h"
#include "ui/elements/GameButtonDesc.h"
#include "ui/elements/LabelDesc.h"
#include "ui/elements/PictureDesc.h"
#include "ui/game_states/WindowDesc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
struct SBox
{
    f32 m_fX = 0.0f, m_fY = 0.0f, m_fW = 1.0f, m_fH = 1.0f;
    bool Holds(f32 x, f32 y) const { return x >= m_fX && x <= m_fX + m_fW && y >= m_fY && y <= m_fY + m_fH; }
};

struct SPanel
{
    SBox m_oBox;
    qCColor m_cColour;
    bool m_bAlwaysShown;
    std::string m_sPath;
};

f64 Channel(f32 c)
{
    const f64 v = std::clamp(f64(c), 0.0, 1.0);
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

f64 Luminance(const qCColor& c) { return 0.2126 * Channel(c.m_fR) + 0.7152 * Channel(c.m_fG) + 0.0722 * Channel(c.m_fB); }

// The text's colour over the panel (its alpha blended), against the panel.
f64 Contrast(const qCColor& text, const qCColor& panel)
{
    const f32 a = text.m_fA;
    const qCColor shown = {text.m_fR * a + panel.m_fR * (1 - a), text.m_fG * a + panel.m_fG * (1 - a),
                           text.m_fB * a + panel.m_fB * (1 - a), 1.0f};
    const f64 l1 = Luminance(shown), l2 = Luminance(panel);
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

std::string Rgb(const qCColor& c)
{
    return std::to_string(int(std::lround(c.m_fR * 255))) + "," + std::to_string(int(std::lround(c.m_fG * 255))) + "," +
           std::to_string(int(std::lround(c.m_fB * 255)));
}

bool IsInactive(const std::string& path)
{
    for (const char* mark : {"_OFF", "_DISABLED", "INACTIVE"})
        if (path.find(mark) != std::string::npos)
            return true;
    return false;
}

class qCContrastWalk
{
public:
    explicit qCContrastWalk(std::string screen) : m_sScreen(std::move(screen)) {}

    void Walk(const qC2dElementDesc& desc, const SBox& parent, const std::string& path, bool shown)
    {
        // In parts of the parent, placed by the pivot.
        SBox box;
        box.m_fW = desc.m_fSizeX * parent.m_fW;
        box.m_fH = desc.m_fSizeY * parent.m_fH;
        box.m_fX = parent.m_fX + desc.m_fPositionX * parent.m_fW - desc.m_fPivotX * box.m_fW;
        box.m_fY = parent.m_fY + desc.m_fPositionY * parent.m_fH - desc.m_fPivotY * box.m_fH;
        const std::string here = path + "/" + desc.m_sName.CStr();
        shown = shown && desc.m_bVisible;
        if (const auto* picture = dynamic_cast<const qC2dPictureDesc*>(&desc);
            picture && picture->m_oTexture.m_sName == qCTString<>("Panel.png") && picture->m_cColor.m_fA >= 1.0f)
            m_vPanels.push_back({box, picture->m_cColor, shown, here});
        if (const auto* label = dynamic_cast<const qC2dLabelDesc*>(&desc))
            Check(label->m_oStyle.m_cColor, box, here);
        if (const auto* button = dynamic_cast<const qCUIGameButtonDesc*>(&desc);
            button && (!button->m_sRawText.IsEmpty() || !button->m_oText.NamesNothing()))
        {
            const qCUIGameButtonStyle& style = button->GetButtonStyle();
            for (u32 state = 0; state < qCUIGameButtonDesc::kStates; ++state)
                if (style.m_aoBackground[state].m_sName == qCTString<>("Panel.png") &&
                    style.m_acBackground[state].m_fA >= 1.0f && state != qSUIGameButtonState::Disabled)
                    Pair(style.m_acText[state], style.m_acBackground[state], here + " (state " + std::to_string(state) + ")",
                         "its own background");
        }
        for (const qC2dElementDesc* child : desc.GetChildren())
            Walk(*child, box, here, shown);
    }

    std::vector<std::string> m_vFailures;
    u32 m_uPairs = 0;

private:
    void Check(const qCColor& text, const SBox& box, const std::string& path)
    {
        if (IsInactive(path))
            return;
        const f32 x = box.m_fX + box.m_fW / 2, y = box.m_fY + box.m_fH / 2;
        // From the last panel drawn under the label, back to the last one that is always shown.
        for (size_t i = m_vPanels.size(); i-- > 0;)
        {
            const SPanel& panel = m_vPanels[i];
            if (!panel.m_oBox.Holds(x, y))
                continue;
            Pair(text, panel.m_cColour, path, panel.m_sPath);
            if (panel.m_bAlwaysShown)
                break;
        }
    }

    void Pair(const qCColor& text, const qCColor& background, const std::string& path, const std::string& on)
    {
        ++m_uPairs;
        const f64 ratio = Contrast(text, background);
        if (ratio < 4.5)
            m_vFailures.push_back(m_sScreen + ": " + path + " (text " + Rgb(text) + ") on " + on + " (" + Rgb(background) +
                                  "): " + std::to_string(ratio).substr(0, 4) + ":1");
    }

    std::string m_sScreen;
    std::vector<SPanel> m_vPanels;
};
} // namespace

TEST(SampleUiContrast, EveryTextOnEachPanelItIsDrawnOnReadsAtFourAndAHalfToOne)
{
    EnsureMetaStarted();
    std::vector<std::string> failures;
    u32 screens = 0, pairs = 0;
    for (const char* folder : {"Ui\\Menus", "Ui\\InGame"})
    {
        const std::filesystem::path dir(SampleDataFile(folder));
        ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir << ": the build's sample-data step writes it";
        for (const auto& entry : std::filesystem::directory_iterator(dir))
        {
            if (entry.path().string().size() < 9 || !entry.path().string().ends_with(".level.ot"))
                continue;
            qCGameLevel level;
            qCGameLevelIdentifier identifier;
            qCGameLevelLinks links;
            ASSERT_TRUE(ReadLevelTextFile(&level, entry.path().string().c_str(), &identifier, &links)) << entry.path();
            for (qIGameObject* object : level.GetGameObjects())
                if (const auto* screen = dynamic_cast<const qC2dWindowDescGo*>(object))
                {
                    ++screens;
                    qCContrastWalk walk(entry.path().filename().string());
                    walk.Walk(screen->m_oRootElement, SBox{}, "", true);
                    pairs += walk.m_uPairs;
                    failures.insert(failures.end(), walk.m_vFailures.begin(), walk.m_vFailures.end());
                }
        }
    }
    EXPECT_GT(screens, 20u);
    EXPECT_GT(pairs, 50u);
    std::string all;
    for (const std::string& failure : failures)
        all += "\n  " + failure;
    EXPECT_TRUE(failures.empty()) << failures.size() << " text and background pairs below 4.5:1:" << all;
}
