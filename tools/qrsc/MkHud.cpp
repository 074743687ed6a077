// qrsc mkhud <root>: writes the HUD's screens into the root's "Ui" archive: "InGame\HUD.level.ot"
// (the HUD's frames and the elements it looks up by name: the black screen, the life frame with the
// heart template of three point pictures, the collectible, quest, tutorial and notification frames,
// the vacuum counter, the perfect-jump counter, the objective and arena counters, the developer's
// debug lines, the cutscene frame with its line box and next-line marker, the grimoire, monologue
// and talkie-walkie boxes, the templates
// of input icons and of the death screen's character pictures, and two of the menus' feedback
// windows) and
// "InGame\HudMessageBoxUiDesc.level.ot" (a message frame, the help panel, the motion-sensor debug
// label and the cheat feedback), with their pictures (a full, half and empty heart, a black
// square, the line box and the six quest-hint pictures "InGame\Hud_Hint_<type>.png", and the menus'
// controls pictures "Controls\ButtonControls<family>.png") written through the engine's PNG writer.
#include "SampleRoot.h"

#include "game_framework/GameLevel.h"
#include "platform/PngImage.h"
#include "ui/elements/LabelDesc.h"
#include "ui/elements/PictureDesc.h"
#include "ui/entity_ui/Gauge.h"
#include "ui/entity_ui/VfxWindow.h"
#include "ui/game_states/WindowDesc.h"
#include "ui/localisation/InputDisplay.h"
#include "SampleUi.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int MakeHudScreens(const char* root);

namespace
{
// The heart's red; the HUD's program test looks for it in the picture's top-left area.
constexpr u8 kHeart[3] = {230, 30, 50};
constexpr u8 kEmpty[3] = {60, 30, 35};
// The line box's frame colour; the cutscene's program test looks for it in the lower third.
constexpr u8 kBlack[3] = {0, 0, 0};
constexpr u8 kLineBox[3] = {40, 110, 210};
// The quest hints' pictures by type (location, expulse, heal, vudu, enemy, collectible), which
// the HUD's settings name; a hint's in-world icon shows the one of its type. Apart from the colours
// the program tests look for (the heart, the floor, the bodies, the debug greens).
// The objective counter's timer gauge over its dark back; the combat sample's program test looks for
// the gauge's green in the screen's top middle while a timed zone counts down.
const qCColor kObjectiveGauge(60.0f / 255.0f, 230.0f / 255.0f, 110.0f / 255.0f, 1.0f);
const qCColor kObjectiveBack(20.0f / 255.0f, 40.0f / 255.0f, 30.0f / 255.0f, 1.0f);
const qCColor kObjectiveBackdrop(0.05f, 0.08f, 0.12f, 0.85f);
// The cutscene speaker's name plate (150, 90, 40); the adventure's program test looks for it.
const qCColor kNamePlate(150.0f / 255.0f, 90.0f / 255.0f, 40.0f / 255.0f, 1.0f);
constexpr u8 kHintTypes[6][3] = {{60, 200, 200}, {250, 140, 20}, {240, 120, 170}, {140, 60, 220}, {160, 20, 20}, {250, 210, 30}};

// The HUD's icons are 32 x 32 pictures drawn by a coverage test per pixel: transparent outside the
// shape, a darker rim of two pixels inside its edge.
constexpr u32 kIcon = 32;
constexpr u8 kHeartRim[3] = {120, 10, 25};
constexpr u8 kEmptyRim[3] = {150, 120, 125};
constexpr u8 kCoin[3] = {245, 190, 40};
constexpr u8 kCoinRim[3] = {170, 110, 10};
constexpr u8 kGem[3] = {90, 140, 255};
constexpr u8 kGemRim[3] = {30, 50, 150};
constexpr u8 kGemShine[3] = {170, 200, 255};
constexpr u8 kVacuum[3] = {200, 210, 225};
constexpr u8 kVacuumRim[3] = {70, 80, 100};

// inside(x, y) with x, y in [-1, 1] (y up); fill(x, y) picks the colour of a pixel inside the rim.
template <class Inside, class Fill>
bool WriteIcon(const std::filesystem::path& file, Inside inside, Fill fill, const u8 (&rim)[3])
{
    std::vector<u8> rgba(kIcon * kIcon * 4, 0);
    const f32 step = 2.0f / f32(kIcon);
    const auto at = [&](i32 x, i32 y) {
        return x >= 0 && y >= 0 && x < i32(kIcon) && y < i32(kIcon) &&
               inside(-1.0f + (f32(x) + 0.5f) * step, 1.0f - (f32(y) + 0.5f) * step);
    };
    for (i32 y = 0; y < i32(kIcon); ++y)
        for (i32 x = 0; x < i32(kIcon); ++x)
        {
            if (!at(x, y))
                continue;
            bool edge = false;
            for (i32 d = 1; d <= 2; ++d)
                edge = edge || !at(x - d, y) || !at(x + d, y) || !at(x, y - d) || !at(x, y + d);
            const u8* c = edge ? rim : fill(-1.0f + (f32(x) + 0.5f) * step, 1.0f - (f32(y) + 0.5f) * step);
            u8* p = &rgba[(u32(y) * kIcon + u32(x)) * 4];
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
    return WriteSamplePng(file, rgba, kIcon, kIcon);
}

// A heart, filled in the heart's red left of fullUpTo (-1: empty, 0: half, 1: full).
bool WriteHeart(const std::filesystem::path& file, f32 fullUpTo)
{
    const auto inside = [](f32 x, f32 y) {
        // The heart curve (x² + y² - 1)³ - x²y³ <= 0, scaled to fill the square.
        x *= 1.25f, y = y * 1.3f + 0.15f;
        const f32 a = x * x + y * y - 1.0f;
        return a * a * a - x * x * y * y * y <= 0.0f;
    };
    const bool empty = fullUpTo < -0.5f;
    return WriteIcon(file, inside, [&](f32 x, f32) { return x < fullUpTo ? kHeart : kEmpty; }, empty ? kEmptyRim : kHeartRim);
}

// A gold coin with a struck ring inside its rim.
bool WriteCoin(const std::filesystem::path& file)
{
    return WriteIcon(
        file, [](f32 x, f32 y) { return x * x + y * y <= 0.85f; },
        [](f32 x, f32 y) {
            const f32 r = x * x + y * y;
            return r > 0.3f && r < 0.42f ? kCoinRim : kCoin;
        },
        kCoinRim);
}

// A blue gem: a diamond a little taller than wide.
bool WriteGem(const std::filesystem::path& file)
{
    return WriteIcon(
        file, [](f32 x, f32 y) { return std::abs(x) / 0.75f + std::abs(y) / 0.95f <= 1.0f; },
        [](f32 x, f32 y) { return x < 0.0f && y > 0.0f ? kGemShine : kGem; }, kGemRim);
}

// The vacuum's nozzle seen from the side: a hose along the bottom rising into a wide mouth.
bool WriteVacuum(const std::filesystem::path& file)
{
    return WriteIcon(
        file,
        [](f32 x, f32 y) {
            const bool hose = y > -0.75f && y < -0.4f && x > -0.9f && x < 0.3f;
            const bool pipe = x > 0.0f && x < 0.35f && y >= -0.75f && y < 0.3f;
            // The mouth widens upwards from the pipe's top.
            const f32 half = 0.18f + (y - 0.3f) * 0.9f;
            const bool mouth = y >= 0.3f && y < 0.9f && std::abs(x - 0.175f) < half;
            return hose || pipe || mouth;
        },
        [](f32, f32) { return kVacuum; }, kVacuumRim);
}

// A 4 x 4 picture of one opaque colour.
bool WriteFlat(const std::filesystem::path& file, const u8 (&colour)[3])
{
    std::vector<u8> rgba(4 * 4 * 4);
    for (u32 i = 0; i < 16; ++i)
        rgba[i * 4 + 0] = colour[0], rgba[i * 4 + 1] = colour[1], rgba[i * 4 + 2] = colour[2], rgba[i * 4 + 3] = 255;
    return WriteSamplePng(file, rgba, 4, 4);
}

// The controls pictures "Controls\ButtonControls<family>.png", 256 x 128 on a dark ground: a pad
// (its body, two sticks, a cross and four face buttons in the family's colours; the solo one a
// single half) or, for the computer, a keyboard's rows of keys beside a mouse.
bool WriteControlsPicture(const std::filesystem::path& file, const u8 (&face)[4][3], bool keyboard, bool solo)
{
    constexpr i32 kW = 256, kH = 128;
    std::vector<u8> rgba(kW * kH * 4);
    const auto put = [&](i32 x, i32 y, const u8 (&c)[3]) {
        u8* p = &rgba[(u32(y) * kW + u32(x)) * 4];
        p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
    };
    constexpr u8 kGround[3] = {24, 28, 36}, kBody[3] = {90, 96, 110}, kDark[3] = {40, 44, 52}, kKey[3] = {200, 204, 212};
    for (i32 y = 0; y < kH; ++y)
        for (i32 x = 0; x < kW; ++x)
        {
            put(x, y, kGround);
            const auto disc = [&](f32 cx, f32 cy, f32 r) { return (f32(x) - cx) * (f32(x) - cx) + (f32(y) - cy) * (f32(y) - cy) <= r * r; };
            if (keyboard)
            {
                // Four rows of keys on the left, the mouse on the right.
                const bool key = x >= 12 && x < 180 && y >= 24 && y < 104 && (x - 12) % 14 < 12 && (y - 24) % 20 < 16;
                if (key)
                    put(x, y, kKey);
                const f32 mx = (f32(x) - 216.0f) / 24.0f, my = (f32(y) - 64.0f) / 38.0f;
                if (mx * mx + my * my <= 1.0f)
                    put(x, y, (y < 56 && std::abs(x - 216) < 2) ? kDark : kBody);
                continue;
            }
            const i32 right = solo ? 160 : 232;
            const bool body = x >= 24 && x < right && y >= 20 && y < 108 && (disc(56.0f, 64.0f, 44.0f) || disc(f32(right) - 32.0f, 64.0f, 44.0f) || (x >= 56 && x < right - 32));
            if (!body)
                continue;
            put(x, y, kBody);
            if (disc(64.0f, 56.0f, 12.0f) || (!solo && disc(150.0f, 84.0f, 12.0f)))
                put(x, y, kDark);
            if ((std::abs(x - 96) < 4 && std::abs(y - 84) < 12) || (std::abs(y - 84) < 4 && std::abs(x - 96) < 12))
                put(x, y, kDark);
            const f32 fx = solo ? 128.0f : 196.0f;
            const f32 at[4][2] = {{fx, 42.0f}, {fx + 14.0f, 56.0f}, {fx, 70.0f}, {fx - 14.0f, 56.0f}};
            for (u32 b = 0; b < 4; ++b)
                if (disc(at[b][0], at[b][1], 6.0f))
                    put(x, y, face[b]);
        }
    return WriteSamplePng(file, rgba, kW, kH);
}

bool WriteControlsPictures(const std::filesystem::path& folder)
{
    // The face buttons' colours of each family (top, right, bottom, left).
    constexpr u8 kBox[4][3] = {{230, 190, 40}, {220, 60, 50}, {80, 190, 80}, {60, 120, 230}};
    constexpr u8 kPlay[4][3] = {{60, 200, 170}, {230, 80, 90}, {110, 140, 230}, {220, 120, 200}};
    constexpr u8 kSwitch[4][3] = {{220, 220, 225}, {220, 220, 225}, {220, 220, 225}, {220, 220, 225}};
    return WriteControlsPicture(folder / "ButtonControlsPcMouseKeyboard.png", kSwitch, true, false) &&
           WriteControlsPicture(folder / "ButtonControlsXOne.png", kBox, false, false) &&
           WriteControlsPicture(folder / "ButtonControlsXSeries.png", kBox, false, false) &&
           WriteControlsPicture(folder / "ButtonControlsPs4.png", kPlay, false, false) &&
           WriteControlsPicture(folder / "ButtonControlsPs5.png", kPlay, false, false) &&
           WriteControlsPicture(folder / "ButtonControlsSwitch.png", kSwitch, false, false) &&
           WriteControlsPicture(folder / "ButtonControlsSwitch-Solo.png", kSwitch, false, true);
}

template <class T = qC2dElementDesc>
T* Add(qC2dElementDesc& parent, const char* name, f32 x, f32 y, f32 w, f32 h)
{
    auto* desc = new T();
    desc->m_sName = qCTString<>(name);
    desc->m_fPositionX = x;
    desc->m_fPositionY = y;
    desc->m_fSizeX = w;
    desc->m_fSizeY = h;
    parent.AddChild(desc);
    return desc;
}

qC2dLabelDesc* AddLabel(qC2dElementDesc& parent, const char* name, f32 x, f32 y, f32 w, f32 h, const char* text)
{
    auto* label = Add<qC2dLabelDesc>(parent, name, x, y, w, h);
    label->m_sText = qCTString<>(text);
    label->m_oStyle.m_oFont = UiRef("MenuFont.fnt");
    label->m_oStyle.m_fRelativeHeight = 0.035f;
    return label;
}

qC2dPictureDesc* AddPicture(qC2dElementDesc& parent, const char* name, f32 x, f32 y, f32 w, f32 h, const char* file)
{
    auto* picture = Add<qC2dPictureDesc>(parent, name, x, y, w, h);
    picture->m_oTexture = UiRef(file);
    return picture;
}

void AddFullScreen(qC2dElementDesc& hudRoot)
{
    qC2dElementDesc* full = Add(hudRoot, "FULL_SCREEN", 0.5f, 0.5f, 1.0f, 1.0f);
    AddPicture(*full, "BLACK_SCREEN", 0.5f, 0.5f, 1.0f, 1.0f, "InGame\\Hud_Black.png");
    // The titles and the banner wait hidden until the HUD shows them.
    qC2dElementDesc* zone = Add(*full, "ZONE_FRAME", 0.5f, 0.35f, 0.6f, 0.2f);
    zone->m_bVisible = false;
    const char* titles[3] = {"CHAPTER_TITLE", "LEVEL_TITLE", "VILLAGE_TITLE"};
    for (u32 i = 0; i < 3; ++i)
        AddLabel(*zone, titles[i], 0.5f, i == 1 ? 0.7f : 0.3f, 1.0f, 0.4f, "")->m_bVisible = false;
    qC2dElementDesc* notification = Add(*full, "NOTIFICATION_FRAME", 0.5f, 0.15f, 0.4f, 0.08f);
    notification->m_bVisible = false;
    AddLabel(*notification, "NOTIFICATION_TEXT", 0.55f, 0.5f, 0.8f, 1.0f, "");
    Add<qC2dPictureDesc>(*notification, "NOTIFICATION_ICON", 0.08f, 0.5f, 0.0f, 0.9f);
    // The markers' centres are clamped to this frame's edges: it stands in from the screen's edges by
    // more than half a marker turned any way, so a marker at an edge is seen whole.
    Add(*full, "QUEST_HINT_FRAME", 0.5f, 0.5f, 0.92f, 0.86f);
    // The perfect-jump combo, placed over the player while it shows.
    qC2dElementDesc* jump = Add(*full, "PERFECT_JUMP_FRAME", 0.5f, 0.5f, 0.3f, 0.1f);
    jump->m_bVisible = false;
    AddLabel(*jump, "COUNTER", 0.5f, 0.5f, 0.5f, 1.0f, "");
    Add(*full, "P2_INDICATOR_FRAME", 0.5f, 0.5f, 0.05f, 0.05f);
}

void AddTop(qC2dElementDesc& hudRoot)
{
    qC2dElementDesc* top = Add(hudRoot, "TOP", 0.5f, 0.1f, 1.0f, 0.2f);
    qC2dElementDesc* player = Add(*top, "PLAYER_FRAME", 0.05f, 0.5f, 0.0f, 0.6f);
    // The player's portrait takes no room, so the samples' pictures keep their look.
    Add<qC2dPictureDesc>(*player, "PLAYER_ICON", 0.5f, 0.5f, 0.0f, 0.0f);
    // The hearts stand in the top-left corner, from left to right.
    Add(*top, "LIFE_FRAME", 0.2f, 0.45f, 0.3f, 0.5f);
    qC2dElementDesc* collectibles = Add(*top, "COLLECTIBLE_FRAME", 0.85f, 0.45f, 0.25f, 0.5f);
    qC2dElementDesc* soft = Add(*collectibles, "SOFT_CURRENCY_FRAME", 0.5f, 0.3f, 1.0f, 0.5f);
    AddPicture(*soft, "SOFT_CURRENCY_ICON", 0.15f, 0.5f, 0.0f, 0.9f, "InGame\\Hud_Coin.png");
    AddLabel(*soft, "SOFT_CURRENCY_LABEL", 0.6f, 0.5f, 0.6f, 1.0f, "0");
    qC2dElementDesc* hard = Add(*collectibles, "HARD_CURRENCY_FRAME", 0.5f, 0.8f, 1.0f, 0.5f);
    AddPicture(*hard, "HARD_CURRENCY_ICON", 0.15f, 0.5f, 0.0f, 0.9f, "InGame\\Hud_Gem.png");
    AddLabel(*hard, "HARD_CURRENCY_LABEL", 0.6f, 0.5f, 0.6f, 1.0f, "0");
    // A timed corruption zone's counter, "<cleansed> / <total>" over its countdown's gauge, in the
    // top middle; hidden until a zone counts down.
    qC2dElementDesc* objective = Add(*top, "GPE_OBJECTIF_FRAME", 0.5f, 0.45f, 0.2f, 0.6f);
    objective->m_bVisible = false;
    AddPicture(*objective, "OBJECTIF_BACKDROP", 0.5f, 0.5f, 1.0f, 1.0f, "Panel.png")->m_cColor = kObjectiveBackdrop;
    AddLabel(*objective, "CURRENT_COUNT", 0.3f, 0.35f, 0.35f, 0.55f, "0")->m_oStyle.m_fRelativeHeight = 0.06f;
    AddLabel(*objective, "COUNT_SEPARATOR", 0.5f, 0.35f, 0.1f, 0.55f, "/")->m_oStyle.m_fRelativeHeight = 0.06f;
    AddLabel(*objective, "MAX_COUNT", 0.7f, 0.35f, 0.35f, 0.55f, "0")->m_oStyle.m_fRelativeHeight = 0.06f;
    auto* timer = Add<qCUIGaugeDesc>(*objective, "TIMER_GAUGE", 0.5f, 0.8f, 0.9f, 0.2f);
    for (qCTextureRef& texture : timer->m_aoTextures)
        texture = UiRef("Panel.png");
    timer->m_acColors[qCUIGauge::Primary] = kObjectiveGauge;
    timer->m_acColors[qCUIGauge::Back] = kObjectiveBack;
    // The arena's remaining enemies and wave, below the objective counter; shown in the arena state.
    qC2dElementDesc* arena = Add(*top, "ARENA_FRAME", 0.5f, 0.9f, 0.2f, 0.2f);
    arena->m_bVisible = false;
    AddLabel(*arena, "ENEMY_COUNT", 0.3f, 0.5f, 0.5f, 1.0f, "");
    AddLabel(*arena, "WAVE_COUNT", 0.8f, 0.5f, 0.3f, 1.0f, "");
}

void AddSides(qC2dElementDesc& hudRoot)
{
    qC2dElementDesc* bottom = Add(hudRoot, "BOTTOM", 0.5f, 0.9f, 1.0f, 0.2f);
    AddPicture(*bottom, "VACUUM_ICON", 0.84f, 0.5f, 0.0f, 0.4f, "InGame\\Hud_Vacuum.png");
    AddLabel(*bottom, "VACUUM_COUNTER", 0.9f, 0.5f, 0.15f, 0.4f, "");
    Add(*bottom, "2P_TIKLINIZER_FRAME", 0.1f, 0.5f, 0.1f, 0.5f);
    Add(*bottom, "XONE_2P_JOIN", 0.5f, 0.5f, 0.2f, 0.5f);
    Add(hudRoot, "LEFT", 0.05f, 0.5f, 0.1f, 0.6f);
    qC2dElementDesc* right = Add(hudRoot, "RIGHT", 0.85f, 0.5f, 0.3f, 0.6f);
    qC2dElementDesc* quest = Add(*right, "QUEST_FRAME", 0.5f, 0.3f, 1.0f, 0.5f);
    qC2dElementDesc* meta = Add(*quest, "QUEST_META_FRAME", 0.5f, 0.3f, 1.0f, 0.5f);
    AddLabel(*meta, "QUEST_META_TITLE", 0.5f, 0.25f, 1.0f, 0.4f, "");
    AddLabel(*meta, "QUEST_META_DESCRIPTION", 0.5f, 0.75f, 1.0f, 0.4f, "");
    qC2dElementDesc* objective = Add(*quest, "OBJECTIF_FRAME", 0.5f, 0.8f, 1.0f, 0.4f);
    AddLabel(*objective, "OBJECTIVE_DESCRIPTION", 0.5f, 0.5f, 1.0f, 0.8f, "");
    qC2dElementDesc* tutorial = Add(*right, "TUTORIAL_FRAME", 0.5f, 0.75f, 1.0f, 0.3f);
    // The line's own box under it: the white text stays readable over a light floor.
    AddPicture(*tutorial, "TUTO_BOX", 0.5f, 0.5f, 1.0f, 0.5f, "InGame\\Hud_LineBox.png");
    AddLabel(*tutorial, "TUTO_TEXTS", 0.5f, 0.5f, 1.0f, 1.0f, "");
    qC2dElementDesc* tutorial2 = Add(*right, "TUTORIAL_P2_FRAME", 0.5f, 0.95f, 1.0f, 0.1f);
    AddLabel(*tutorial2, "TUTO_TEXTS", 0.5f, 0.5f, 1.0f, 1.0f, "");
}

// The quest cutscenes' frame in the dialogues' lower four fifths, below the screen's upper two
// thirds: the line box behind the subtitle, both hidden until a cutscene shows them.
void AddDialogues(qC2dElementDesc& hudRoot)
{
    qC2dElementDesc* dialogues = Add(hudRoot, "DIALOGUES_ROOT", 0.5f, 0.8f, 0.8f, 0.3f);
    qC2dElementDesc* cutscene = Add(*dialogues, "CUTSCENE_FRAME", 0.5f, 0.6f, 1.0f, 0.8f);
    cutscene->m_bVisible = false;
    qC2dElementDesc* subtitles = Add(*cutscene, "SUBTITLES_FRAME", 0.5f, 0.5f, 1.0f, 1.0f);
    subtitles->m_bVisible = false;
    AddPicture(*subtitles, "LINE_BOX", 0.5f, 0.5f, 1.0f, 1.0f, "InGame\\Hud_LineBox.png");
    // The line inside its box: hidden, the box takes its line with it.
    AddLabel(*subtitles, "SUBTITLES_TEXT", 0.5f, 0.5f, 0.9f, 0.5f, "");
    // The speaker's head and name on a plate at the box's top left, shown for each new speaker.
    qC2dPictureDesc* head = AddPicture(*cutscene, "HEAD_AND_NAME", 0.17f, 0.14f, 0.3f, 0.24f, "Panel.png");
    head->m_cColor = kNamePlate;
    head->m_bVisible = false;
    Add<qC2dPictureDesc>(*head, "TIKLIN_ICON", 0.1f, 0.5f, 0.0f, 0.8f);
    AddLabel(*head, "CHARACTER_NAME", 0.58f, 0.5f, 0.8f, 0.9f, "");
    // The marker that another line follows, in the box's lower right corner.
    AddPicture(*cutscene, "NEXT_DIAL", 0.95f, 0.85f, 0.0f, 0.2f, "SampleIcon.png")->m_bVisible = false;
    // The grimoire's, the monologue's and the talkie-walkie's boxes in the same place and look,
    // each hidden until a line of its kind shows.
    qC2dElementDesc* grimoire = Add(*dialogues, "GRIMOIRE_FRAME", 0.5f, 0.6f, 1.0f, 0.8f);
    grimoire->m_bVisible = false;
    AddPicture(*grimoire, "LINE_BOX", 0.5f, 0.5f, 1.0f, 1.0f, "InGame\\Hud_LineBox.png");
    AddLabel(*grimoire, "DIALOGUE_TEXTS", 0.5f, 0.5f, 0.9f, 0.5f, "");
    qC2dElementDesc* monologue = Add(*dialogues, "MONOLOGUE_FRAME", 0.5f, 0.6f, 1.0f, 0.8f);
    monologue->m_bVisible = false;
    AddPicture(*monologue, "LINE_BOX", 0.5f, 0.5f, 1.0f, 1.0f, "InGame\\Hud_LineBox.png");
    AddLabel(*monologue, "DIALOGUE_TEXTS", 0.55f, 0.6f, 0.8f, 0.5f, "");
    qC2dElementDesc* title = Add(*monologue, "TITLE_PANEL", 0.2f, 0.15f, 0.3f, 0.25f);
    AddLabel(*title, "CHARACTER_NAME", 0.5f, 0.5f, 1.0f, 1.0f, "");
    Add<qC2dPictureDesc>(*monologue, "TIKLIN_ICON", 0.06f, 0.6f, 0.0f, 0.6f);
    AddPicture(*monologue, "NEXT_DIAL", 0.95f, 0.85f, 0.0f, 0.2f, "SampleIcon.png")->m_bVisible = false;
    qC2dElementDesc* talkie = Add(*dialogues, "TALKIE_WALKIE_FRAME", 0.5f, 0.6f, 1.0f, 0.8f);
    talkie->m_bVisible = false;
    AddPicture(*talkie, "LINE_BOX", 0.5f, 0.5f, 1.0f, 1.0f, "InGame\\Hud_LineBox.png");
    AddLabel(*talkie, "DIALOGUE_TEXTS", 0.55f, 0.5f, 0.8f, 0.5f, "");
}

void AddTemplates(qC2dElementDesc& hudRoot)
{
    qC2dElementDesc* templates = Add(hudRoot, "TEMPLATE_DATA", 0.5f, 0.5f, 0.1f, 0.1f);
    templates->m_bVisible = false;
    auto* display = Add<qCUIGameInputDisplayDesc>(*templates, "DISPLAY_CONTROL", 0.5f, 0.5f, 0.0f, 1.0f);
    (void)display;
    AddPicture(*templates, "PC_MOUSE_PICTURE", 0.5f, 0.5f, 0.0f, 1.0f, "SampleIcon.png");
    // The characters' pictures of the death screen, by key; any other key shows the unknown one.
    AddPicture(*templates, "TIKLIN_ICON_UNKNOWN", 0.5f, 0.5f, 0.0f, 1.0f, "SampleIcon.png");
    qC2dElementDesc* gameOverIcons = Add(*templates, "GAMEOVER_ICON_FRAME", 0.5f, 0.5f, 1.0f, 1.0f);
    AddPicture(*gameOverIcons, "TIKLIN_ICON_SPC", 0.5f, 0.5f, 0.0f, 1.0f, "InGame\\Hud_Heart_Full.png");
    // The player's portrait of the first playable character.
    qC2dElementDesc* playerIcons = Add(*templates, "PLAYER_ICON_FRAME", 0.5f, 0.5f, 1.0f, 1.0f);
    AddPicture(*playerIcons, "TIKLIN_ICON_BRWN", 0.5f, 0.5f, 0.0f, 1.0f, "InGame\\Hud_Heart_Full.png");
    // One heart: a square in the life frame's height with its separator and its three pictures.
    qC2dElementDesc* heart = Add(hudRoot, "LIFE_TEMPLATE", 0.05f, 0.5f, 0.0f, 0.8f);
    heart->m_bVisible = false;
    Add(*heart, "LIFE_SEPARATOR", 1.1f, 0.5f, 0.0f, 0.2f);
    const char* files[3] = {"InGame\\Hud_Heart_Empty.png", "InGame\\Hud_Heart_Half.png", "InGame\\Hud_Heart_Full.png"};
    const char* names[3] = {"0_LIFE", "1_LIFE", "2_LIFE"};
    for (u32 i = 0; i < 3; ++i)
        AddPicture(*heart, names[i], 0.5f, 0.5f, 1.0f, 1.0f, files[i]);
    // One quest-hint marker: the arrow turned towards the hint and the icon beside it, which shows
    // the type's picture, built into "QUEST_HINT_FRAME" per hint. The type's picture moves with the
    // icon: left where the template stands it sat in the middle of the screen.
    qC2dElementDesc* hint = Add(hudRoot, "QUEST_HINT_TEMPLATE", 0.5f, 0.5f, 0.0f, 0.08f);
    hint->m_bVisible = false;
    AddPicture(*hint, "HINT_ARROW", 0.5f, 0.5f, 1.0f, 1.0f, "SampleIcon.png");
    qC2dPictureDesc* icon = AddPicture(*hint, "HINT_ICON", 0.5f, 0.5f, 0.6f, 0.6f, "SampleIcon.png");
    AddPicture(*icon, "QUEST_HINT_ICON", 0.5f, 0.5f, 1.0f, 1.0f, "SampleIcon.png");
}

bool WriteHud(const std::filesystem::path& root)
{
    qCGameLevel level;
    auto* screen = new qC2dWindowDescGo();
    screen->SetName("HUD"_qs);
    screen->m_fShowHideTime = 0.25f;
    qC2dElementDesc& desc = screen->m_oRootElement;
    desc.m_sName = qCTString<>("HUD");
    AddLabel(desc, "DEBUG_TO_HIDE", 0.5f, 0.02f, 0.5f, 0.03f, "HUD");
    // The developer's two debug lines, shown by the game with the developer features.
    qC2dElementDesc* debug = Add(desc, "DEBUG_GAME", 0.2f, 0.3f, 0.35f, 0.08f);
    debug->m_bVisible = false;
    AddLabel(*debug, "DEBUG_TEXT_1", 0.5f, 0.25f, 1.0f, 0.5f, "");
    AddLabel(*debug, "DEBUG_TEXT_2", 0.5f, 0.75f, 1.0f, 0.5f, "");
    qC2dElementDesc* hudRoot = Add(desc, "HUD_ROOT", 0.5f, 0.5f, 1.0f, 1.0f);
    AddFullScreen(*hudRoot);
    AddTop(*hudRoot);
    AddSides(*hudRoot);
    AddDialogues(*hudRoot);
    AddTemplates(*hudRoot);
    // The death frame over a black backdrop, and the iris (hidden until a death).
    qC2dElementDesc* death = Add(*hudRoot, "DEATH_SCREEN_FRAME", 0.5f, 0.5f, 1.0f, 1.0f);
    death->m_bVisible = false;
    AddPicture(*death, "DEATH_BACKDROP", 0.5f, 0.5f, 1.0f, 1.0f, "InGame\\Hud_Black.png");
    AddLabel(*death, "LABEL_GAME_OVER", 0.5f, 0.4f, 0.8f, 0.1f, "Game over");
    AddLabel(*death, "LABEL", 0.5f, 0.6f, 0.8f, 0.08f, "Respawn");
    Add<qC2dPictureDesc>(*death, "DEATH_PICTURE", 0.5f, 0.25f, 0.0f, 0.15f);
    Add(*hudRoot, "GAME_OVER_CIRCLE", 0.5f, 0.5f, 0.0f, 1.0f)->m_bVisible = false;
    Add(*hudRoot, "GAME_OVER_MORVASK", 0.5f, 0.5f, 0.0f, 0.5f)->m_bVisible = false;
    // Two of the menus' feedback windows, hidden until a menu replays them.
    for (const char* feedback : {"BUTTON_SELECTED", "BUTTON_BACK"})
        Add<qCUIVfxWindowDesc>(*hudRoot, feedback, 0.5f, 0.5f, 0.1f, 0.1f)->m_bVisible = false;
    level.AddGameObject(screen);
    return WriteSampleRootLevel(root, "Ui", "InGame\\HUD.level.ot", level, "HUD", "Hud", "Ui", "mkhud");
}

bool WriteMessageBox(const std::filesystem::path& root)
{
    qCGameLevel level;
    auto* screen = new qC2dWindowDescGo();
    screen->SetName("HudMessageBox"_qs);
    screen->m_fShowHideTime = 0.0f;
    screen->m_oRootElement.m_sName = qCTString<>("HudMessageBox");
    qC2dElementDesc* frame = Add(screen->m_oRootElement, "MESSAGE_FRAME", 0.5f, 0.1f, 0.6f, 0.08f);
    AddLabel(*frame, "MESSAGE_TEXT", 0.5f, 0.5f, 1.0f, 1.0f, "");
    // The scene keeps the help panel, hides the motion-sensor debug window and flashes the cheat
    // feedback with the developer features.
    Add(screen->m_oRootElement, "HELP_CONTROL_PANEL", 0.85f, 0.5f, 0.25f, 0.4f)->m_bVisible = false;
    AddLabel(screen->m_oRootElement, "SIXAXIS_DEBUG", 0.15f, 0.9f, 0.25f, 0.05f, "");
    qC2dElementDesc* cheat = Add(screen->m_oRootElement, "FEEDBACK_CHEAT", 0.5f, 0.5f, 0.2f, 0.08f);
    cheat->m_bVisible = false;
    AddLabel(*cheat, "FEEDBACK_CHEAT_TEXT", 0.5f, 0.5f, 1.0f, 1.0f, "Cheat");
    level.AddGameObject(screen);
    return WriteSampleRootLevel(root, "Ui", "InGame\\HudMessageBoxUiDesc.level.ot", level, "HUD message box",
                                "HudMessageBox", "Ui", "mkhud");
}
} // namespace

int MakeHudScreens(const char* root)
{
    if (!root || root[0] == '-')
    {
        std::fprintf(stderr, "usage: qrsc mkhud <root>\n");
        return 2;
    }
    StartSampleMeta();
    const std::filesystem::path base(root);
    const std::filesystem::path ui = base / "Ui" / "InGame";
    const bool pictures = WriteHeart(ui / "Hud_Heart_Full.png", 2.0f) && WriteHeart(ui / "Hud_Heart_Half.png", 0.0f) &&
                          WriteHeart(ui / "Hud_Heart_Empty.png", -1.0f) && WriteCoin(ui / "Hud_Coin.png") &&
                          WriteGem(ui / "Hud_Gem.png") && WriteVacuum(ui / "Hud_Vacuum.png") &&
                          WriteFlat(ui / "Hud_Black.png", kBlack) && WriteFlat(ui / "Hud_LineBox.png", kLineBox);
    bool hints = true;
    for (u32 i = 0; i < 6; ++i)
        hints = hints && WriteFlat(ui / ("Hud_Hint_" + std::to_string(i) + ".png"), kHintTypes[i]);
    if (!pictures || !hints || !WriteControlsPictures(base / "Ui" / "Controls"))
    {
        std::fprintf(stderr, "qrsc mkhud: the HUD's pictures under %s cannot be written\n", ui.c_str());
        return 1;
    }
    return WriteHud(base) && WriteMessageBox(base) ? 0 : 1;
}
