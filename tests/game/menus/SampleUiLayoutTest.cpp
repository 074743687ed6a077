// How the sample game UI's screens are laid out where a player would see a fault at once.
#include "game/core/TkGameSceneTestSupport.h"
#include "render/Font.h"
#include "ui/elements/GameButtonDesc.h"
#include "ui/elements/LabelDesc.h"
#include "ui/elements/PictureDesc.h"
#include "ui/entity_ui/Gauge.h"
#include "ui/game_states/WindowDesc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <map>
#include <string>
#include <vector>

namespace
{
// Calls visit with each screen of the sample UI's levels in that folder and the screen's name.
void ForEachScreen(const char* folder, const std::function<void(const qC2dWindowDescGo&, const std::string&)>& visit)
{
    const std::filesystem::path dir(SampleDataFile(folder));
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir << ": the build's sample-data step writes it";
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
                visit(*screen, entry.path().filename().string() + " " + screen->GetName().CStr());
    }
}

// Every element of the menu screen whose file is named, depth first.
void ForEachElementOf(const char* file, const std::function<void(const qC2dElementDesc&)>& visit)
{
    ForEachScreen("Ui\\Menus", [&](const qC2dWindowDescGo& screen, const std::string& name) {
        if (!name.starts_with(file))
            return;
        std::function<void(const qC2dElementDesc&)> walk = [&](const qC2dElementDesc& desc) {
            visit(desc);
            for (const qC2dElementDesc* child : desc.GetChildren())
                walk(*child);
        };
        walk(screen.m_oRootElement);
    });
}

struct SLabelBox
{
    f32 m_fX, m_fY, m_fW, m_fH, m_fTextHeight;
};

// A system message can open over any menu screen: its back and select prompts are drawn over the
// screen's own, which show through its dimmed backdrop. Each screen's prompt labels must lie exactly
// on the message's, or a player reads every prompt twice, a little apart. These are the labels named
// "LABEL" inside a "BACK_INPUT" or "SELECT_INPUT", by prompt name, in parts of the screen.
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
    ForEachScreen("Ui\\Menus", [&](const qC2dWindowDescGo& screen, const std::string& name) {
        CollectPromptLabels(screen.m_oRootElement, 0.0f, 0.0f, 1.0f, 1.0f, "", screens[name]);
    });
    return screens;
}

// The boxes (in parts of the screen) of the elements of one screen whose names start with one of
// the prefixes, by name.
void CollectBoxes(const qC2dElementDesc& desc, f32 x, f32 y, f32 w, f32 h, const std::vector<std::string>& prefixes,
                  std::map<std::string, SLabelBox>& out)
{
    const f32 bw = desc.m_fSizeX * w, bh = desc.m_fSizeY * h;
    const f32 bx = x + desc.m_fPositionX * w - desc.m_fPivotX * bw, by = y + desc.m_fPositionY * h - desc.m_fPivotY * bh;
    const std::string name = desc.m_sName.CStr();
    const auto* label = dynamic_cast<const qC2dLabelDesc*>(&desc);
    for (const std::string& prefix : prefixes)
        if (name.starts_with(prefix))
            out[name] = {bx, by, bw, bh, label ? label->m_oStyle.m_fRelativeHeight : 0.0f};
    for (const qC2dElementDesc* child : desc.GetChildren())
        CollectBoxes(*child, bx, by, bw, bh, prefixes, out);
}

std::map<std::string, SLabelBox> ScreenBoxes(const char* folder, const std::string& screenName,
                                             const std::vector<std::string>& prefixes)
{
    std::map<std::string, SLabelBox> boxes;
    ForEachScreen(folder, [&](const qC2dWindowDescGo& screen, const std::string& name) {
        if (name == screenName)
            CollectBoxes(screen.m_oRootElement, 0.0f, 0.0f, 1.0f, 1.0f, prefixes, boxes);
    });
    return boxes;
}

bool Overlap(const SLabelBox& a, const SLabelBox& b)
{
    return a.m_fX < b.m_fX + b.m_fW && b.m_fX < a.m_fX + a.m_fW && a.m_fY < b.m_fY + b.m_fH && b.m_fY < a.m_fY + a.m_fH;
}

void CollectGauges(const qC2dElementDesc& desc, const std::string& path, std::vector<std::string>& unseen, u32& gauges)
{
    const std::string here = path + "/" + desc.m_sName.CStr();
    if (const auto* gauge = dynamic_cast<const qCUIGaugeDesc*>(&desc))
    {
        ++gauges;
        if (gauge->m_aoTextures[qCUIGauge::Primary].m_sName.IsEmpty())
            unseen.push_back(here);
    }
    for (const qC2dElementDesc* child : desc.GetChildren())
        CollectGauges(*child, here, unseen, gauges);
}
} // namespace

TEST(SampleUiLayout, EveryScreensPromptLabelsLieOnTheSystemMessages)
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

// A gauge draws its fill only over a picture: one the tool writes without one is never seen (the
// pause page's forest care, the loading screens' progress).
TEST(SampleUiLayout, EveryGaugeHasAPictureToFill)
{
    EnsureMetaStarted();
    std::vector<std::string> unseen;
    u32 gauges = 0;
    for (const char* folder : {"Ui\\Menus", "Ui\\InGame"})
        ForEachScreen(folder, [&](const qC2dWindowDescGo& screen, const std::string& name) {
            CollectGauges(screen.m_oRootElement, name, unseen, gauges);
        });
    EXPECT_GE(gauges, 4u);
    std::string all;
    for (const std::string& path : unseen)
        all += "\n  " + path;
    EXPECT_TRUE(unseen.empty()) << unseen.size() << " gauges without a fill picture:" << all;
}

// The now-saving indicator shows over whatever screen is up while a save runs (a checkpoint's save
// as the pause opens, the level's first save behind its loading screen): it must cover none of
// their tabs, prompts, bars and counters.
TEST(SampleUiLayout, TheNowSavingIndicatorCoversNoScreensControls)
{
    EnsureMetaStarted();
    const auto indicator = ScreenBoxes("Ui\\Menus", "NowSavingUiDesc.level.ot Menus_NowSaving",
                                       {"SAVE_ICON", "LOAD_LABEL", "SAVE_LABEL"});
    ASSERT_EQ(indicator.size(), 4u) << "the icon, its dots and the two labels";
    const struct
    {
        const char* m_pFolder;
        const char* m_pScreen;
        std::vector<std::string> m_vPrefixes;
        size_t m_uLeast;
    } kScreens[] = {
        {"Ui\\Menus", "GamePause.level.ot Menus_GamePause", {"CATEG_", "BACK_INPUT", "SELECT_INPUT", "SUBMENU_"}, 10},
        {"Ui\\Menus", "LoadingScreen.level.ot Menus_Loading", {"PROGRESS_BAR", "NAME_BG", "LOADING_ICON", "LOADING_TITLE"}, 4},
        {"Ui\\InGame", "HUD.level.ot HUD", {"SOFT_CURRENCY_", "HARD_CURRENCY_", "LIFE_FRAME", "VACUUM_", "2P_TIKLINIZER_FRAME"}, 8},
    };
    for (const auto& screen : kScreens)
    {
        const auto boxes = ScreenBoxes(screen.m_pFolder, screen.m_pScreen, screen.m_vPrefixes);
        EXPECT_GE(boxes.size(), screen.m_uLeast) << screen.m_pScreen;
        for (const auto& [name, box] : boxes)
            for (const auto& [part, own] : indicator)
                EXPECT_FALSE(Overlap(box, own)) << screen.m_pScreen << ": " << name << " at " << box.m_fX << "," << box.m_fY
                                                << " " << box.m_fW << "x" << box.m_fH << " lies under the indicator's " << part
                                                << " at " << own.m_fX << "," << own.m_fY << " " << own.m_fW << "x" << own.m_fH;
    }
}

// The save slots' question ("Start a new game in slot 1?") in the system message's text, in the
// sample menu font at 16:9 (1280 x 720, and the 640 x 360 area of a 640 x 480 window): one line in
// English; wrapped in French, its last line holds more than the slot's number and its mark.
TEST(SampleUiLayout, TheSlotsQuestionFitsTheSystemMessage)
{
    EnsureMetaStarted();
    const auto boxes = ScreenBoxes("Ui\\Menus", "SystemMessageUiDesc.level.ot Menus_SystemMessage", {"MESSAGE_LABEL"});
    ASSERT_EQ(boxes.size(), 1u);
    const SLabelBox& box = boxes.begin()->second;
    qCFont font;
    std::ifstream fontFile(SampleDataFile("Ui\\MenuFont.fnt"), std::ios::binary);
    const std::string fontText((std::istreambuf_iterator<char>(fontFile)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(ParseTextFont(font.m_oData, fontText.data(), fontText.size(), "MenuFont.fnt"));
    // The texts as the resource tool's table has them (the sample root keeps them cooked).
    std::ifstream texts(SampleDataFile("..\\..\\tools\\qrsc\\tables\\Menus.csv"));
    std::string line, english, french;
    while (std::getline(texts, line))
        if (line.starts_with("Popup_SelectSlotDesc,"))
        {
            std::stringstream fields(line);
            std::getline(fields, english, ',');
            std::getline(fields, english, ',');
            std::getline(fields, french, ',');
        }
    ASSERT_FALSE(english.empty() || french.empty()) << "Popup_SelectSlotDesc in tools/qrsc/tables/Menus.csv";
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{640, 360}})
        for (std::string text : {english, french})
        {
            text.replace(text.find("{}"), 2, "1");
            qCTString<> wrapped;
            qCTString<qCharW> work;
            const f32 scale = f32(height) * box.m_fTextHeight / f32(font.GetLineHeight());
            const std::string shown =
                qCFont::WrapText(wrapped, font, qCTString<>(text.c_str()), work, box.m_fW * f32(width), scale).CStr();
            SCOPED_TRACE(testing::Message() << width << "x" << height << ": \"" << shown << "\"");
            if (text == english)
            {
                EXPECT_EQ(shown.find('\n'), std::string::npos) << "the English question wraps";
            }
            const std::string last = shown.substr(shown.rfind('\n') == std::string::npos ? 0 : shown.rfind('\n') + 1);
            EXPECT_GT(last.size(), 3u) << "the number stands alone on the last line";
        }
}

namespace
{
void CollectIndicators(const qC2dElementDesc& desc, std::vector<const qC2dPictureDesc*>& out)
{
    const std::string name = desc.m_sName.CStr();
    if (const auto* picture = dynamic_cast<const qC2dPictureDesc*>(&desc); picture && name.find("_INDICATOR") != std::string::npos)
        out.push_back(picture);
    for (const qC2dElementDesc* child : desc.GetChildren())
        CollectIndicators(*child, out);
}
} // namespace

// The save slots' and the difficulties' list arrows are arrows: a picture of their own, not the
// flat white panel that other elements tint.
TEST(SampleUiLayout, TheListArrowsAreArrowPictures)
{
    EnsureMetaStarted();
    // Per screen, each indicator's name and picture file.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> screens;
    ForEachScreen("Ui\\Menus", [&](const qC2dWindowDescGo& screen, const std::string& name) {
        if (!name.starts_with("SaveMenu.level.ot") && !name.starts_with("DifficultySelectMenu.level.ot"))
            return;
        std::vector<const qC2dPictureDesc*> pictures;
        CollectIndicators(screen.m_oRootElement, pictures);
        for (const qC2dPictureDesc* picture : pictures)
            screens[name].emplace_back(picture->m_sName.CStr(), picture->m_oTexture.m_sName.CStr());
    });
    ASSERT_EQ(screens.size(), 2u);
    for (const auto& [name, pictures] : screens)
    {
        EXPECT_EQ(pictures.size(), 4u) << name << ": two arrows and their shadows";
        for (const auto& [element, file] : pictures)
        {
            EXPECT_NE(file, "Panel.png") << name << " " << element;
            EXPECT_TRUE(std::filesystem::is_regular_file(SampleDataFile(("Ui\\" + file).c_str()))) << name << ": " << file;
        }
    }
}

// A focused save slot shows: its button covers the slot in another colour than the slot's own.
TEST(SampleUiLayout, TheFocusedSaveSlotIsCoveredInTheFocusColour)
{
    EnsureMetaStarted();
    int slots = 0;
    ForEachElementOf("SaveMenu.level.ot", [&](const qC2dElementDesc& desc) {
        const std::string own = desc.m_sName.CStr();
        if (own.starts_with("SAVE_") && own.ends_with("_FRAME"))
            for (const qC2dElementDesc* child : desc.GetChildren())
                if (const auto* button = dynamic_cast<const qCUIGameButtonDesc*>(child))
                {
                    ++slots;
                    const qCColor& hovered = button->m_oStyle.m_acBackground[qSUIGameButtonState::Hovered];
                    EXPECT_FALSE(button->m_oStyle.m_aoBackground[qSUIGameButtonState::Hovered].m_sName.IsEmpty()) << own;
                    EXPECT_GE(hovered.m_fA, 1.0f) << own;
                }
    });
    EXPECT_EQ(slots, 3);
}

// The confirmation's focused button shows the title menu's selected marker (0, 204, 255) at its left,
// not only another colour.
TEST(SampleUiLayout, TheConfirmationsFocusedButtonShowsTheSelectedMarker)
{
    EnsureMetaStarted();
    int buttons = 0;
    ForEachElementOf("SystemMessageUiDesc.level.ot", [&](const qC2dElementDesc& desc) {
        const auto* button = dynamic_cast<const qCUIGameButtonDesc*>(&desc);
        if (!button || desc.m_sName.CStr() == std::string("BUTTON"))
            return;
        ++buttons;
        EXPECT_FALSE(button->m_aoOverlay[qSUIGameButtonState::Hovered].m_sName.IsEmpty()) << desc.m_sName.CStr();
        for (i32 state : {qSUIGameButtonState::Hovered, qSUIGameButtonState::Pressed, qSUIGameButtonState::Active})
        {
            const qCColor& marker = button->m_acOverlay[state];
            EXPECT_EQ(std::lround(marker.m_fR * 255.0f), 0) << desc.m_sName.CStr();
            EXPECT_EQ(std::lround(marker.m_fG * 255.0f), 204) << desc.m_sName.CStr();
            EXPECT_EQ(std::lround(marker.m_fB * 255.0f), 255) << desc.m_sName.CStr();
        }
        EXPECT_FLOAT_EQ(button->m_oStyle.m_oOverlaySize.m_fX, 0.06f) << desc.m_sName.CStr();
        EXPECT_FLOAT_EQ(button->m_oStyle.m_oOverlaySize.m_fY, 0.8f) << desc.m_sName.CStr();
    });
    EXPECT_EQ(buttons, 2);
}

namespace
{
// The boxes of one screen's elements with those names, in parts of the screen, and each one's place
// among its parent's children; the screen by the start of its name.
std::map<std::string, std::pair<SLabelBox, size_t>> NamedBoxes(const char* folder, const char* file,
                                                               const std::vector<std::string>& names)
{
    std::map<std::string, std::pair<SLabelBox, size_t>> out;
    ForEachScreen(folder, [&](const qC2dWindowDescGo& screen, const std::string& name) {
        if (!name.starts_with(file))
            return;
        std::function<void(const qC2dElementDesc&, f32, f32, f32, f32, size_t)> walk =
            [&](const qC2dElementDesc& desc, f32 x, f32 y, f32 w, f32 h, size_t place) {
                const f32 bw = desc.m_fSizeX * w, bh = desc.m_fSizeY * h;
                const f32 bx = x + desc.m_fPositionX * w - desc.m_fPivotX * bw;
                const f32 by = y + desc.m_fPositionY * h - desc.m_fPivotY * bh;
                for (const std::string& wanted : names)
                    if (wanted == desc.m_sName.CStr())
                        out[wanted] = {{bx, by, bw, bh, 0.0f}, place};
                for (size_t i = 0; i < desc.GetChildren().GetCount(); ++i)
                    walk(*desc.GetChildren()[u32(i)], bx, by, bw, bh, i);
            };
        walk(screen.m_oRootElement, 0.0f, 0.0f, 1.0f, 1.0f, 0);
    });
    return out;
}

bool CoversTheScreen(const SLabelBox& box)
{
    return box.m_fX <= 0.0f && box.m_fY <= 0.0f && box.m_fX + box.m_fW >= 1.0f && box.m_fY + box.m_fH >= 1.0f;
}
} // namespace

// The level's picture that the settings screen shows over a game, and the one a message asks for
// (the title menu's quit, whose menu window goes as it is covered), cover the whole screen under
// the screen's own elements: not a zero-sized picture that leaves the pause page or black showing.
TEST(SampleUiLayout, TheLevelBackdropsCoverTheScreenUnderTheirScreens)
{
    EnsureMetaStarted();
    const auto settings = NamedBoxes("Ui\\Menus", "OptionMenuUiDesc.level.ot", {"MAIN_BG", "CONTENT_FRAME"});
    ASSERT_EQ(settings.count("MAIN_BG"), 1u);
    ASSERT_EQ(settings.count("CONTENT_FRAME"), 1u);
    EXPECT_TRUE(CoversTheScreen(settings.at("MAIN_BG").first));
    EXPECT_LT(settings.at("MAIN_BG").second, settings.at("CONTENT_FRAME").second) << "the picture is drawn under the pages";
    const auto message = NamedBoxes("Ui\\Menus", "SystemMessageUiDesc.level.ot", {"MAIN_BG", "BLACK_LAYER"});
    ASSERT_EQ(message.count("MAIN_BG"), 1u);
    ASSERT_EQ(message.count("BLACK_LAYER"), 1u);
    EXPECT_TRUE(CoversTheScreen(message.at("MAIN_BG").first));
    EXPECT_LT(message.at("MAIN_BG").second, message.at("BLACK_LAYER").second) << "the picture is dimmed with the screen";
}

// A quest-hint marker off screen sits with its centre on the hint frame's edge, turned towards the
// hint: the frame stands in from the screen's edges by more than half the marker's diagonal
// (1280 x 720), so no edge cuts it.
TEST(SampleUiLayout, AQuestHintMarkerAtTheFramesEdgeIsSeenWhole)
{
    EnsureMetaStarted();
    const auto hud = NamedBoxes("Ui\\InGame", "HUD.level.ot", {"QUEST_HINT_FRAME", "QUEST_HINT_TEMPLATE"});
    ASSERT_EQ(hud.size(), 2u);
    const SLabelBox& frame = hud.at("QUEST_HINT_FRAME").first;
    // The template is as wide as it is tall.
    const f32 reach = 0.5f * std::sqrt(2.0f) * hud.at("QUEST_HINT_TEMPLATE").first.m_fH * 720.0f;
    EXPECT_GE(frame.m_fX * 1280.0f, reach) << "left";
    EXPECT_GE((1.0f - frame.m_fX - frame.m_fW) * 1280.0f, reach) << "right";
    EXPECT_GE(frame.m_fY * 720.0f, reach) << "top";
    EXPECT_GE((1.0f - frame.m_fY - frame.m_fH) * 720.0f, reach) << "bottom";
}
