// The game's shared element animations, the ones its menus and HUD play by name ("Bouncy" on a
// focused row, the titles' "HorizontalSlideFromLeft", the hearts' "BouncyHeart"…), written into the
// root level so that they are found from the front door to the end of play. "SelectedMap" lives
// with the pause screen that plays it.
#include "SampleUiAnims.h"

#include "game_framework/GameLevel.h"
#include "ui/navigation/ElementAnimGo.h"

#include <cstring>
#include <numbers>

namespace
{
struct SKey
{
    f32 m_fAt;
    f32 m_fX;
    f32 m_fY;
};

struct SUiAnim
{
    const char* m_pName;
    f32 m_fDuration;
    // Keys on the eased time; an empty list keeps the channel's default key.
    std::initializer_list<SKey> m_oScale;
    std::initializer_list<SKey> m_oOffset;
    std::initializer_list<SKey> m_oRotation; // m_fX in radians
};

constexpr f32 kPi = std::numbers::pi_v<f32>;

// Offsets are in element sizes and scales about the centre: a size that grows from one edge moves
// its centre by half the missing width.
const SUiAnim kUiAnims[] = {
    {"Bouncy", 0.3f, {{0.0f, 1.0f, 1.0f}, {0.4f, 1.15f, 1.15f}, {0.75f, 0.96f, 0.96f}, {1.0f, 1.0f, 1.0f}}, {}, {}},
    {"ScaleUp", 0.2f, {{0.0f, 1.0f, 1.0f}, {1.0f, 1.1f, 1.1f}}, {}, {}},
    {"Selected", 0.2f, {{0.0f, 1.0f, 1.0f}, {1.0f, 1.05f, 1.05f}}, {}, {}},
    {"NoMoreSelected", 0.2f, {{0.0f, 1.05f, 1.05f}, {1.0f, 1.0f, 1.0f}}, {}, {}},
    {"RefreshFrame", 0.3f, {{0.0f, 1.0f, 1.0f}, {0.5f, 1.06f, 1.06f}, {1.0f, 1.0f, 1.0f}}, {}, {}},
    {"BouncyHeart", 0.8f, {{0.0f, 1.0f, 1.0f}, {0.5f, 1.15f, 1.15f}, {1.0f, 1.0f, 1.0f}}, {}, {}},
    {"HelmetBounce", 0.4f, {{0.0f, 1.0f, 1.0f}, {0.4f, 1.25f, 1.25f}, {0.75f, 0.95f, 0.95f}, {1.0f, 1.0f, 1.0f}}, {}, {}},
    {"HelmetMultiplier", 0.3f, {{0.0f, 1.5f, 1.5f}, {1.0f, 1.0f, 1.0f}}, {}, {}},
    {"BouncyBigNoRot", 0.4f, {{0.0f, 1.0f, 1.0f}, {0.4f, 1.4f, 1.4f}, {0.75f, 0.92f, 0.92f}, {1.0f, 1.0f, 1.0f}}, {}, {}},
    {"LoadingRotation", 1.0f, {}, {}, {}},
    {"BouncySparkle", 0.4f, {{0.0f, 1.0f, 1.0f}, {0.5f, 1.2f, 1.2f}, {1.0f, 1.0f, 1.0f}}, {},
     {{0.0f, 0.0f, 0.0f}, {0.25f, 0.12f, 0.0f}, {0.75f, -0.12f, 0.0f}, {1.0f, 0.0f, 0.0f}}},
    {"ExpandSizeShowLeft", 0.25f, {{0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f}}, {{0.0f, -0.5f, 0.0f}, {1.0f, 0.0f, 0.0f}}, {}},
    {"ExpandSizeShowRight", 0.25f, {{0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f}}, {{0.0f, 0.5f, 0.0f}, {1.0f, 0.0f, 0.0f}}, {}},
    {"ReduceSizeHideLeft", 0.25f, {{0.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 1.0f}}, {{0.0f, 0.0f, 0.0f}, {1.0f, -0.5f, 0.0f}}, {}},
    {"ReduceSizeHideRight", 0.25f, {{0.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 1.0f}}, {{0.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.0f}}, {}},
    // As show/hide animations they run from hidden (t = 0) to shown (t = 1): one width aside, then
    // in place.
    {"HorizontalSlideFromLeft", 0.25f, {}, {{0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}, {}},
    {"HorizontalSlideFromRight", 0.25f, {}, {{0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}, {}},
    {"ScaleDown", 0.2f, {{0.0f, 1.1f, 1.1f}, {1.0f, 1.0f, 1.0f}}, {}, {}},
    {"GameOverMorvask", 0.6f, {{0.0f, 0.5f, 0.5f}, {0.7f, 1.1f, 1.1f}, {1.0f, 1.0f, 1.0f}}, {}, {}},
    {"ErrorShop", 0.35f, {},
     {{0.0f, 0.0f, 0.0f}, {0.2f, -0.04f, 0.0f}, {0.45f, 0.04f, 0.0f}, {0.7f, -0.03f, 0.0f}, {1.0f, 0.0f, 0.0f}}, {}},
    {"DialogueNextIcon", 0.8f, {}, {{0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.2f}, {1.0f, 0.0f, 0.0f}}, {}},
};

qC2dElementAnimGo* MakeUiAnim(const SUiAnim& entry)
{
    auto* go = new qC2dElementAnimGo();
    go->SetName(qCTString<>(entry.m_pName));
    qC2dElementAnim& anim = go->m_oAnim;
    anim.m_fDuration = entry.m_fDuration;
    for (const SKey& key : entry.m_oScale)
        anim.m_oScaleRamp.SetKey(key.m_fAt, qCVec2(key.m_fX, key.m_fY));
    for (const SKey& key : entry.m_oOffset)
        anim.m_oOffsetRamp.SetKey(key.m_fAt, qCVec2(key.m_fX, key.m_fY));
    for (const SKey& key : entry.m_oRotation)
        anim.m_oRotationRamp.SetKey(key.m_fAt, key.m_fX);
    // A turn at an even pace, so that the loop has no seam: the ease curve runs on the raw time.
    if (std::strcmp(entry.m_pName, "LoadingRotation") == 0)
    {
        anim.m_bRotationUsesRamp = false;
        anim.m_oRotationEase.m_eKind = qSEase::Linear;
        anim.m_oRotationEase.m_fStart = 0.0f;
        anim.m_oRotationEase.m_fEnd = -2.0f * kPi;
    }
    return go;
}
} // namespace

u32 AddUiElementAnims(qCGameLevel& level)
{
    for (const SUiAnim& entry : kUiAnims)
        level.AddGameObject(MakeUiAnim(entry));
    return u32(sizeof(kUiAnims) / sizeof(kUiAnims[0]));
}

