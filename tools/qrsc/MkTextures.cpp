// qrsc mktextures <root>: writes the sample textures made in code as source PNGs into the root's
// "Textures" archive (a checker, an albedo, a normal map and the particles' soft round), the render pipeline's images into
// its "shaders" archive (the neutral colour table, the blue-noise image), the tool UI's skin
// "Ui\UI.png" (UiSkin.h) and the plain white "Ui\Panel.png" that UI panels tint and the engine-menus sample's splash
// picture "Ui\Splash.png", the lens-flare spawner's editor icon "Editor\Icon\icon-lens-instance.png",
// the popup menu's "Editor\Icon\icon-duplicate.png" and "Editor\Icon\delete.png", the tree view's
// expanders "Editor\Icon\open-close-open.png" and "Editor\Icon\open-close-close.png" and the submenu
// arrow "Editor\Icon\16-arrow-right.png", the tool controls' pictures ("Editor\Icon\16-arrow-down.png",
// "Editor\Icon\16-clear-X.png", "Editor\Ui\SliderBg.png") and the editor pictures of the tool windows:
// the ramp menu's "Editor\Icon\icon-copy.png" and "Editor\Icon\icon-paste.png", the graph's grid and
// node backgrounds under "Editor\Icon\" and the frames under "Editor\Ui\" (flat placeholders), the
// track editor's key buttons ("Editor\Icon\32-back.png", "Editor\Icon\32-forward.png"), time cursor
// and key pictures ("Editor\Ui\32-cursor.png", "Editor\Ui\16-keyframe.png",
// "Editor\Ui\16-keyframe-select.png"), and every other picture of "Editor\Icon\" the tools name (one
// flat shape each), then cooks every PNG of the root
// into the object binary form the engine reads (RGBA8 with its mips) at its cooked path, skipping
// cooked copies that are up to date.
#include "kernel/files/File.h"
#include "maths/Random.h"
#include "platform/PngImage.h"
#include "render/Texture.h"
#include "render/TextureCooker.h"
#include "resources/ResourceCooker.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceImport.h"
#include "serialisation/ObjectBinary.h"
#include "ui/toolkit/UiSkin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

void StartToolResources();
void StopToolResources();

namespace
{
constexpr u32 kSide = 64;

void MakeChecker(std::vector<u8>& rgba)
{
    for (u32 y = 0; y < kSide; ++y)
        for (u32 x = 0; x < kSide; ++x)
        {
            const u8 v = ((x / 8 + y / 8) % 2) ? 230 : 40;
            u8* p = &rgba[(y * kSide + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
}

void MakeAlbedo(std::vector<u8>& rgba)
{
    for (u32 y = 0; y < kSide; ++y)
        for (u32 x = 0; x < kSide; ++x)
        {
            u8* p = &rgba[(y * kSide + x) * 4];
            p[0] = u8(120 + (x * 2) % 100);
            p[1] = u8(90 + (y * 3) % 80);
            p[2] = u8(60 + ((x ^ y) & 31));
            p[3] = 255;
        }
}

// Rounded bumps: the normal of a height field sin(x) * sin(y), encoded as 0.5 + 0.5 n.
// White, opaque inside half the radius, fading to clear at the rim: the default particle.
void MakeSoftRound(std::vector<u8>& rgba)
{
    const f32 half = 0.5f * f32(kSide);
    for (u32 y = 0; y < kSide; ++y)
        for (u32 x = 0; x < kSide; ++x)
        {
            const f32 dx = (f32(x) + 0.5f - half) / half, dy = (f32(y) + 0.5f - half) / half;
            const f32 r = std::sqrt(dx * dx + dy * dy);
            const f32 a = r <= 0.5f ? 1.0f : (r >= 1.0f ? 0.0f : (1.0f - r) * 2.0f);
            u8* p = &rgba[(y * kSide + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = u8(std::lround(a * 255.0f));
        }
}

void MakeNormalMap(std::vector<u8>& rgba)
{
    const double k = 2.0 * 3.14159265358979 / 16.0;
    for (u32 y = 0; y < kSide; ++y)
        for (u32 x = 0; x < kSide; ++x)
        {
            const double dx = 0.5 * std::cos(x * k) * std::sin(y * k);
            const double dy = 0.5 * std::sin(x * k) * std::cos(y * k);
            const double length = std::sqrt(dx * dx + dy * dy + 1.0);
            u8* p = &rgba[(y * kSide + x) * 4];
            p[0] = u8(std::lround((0.5 - 0.5 * dx / length) * 255.0));
            p[1] = u8(std::lround((0.5 - 0.5 * dy / length) * 255.0));
            p[2] = u8(std::lround((0.5 + 0.5 / length) * 255.0));
            p[3] = 255;
        }
}

// The identity colour table: 16 slices of 16 x 16 side by side, blue picking the slice, red the
// column and green the row (256 x 16).
void MakeNeutralColorTable(std::vector<u8>& rgba)
{
    for (u32 y = 0; y < 16; ++y)
        for (u32 x = 0; x < 256; ++x)
        {
            u8* p = &rgba[(y * 256 + x) * 4];
            p[0] = u8((x % 16) * 17);
            p[1] = u8(y * 17);
            p[2] = u8((x / 16) * 17);
            p[3] = 255;
        }
}

// 128 x 128 texels of noise from the engine's seeded generator (seed 0), one draw per channel.
void MakeNoise(std::vector<u8>& rgba)
{
    u32 state = kRandomIncrement;
    for (u32 i = 0; i < 128 * 128; ++i)
    {
        u8* p = &rgba[i * 4];
        for (u32 c = 0; c < 3; ++c)
            p[c] = u8(RandomStep(state) >> 7);
        p[3] = 255;
    }
}

void MakeWhite(std::vector<u8>& rgba)
{
    std::fill(rgba.begin(), rgba.end(), u8(255));
}

// The engine-menus sample's splash picture (64 x 36): orange with a blue band across its middle.
constexpr u32 kSplashWidth = 64;
constexpr u32 kSplashHeight = 36;
void MakeSplash(std::vector<u8>& rgba)
{
    for (u32 y = 0; y < kSplashHeight; ++y)
        for (u32 x = 0; x < kSplashWidth; ++x)
        {
            u8* p = &rgba[(y * kSplashWidth + x) * 4];
            const bool band = y >= 12 && y < 24;
            p[0] = band ? 40 : 230;
            p[1] = band ? 90 : 140;
            p[2] = band ? 220 : 30;
            p[3] = 255;
        }
}

// The tool UI's skin: every cell is a flat colour inside a border, so that a picture of a control
// shows which cell it drew.
void MakeUiSkin(std::vector<u8>& rgba)
{
    using namespace qUiSkin;
    auto put = [&](u32 x, u32 y, const u8 (&c)[3]) {
        u8* p = &rgba[(y * kWidth + x) * 4];
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
        p[3] = 255;
    };
    for (u32 y = 0; y < kHeight; ++y)
        for (u32 x = 0; x < kWidth; ++x)
            put(x, y, kBlank);
    for (const SCell& cell : kCells)
        for (u32 y = cell.m_uY; y < cell.m_uY + cell.m_uSize; ++y)
            for (u32 x = cell.m_uX; x < cell.m_uX + cell.m_uSize; ++x)
            {
                const u32 inX = x - cell.m_uX;
                const u32 inY = y - cell.m_uY;
                const bool border = inX < cell.m_uBorder || inY < cell.m_uBorder || inX >= cell.m_uSize - cell.m_uBorder ||
                                    inY >= cell.m_uSize - cell.m_uBorder;
                put(x, y, border ? cell.m_aBorder : cell.m_aFill);
            }
    // The tick of the checked box: two strokes, down to the lower left third then up to the top right.
    for (u32 y = 0; y < kCheckSize; ++y)
        for (u32 x = 0; x < kCheckSize; ++x)
        {
            const f64 px = f64(x) + 0.5;
            const f64 py = f64(y) + 0.5;
            auto near = [&](f64 ax, f64 ay, f64 bx, f64 by) {
                const f64 dx = bx - ax, dy = by - ay;
                f64 t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
                t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
                const f64 ex = ax + t * dx - px, ey = ay + t * dy - py;
                return ex * ex + ey * ey <= 2.0 * 2.0;
            };
            if (near(6.0, 13.0, 11.0, 19.0) || near(11.0, 19.0, 20.0, 6.0))
                put(kCheckedX + x, kCheckY + y, kTick);
        }
}

// The lens-flare spawner's editor icon: a white dot in a white ring on clear.
void MakeLensIcon(std::vector<u8>& rgba)
{
    constexpr u32 kIcon = 16;
    for (u32 y = 0; y < kIcon; ++y)
        for (u32 x = 0; x < kIcon; ++x)
        {
            const f32 dx = f32(x) + 0.5f - 8.0f, dy = f32(y) + 0.5f - 8.0f;
            const f32 r = std::sqrt(dx * dx + dy * dy);
            u8* p = &rgba[(y * kIcon + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = (r <= 2.5f || (r >= 5.5f && r <= 7.0f)) ? 255 : 0;
        }
}

// The slider's bar (16 x 16, a nine-slice): white with a grey border of 3 pixels at the top left
// and 4 at the bottom right.
void MakeSliderBar(std::vector<u8>& rgba)
{
    for (u32 y = 0; y < 16; ++y)
        for (u32 x = 0; x < 16; ++x)
        {
            u8* p = &rgba[(y * 16 + x) * 4];
            const bool border = x < 3 || y < 3 || x >= 12 || y >= 12;
            p[0] = p[1] = p[2] = border ? 160 : 255;
            p[3] = 255;
        }
}

// The drop-down's arrow (16 x 16): a white triangle pointing down.
void MakeArrowDownIcon(std::vector<u8>& rgba)
{
    for (u32 y = 0; y < 16; ++y)
        for (u32 x = 0; x < 16; ++x)
        {
            u8* p = &rgba[(y * 16 + x) * 4];
            p[0] = p[1] = p[2] = 255;
            const i32 half = 11 - i32(y);
            p[3] = (y >= 5 && y <= 11 && std::abs(i32(x) * 2 + 1 - 16) <= half * 2) ? 255 : 0;
        }
}

// The edit field's clear icon (16 x 16): a white cross.
void MakeClearIcon(std::vector<u8>& rgba)
{
    for (u32 y = 0; y < 16; ++y)
        for (u32 x = 0; x < 16; ++x)
        {
            u8* p = &rgba[(y * 16 + x) * 4];
            p[0] = p[1] = p[2] = 255;
            const bool inside = x >= 3 && x <= 12 && y >= 3 && y <= 12;
            p[3] = inside && (x == y || x + y == 15 || x == y + 1 || x + y == 16) ? 255 : 0;
        }
}

// The track editor's key pictures (9 x 9, keys a few pixels apart stay apart): a square with a
// dark rim, blue for a key and orange for a selected one (drawn over it).
void MakeKeyPicture(std::vector<u8>& rgba, u8 r, u8 g, u8 b)
{
    for (u32 y = 0; y < 9; ++y)
        for (u32 x = 0; x < 9; ++x)
        {
            u8* p = &rgba[(y * 9 + x) * 4];
            const bool rim = x == 0 || y == 0 || x == 8 || y == 8;
            p[0] = rim ? 20 : r;
            p[1] = rim ? 20 : g;
            p[2] = rim ? 40 : b;
            p[3] = 255;
        }
}

void MakeKeyframe(std::vector<u8>& rgba)
{
    MakeKeyPicture(rgba, 38, 89, 242);
}

void MakeSelectedKeyframe(std::vector<u8>& rgba)
{
    MakeKeyPicture(rgba, 255, 140, 0);
}

// The track editor's time cursor (12 x 16): a white marker with a dark rim, its point down.
void MakeTrackCursor(std::vector<u8>& rgba)
{
    for (u32 y = 0; y < 16; ++y)
        for (u32 x = 0; x < 12; ++x)
        {
            u8* p = &rgba[(y * 12 + x) * 4];
            // A block over 10 rows, then a point narrowing to the middle.
            const i32 half = y < 10 ? 6 : 6 - i32(y - 9);
            const i32 dx = std::abs(i32(x) * 2 + 1 - 12);
            const bool inside = dx < half * 2;
            const bool rim = inside && (dx >= half * 2 - 2 || y == 0);
            p[0] = p[1] = p[2] = rim ? 30 : 255;
            p[3] = inside ? 255 : 0;
        }
}

// The key buttons of the track editor (16 x 16), in its rows and its time controls: a dark arrow to
// the left or to the right, readable on the light button faces and command bar.
void MakeArrowIcon(std::vector<u8>& rgba, bool right)
{
    for (u32 y = 0; y < 16; ++y)
        for (u32 x = 0; x < 16; ++x)
        {
            u8* p = &rgba[(y * 16 + x) * 4];
            p[0] = p[1] = p[2] = 40;
            // Wide at its back, narrowing to its tip on the side it points to.
            const i32 along = right ? 15 - i32(x) : i32(x);
            const i32 half = along - 3;
            p[3] = (along >= 4 && along <= 11 && std::abs(i32(y) * 2 + 1 - 16) <= half * 2) ? 255 : 0;
        }
}

void MakeArrowLeftIcon(std::vector<u8>& rgba)
{
    MakeArrowIcon(rgba, false);
}

void MakeArrowRightIcon(std::vector<u8>& rgba)
{
    MakeArrowIcon(rgba, true);
}

// The other editor pictures: one flat shape in one colour on clear, drawn over [-1, 1] on both axes
// (y down), so that every icon the tools name has a picture of its own kind.
enum class EIconShape : u8
{
    Disc,
    Ring,
    Square,
    Diamond,
    Plus,
    Cross,
    Play,
    Pause,
    ToStart,
    ToEnd,
    Sine,
    Hourglass,
    Frames,
    Dots,
    Warning,
};

bool InIconShape(EIconShape shape, f32 u, f32 v)
{
    const f32 au = std::fabs(u), av = std::fabs(v), r2 = u * u + v * v;
    switch (shape)
    {
    case EIconShape::Disc: return r2 < 0.49f;
    case EIconShape::Ring: return r2 < 0.56f && r2 > 0.2f;
    case EIconShape::Square: return au < 0.7f && av < 0.7f;
    case EIconShape::Diamond: return au + av < 0.75f;
    case EIconShape::Plus: return (au < 0.2f && av < 0.75f) || (av < 0.2f && au < 0.75f);
    case EIconShape::Cross: return au < 0.75f && av < 0.75f && (std::fabs(u - v) < 0.25f || std::fabs(u + v) < 0.25f);
    case EIconShape::Play: return u > -0.5f && u < 0.7f && av < (0.7f - u) * 0.6f;
    case EIconShape::Pause: return av < 0.7f && (std::fabs(u + 0.35f) < 0.18f || std::fabs(u - 0.35f) < 0.18f);
    case EIconShape::ToStart: return av < 0.7f && ((u > -0.7f && u < -0.5f) || (u > -0.5f && u < 0.7f && av < (u + 0.5f) * 0.6f));
    case EIconShape::ToEnd: return InIconShape(EIconShape::ToStart, -u, v);
    case EIconShape::Sine: return au < 0.85f && std::fabs(v + 0.6f * std::sin(3.14159265f * u)) < 0.16f;
    case EIconShape::Hourglass: return av < 0.75f && (av > 0.6f ? au < 0.6f : au < av * 0.8f + 0.08f);
    case EIconShape::Frames: return av < 0.35f && au < 0.85f && std::fmod(u + 0.85f, 0.6f) < 0.45f;
    case EIconShape::Dots:
        return (u + 0.55f) * (u + 0.55f) + v * v < 0.04f || r2 < 0.04f || (u - 0.55f) * (u - 0.55f) + v * v < 0.04f;
    case EIconShape::Warning: return v > -0.7f && v < 0.7f && au < (v + 0.7f) * 0.55f;
    }
    return false;
}

struct SEditorPicture
{
    const char* m_pFile;
    u32 m_uSide;
    EIconShape m_eShape;
    u8 m_aColour[3];
};

constexpr SEditorPicture kEditorPictures[] = {
    {"16-character.png", 16, EIconShape::Disc, {230, 150, 60}},
    {"16-edit.png", 16, EIconShape::Diamond, {90, 90, 200}},
    {"16-eye-closed.png", 16, EIconShape::Ring, {110, 110, 110}},
    {"16-eye-opened.png", 16, EIconShape::Disc, {40, 140, 220}},
    {"16-file-archive.png", 16, EIconShape::Square, {180, 140, 70}},
    {"16-gameobject.png", 16, EIconShape::Square, {70, 130, 200}},
    {"16-locator.png", 16, EIconShape::Plus, {220, 60, 160}},
    {"16-pad.png", 16, EIconShape::Dots, {60, 60, 60}},
    {"16-script.png", 16, EIconShape::Square, {120, 170, 80}},
    {"16-sinus.png", 16, EIconShape::Sine, {30, 90, 200}},
    {"16-square-red.png", 16, EIconShape::Square, {210, 40, 40}},
    {"16-tool-a.png", 16, EIconShape::Diamond, {200, 120, 40}},
    {"2dDesc.png", 32, EIconShape::Square, {100, 160, 210}},
    {"32-back_to_start.png", 32, EIconShape::ToStart, {40, 40, 40}},
    {"32-forward_to_end.png", 32, EIconShape::ToEnd, {40, 40, 40}},
    {"32-frames.png", 32, EIconShape::Frames, {60, 60, 140}},
    {"32-key.png", 32, EIconShape::Diamond, {38, 89, 242}},
    {"32-pause.png", 32, EIconShape::Pause, {40, 40, 40}},
    {"32-play.png", 32, EIconShape::Play, {20, 140, 40}},
    {"32-sablier.png", 32, EIconShape::Hourglass, {150, 100, 40}},
    {"Button-Add-icon.png", 32, EIconShape::Plus, {30, 150, 50}},
    {"Document-icon.png", 32, EIconShape::Square, {200, 200, 210}},
    {"MoreOption32.png", 32, EIconShape::Dots, {50, 50, 50}},
    {"anim-16.png", 16, EIconShape::Play, {200, 90, 200}},
    {"beacon-16.png", 16, EIconShape::Ring, {240, 180, 30}},
    {"camera-go.png", 32, EIconShape::Square, {60, 60, 90}},
    {"cine-go.png", 32, EIconShape::Frames, {90, 60, 140}},
    {"dart.png", 32, EIconShape::Warning, {200, 60, 60}},
    {"gear.png", 32, EIconShape::Ring, {120, 120, 140}},
    {"gooey-impact.png", 32, EIconShape::Disc, {120, 200, 60}},
    {"gpn.png", 32, EIconShape::Dots, {60, 160, 160}},
    {"icon_Tk_game.png", 32, EIconShape::Diamond, {240, 160, 20}},
    {"icon_colmesh.png", 32, EIconShape::Square, {200, 80, 200}},
    {"icon_component.png", 32, EIconShape::Square, {80, 160, 120}},
    {"icon_cone_16.png", 16, EIconShape::Warning, {220, 200, 40}},
    {"icon_dummy.png", 32, EIconShape::Ring, {150, 150, 150}},
    {"icon_entity_16.png", 16, EIconShape::Disc, {60, 110, 210}},
    {"icon_entity_cpnt_16.png", 16, EIconShape::Square, {60, 180, 210}},
    {"icon_entity_spawner_16.png", 16, EIconShape::Plus, {60, 110, 210}},
    {"icon_error_32.png", 32, EIconShape::Cross, {210, 30, 30}},
    {"icon_fmod_2d_32.png", 32, EIconShape::Sine, {160, 90, 30}},
    {"icon_fmod_32.png", 32, EIconShape::Sine, {220, 120, 30}},
    {"icon_fmod_error_32.png", 32, EIconShape::Cross, {220, 120, 30}},
    {"icon_geometry.png", 32, EIconShape::Diamond, {110, 160, 110}},
    {"icon_heightmap.png", 32, EIconShape::Warning, {120, 150, 80}},
    {"icon_help_32.png", 32, EIconShape::Ring, {40, 120, 220}},
    {"icon_info_32.png", 32, EIconShape::Disc, {40, 120, 220}},
    {"icon_level_16.png", 16, EIconShape::Square, {90, 150, 60}},
    {"icon_level_master_16.png", 16, EIconShape::Square, {150, 90, 40}},
    {"icon_line3dgo_64.png", 32, EIconShape::Cross, {70, 70, 200}},
    {"icon_loc_32.png", 32, EIconShape::Dots, {100, 100, 200}},
    {"icon_occluder_32.png", 32, EIconShape::Square, {60, 60, 60}},
    {"icon_omnilight.png", 32, EIconShape::Disc, {250, 220, 60}},
    {"icon_pathfind_64.png", 32, EIconShape::Play, {40, 160, 160}},
    {"icon_pathfind_area_64.png", 32, EIconShape::Square, {40, 160, 160}},
    {"icon_pathfind_mesh_64.png", 32, EIconShape::Diamond, {40, 160, 160}},
    {"icon_power_green_32.png", 32, EIconShape::Disc, {30, 180, 50}},
    {"icon_power_red_32.png", 32, EIconShape::Disc, {210, 40, 40}},
    {"icon_question_32.png", 32, EIconShape::Ring, {200, 140, 30}},
    {"icon_radar_32.png", 32, EIconShape::Ring, {30, 180, 90}},
    {"icon_test_go_24.png", 24, EIconShape::Play, {200, 60, 120}},
    {"icon_vfx.png", 32, EIconShape::Diamond, {230, 90, 30}},
    {"icon_warn_32.png", 32, EIconShape::Warning, {240, 170, 20}},
    {"info-16.png", 16, EIconShape::Disc, {40, 120, 220}},
    {"particle-16.png", 16, EIconShape::Dots, {230, 90, 30}},
    {"punch-blast.png", 32, EIconShape::Cross, {230, 120, 30}},
    {"random-16.png", 16, EIconShape::Dots, {150, 60, 200}},
    {"rss-target.png", 32, EIconShape::Ring, {220, 60, 60}},
    {"speaker-yellow.png", 32, EIconShape::Play, {230, 200, 30}},
    {"state16.png", 16, EIconShape::Diamond, {100, 100, 160}},
    {"texture-16.png", 16, EIconShape::Frames, {170, 110, 60}},
    {"toolbar-toggled.png", 32, EIconShape::Square, {150, 190, 240}},
    {"unknonw32.png", 32, EIconShape::Ring, {128, 128, 128}},
    {"world_globe.png", 32, EIconShape::Disc, {40, 150, 120}},
    // The store, target and platform pictures the editor's lists show beside each entry.
    {"android-32.png", 32, EIconShape::Diamond, {120, 190, 60}},
    {"iPhone-32.png", 32, EIconShape::Square, {90, 90, 100}},
    {"icon_Dovel_32.png", 32, EIconShape::Diamond, {200, 60, 40}},
    {"icon_Eos_32.png", 32, EIconShape::Ring, {40, 40, 40}},
    {"icon_steam_32.png", 32, EIconShape::Disc, {30, 60, 110}},
    {"icon_winstore_32.png", 32, EIconShape::Square, {20, 120, 210}},
    {"linux-32.png", 32, EIconShape::Disc, {230, 190, 40}},
    {"macOs-32.png", 32, EIconShape::Disc, {150, 150, 160}},
    {"nSwitch-32.png", 32, EIconShape::Pause, {220, 40, 40}},
    {"ps4-32.png", 32, EIconShape::Cross, {30, 60, 170}},
    {"ps5-32.png", 32, EIconShape::Ring, {30, 60, 170}},
    {"win32-32.png", 32, EIconShape::Frames, {40, 150, 220}},
    {"win64-32.png", 32, EIconShape::Square, {40, 150, 220}},
    {"xOne-32.png", 32, EIconShape::Ring, {40, 160, 50}},
    {"xseries-32.png", 32, EIconShape::Cross, {40, 160, 50}},
};

void MakeEditorPicture(const SEditorPicture& picture, std::vector<u8>& rgba)
{
    const u32 side = picture.m_uSide;
    for (u32 y = 0; y < side; ++y)
        for (u32 x = 0; x < side; ++x)
        {
            u8* p = &rgba[(size_t(y) * side + x) * 4];
            const f32 u = (f32(x) + 0.5f) * 2.0f / f32(side) - 1.0f;
            const f32 v = (f32(y) + 0.5f) * 2.0f / f32(side) - 1.0f;
            p[0] = picture.m_aColour[0];
            p[1] = picture.m_aColour[1];
            p[2] = picture.m_aColour[2];
            p[3] = InIconShape(picture.m_eShape, u, v) ? 255 : 0;
        }
}

struct SShaderImage
{
    const char* m_pFile;
    u32 m_uWidth;
    u32 m_uHeight;
    void (*m_pMake)(std::vector<u8>&);
};

// The menus' list arrows (32 x 32): a white triangle pointing left or right on a clear ground, which
// the arrow pair tints bright or faded and its shadow black.
void MakeMenuArrow(std::vector<u8>& rgba, bool right)
{
    for (u32 y = 0; y < 32; ++y)
        for (u32 x = 0; x < 32; ++x)
        {
            u8* p = &rgba[(y * 32 + x) * 4];
            p[0] = p[1] = p[2] = 255;
            // Its back 20 pixels high at 6 pixels from one side, its tip 6 pixels from the other.
            const i32 along = right ? 25 - i32(x) : i32(x) - 6;
            const i32 centre = std::abs(i32(y) * 2 + 1 - 32);
            p[3] = (along >= 0 && along <= 19 && centre <= along) ? 255 : 0;
        }
}

void MakeMenuArrowLeft(std::vector<u8>& rgba)
{
    MakeMenuArrow(rgba, false);
}

void MakeMenuArrowRight(std::vector<u8>& rgba)
{
    MakeMenuArrow(rgba, true);
}

// The tool UI's menu and tree view icons: flat grey placeholders.
void MakeFlatGrey(std::vector<u8>& rgba)
{
    for (size_t i = 0; i < rgba.size(); i += 4)
    {
        rgba[i] = rgba[i + 1] = rgba[i + 2] = 150;
        rgba[i + 3] = 255;
    }
}

constexpr SShaderImage kShaderImages[] = {
    {"RGBTable16x1.png", 256, 16, &MakeNeutralColorTable},
    {"HDR_L_0.png", 128, 128, &MakeNoise},
};

constexpr SShaderImage kUiImages[] = {
    {"UI.png", qUiSkin::kWidth, qUiSkin::kHeight, &MakeUiSkin},
    {"Panel.png", 8, 8, &MakeWhite},
    {"Splash.png", kSplashWidth, kSplashHeight, &MakeSplash},
    {"MenuArrowLeft.png", 32, 32, &MakeMenuArrowLeft},
    {"MenuArrowRight.png", 32, 32, &MakeMenuArrowRight},
};

constexpr SShaderImage kEditorIcons[] = {
    {"icon-lens-instance.png", 16, 16, &MakeLensIcon},
    {"icon-duplicate.png", 16, 16, &MakeFlatGrey},
    {"delete.png", 16, 16, &MakeFlatGrey},
    {"16-arrow-down.png", 16, 16, &MakeArrowDownIcon},
    {"16-clear-X.png", 16, 16, &MakeClearIcon},
    {"icon-copy.png", 16, 16, &MakeFlatGrey},
    {"icon-paste.png", 16, 16, &MakeFlatGrey},
    {"Grid64.png", 64, 64, &MakeFlatGrey},
    {"node-split-bg.png", 32, 32, &MakeWhite},
    {"node-split-bg-sz.png", 32, 32, &MakeWhite},
    {"node-split-bg-note-sz.png", 32, 32, &MakeWhite},
    {"open-close-open.png", 12, 12, &MakeFlatGrey},
    {"open-close-close.png", 12, 12, &MakeFlatGrey},
    {"16-arrow-right.png", 16, 16, &MakeFlatGrey},
    {"32-back.png", 16, 16, &MakeArrowLeftIcon},
    {"32-forward.png", 16, 16, &MakeArrowRightIcon},
};

constexpr SShaderImage kEditorUiImages[] = {
    {"SliderBg.png", 16, 16, &MakeSliderBar},
    {"ShadowBorder.png", 16, 16, &MakeFlatGrey},
    {"border_resize_x.png", 16, 16, &MakeFlatGrey},
    {"border_resize_y.png", 16, 16, &MakeFlatGrey},
    {"32-cursor.png", 12, 16, &MakeTrackCursor},
    {"16-keyframe.png", 9, 9, &MakeKeyframe},
    {"16-keyframe-select.png", 9, 9, &MakeSelectedKeyframe},
};

struct SSampleTexture
{
    const char* m_pFile;
    void (*m_pMake)(std::vector<u8>&);
};

constexpr SSampleTexture kSampleTextures[] = {
    {"Checker.png", &MakeChecker},
    {"Rock_ALB.png", &MakeAlbedo},
    {"Rock_NRM.png", &MakeNormalMap},
    {"SoftRound.png", &MakeSoftRound},
};

// Writes the file only when its bytes change, so that cooked copies stay up to date.
bool WriteIfChanged(const std::string& path, const std::vector<u8>& bytes)
{
    const qCTString<> enginePath = FromPosixPath(path.c_str());
    const qCFilePath target(enginePath);
    qCTVector<u8> existing;
    if (FileExists(target) && ReadBinaryFile(target, existing) && existing.GetCount() == bytes.size() &&
        std::memcmp(existing.GetData(), bytes.data(), bytes.size()) == 0)
    {
        std::printf("%s: up to date\n", path.c_str());
        return true;
    }
    if (!WriteBinaryFile(target, bytes.data(), bytes.size()))
    {
        std::fprintf(stderr, "qrsc mktextures: %s cannot be written\n", path.c_str());
        return false;
    }
    std::printf("%s: written\n", path.c_str());
    return true;
}

bool CookPng(const qSResourceDbEntry& entry, const qCTString<>& output)
{
    qCTVector<u8> source;
    if (!ReadBinaryFile(qCFilePath(entry.m_sFullPath), source))
    {
        std::fprintf(stderr, "qrsc: %s cannot be read\n", entry.m_sFullPath.CStr());
        return false;
    }
    std::vector<u8> pixels;
    u32 width = 0;
    u32 height = 0;
    std::string error;
    if (!DecodePngRgba8(source.GetData(), source.GetCount(), pixels, width, height, error, qCTexture::kMaxSize))
    {
        std::fprintf(stderr, "qrsc: %s: %s\n", entry.m_sFullPath.CStr(), error.c_str());
        return false;
    }
    qCTexture texture;
    SetTextureRoleFromPath(entry.GetRelativePath(), texture);
    MakeCookedRgbaTexture(texture, pixels.data(), width, height, true);
    qCTVector<u8> bytes;
    const i32 slash = output.LastIndexOf('\\');
    const qCTString<> folder(qCTStringRef<>(output.GetData(), u32(slash + 1)));
    if (!SaveObjectToBinaryBuffer(&texture, bytes) ||
        !(FolderExists(qCFilePath(folder)) || CreateFolderWithParents(qCFilePath(folder), false)) ||
        !WriteBinaryFile(qCFilePath(output), bytes.GetData(), bytes.GetCount()))
    {
        std::fprintf(stderr, "qrsc: the cooked copy %s cannot be written\n", output.CStr());
        return false;
    }
    return true;
}
// Textures cook their decoded images, not an object loaded from the file.
class qCPngTextureCooker final : public qIResourceCooker
{
public:
    qCPngTextureCooker() : qIResourceCooker(qCTexture::GetStaticMetaClass()) {}
    bool Cook(qSCookJob& job) override { return job.m_pEntry && CookPng(*job.m_pEntry, job.m_sOutputPath); }
};
} // namespace

qIResourceCooker* ChooseToolCooker(const qIMetaClass& resourceClass)
{
    static qCPngTextureCooker s_Textures;
    return &resourceClass == s_Textures.GetResourceClass() ? &s_Textures : nullptr;
}

int MakeSampleTextures(const char* root)
{
    char* absolute = root ? ::realpath(root, nullptr) : nullptr;
    if (!absolute)
    {
        std::fprintf(stderr, "usage: qrsc mktextures <root> (an existing folder)\n");
        return 2;
    }
    const std::string folder = std::string(absolute) + "/";
    std::free(absolute);
    const std::string textures = folder + "Textures/";
    const qCTString<> texturesFolder = FromPosixPath(textures.c_str());
    if (!FolderExists(qCFilePath(texturesFolder)) && !CreateFolderWithParents(qCFilePath(texturesFolder), false))
    {
        std::fprintf(stderr, "qrsc mktextures: %s cannot be made\n", textures.c_str());
        return 1;
    }
    bool ok = true;
    for (const SSampleTexture& sample : kSampleTextures)
    {
        std::vector<u8> rgba(kSide * kSide * 4);
        sample.m_pMake(rgba);
        std::vector<u8> png;
        ok = EncodePngRgba8(rgba.data(), kSide, kSide, png) && WriteIfChanged(textures + sample.m_pFile, png) && ok;
    }

    const std::pair<std::string, std::span<const SShaderImage>> sized[] = {
        {folder + "@shaders/", kShaderImages}, {folder + "Ui/", kUiImages}, {folder + "Editor/Icon/", kEditorIcons},
        {folder + "Editor/Ui/", kEditorUiImages}};
    for (const auto& [imageFolder, images] : sized)
    {
        const qCTString<> imagePath = FromPosixPath(imageFolder.c_str());
        if (!FolderExists(qCFilePath(imagePath)) && !CreateFolderWithParents(qCFilePath(imagePath), false))
        {
            std::fprintf(stderr, "qrsc mktextures: %s cannot be made\n", imageFolder.c_str());
            ok = false;
            continue;
        }
        for (const SShaderImage& image : images)
        {
            std::vector<u8> rgba(size_t(image.m_uWidth) * image.m_uHeight * 4);
            image.m_pMake(rgba);
            std::vector<u8> png;
            ok = EncodePngRgba8(rgba.data(), image.m_uWidth, image.m_uHeight, png) &&
                 WriteIfChanged(imageFolder + image.m_pFile, png) && ok;
        }
    }
    for (const SEditorPicture& picture : kEditorPictures)
    {
        std::vector<u8> rgba(size_t(picture.m_uSide) * picture.m_uSide * 4);
        MakeEditorPicture(picture, rgba);
        std::vector<u8> png;
        ok = EncodePngRgba8(rgba.data(), picture.m_uSide, picture.m_uSide, png) &&
             WriteIfChanged(folder + "Editor/Icon/" + picture.m_pFile, png) && ok;
    }

    SetResourceRoots(FromPosixPath(folder.c_str()));
    StartToolResources();
    qCResourceDatabase& database = GetResourceDatabase();
    database.m_bUseCache = false;
    database.m_bUseCookEntries = false;
    u32 cooked = 0;
    u32 upToDate = 0;
    if (!BuildDatabaseFromFolders())
        ok = false;
    const qIMetaClass* meta = qCTexture::GetStaticMetaClass();
    qIResourceCooker& cooker = *ChooseToolCooker(*meta);
    for (qCArchive* archive : database.m_lArchives)
        for (qSResourceDbEntry* entry : archive->GetEntries())
        {
            if (entry->m_sFullPath.IsEmpty() || !MatchesFilePatterns(entry->GetRelativePath(), "*.png"_qs))
                continue;
            qCIniFileList settings;
            CollectAllImportSettings(*entry, settings);
            qSCookJob job;
            MakeCookJob(job, *meta, *entry, ".gen"_qs, "_Cooking"_qs, &settings);
            if (cooker.IsJobUpToDate(job))
                ++upToDate;
            else if (cooker.Cook(job))
                ++cooked;
            else
                ok = false;
        }
    std::printf("textures cooked %u, up to date %u\n", cooked, upToDate);
    StopToolResources();
    return ok ? 0 : 1;
}
