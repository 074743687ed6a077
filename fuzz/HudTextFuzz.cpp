// Arbitrary bytes as HUD texts: UTF-8 that may carry inline input icons, colour switches and the
// invisible character, laid out in a label with the game's text draw modifier and post drawer, with
// a pad or with keyboard and mouse and with or without the switch colours, and every code unit run
// through the icon code table. The modifier never records more than its ten icons, records only
// input icons, leaves no colouring or skipped run open past a text, and the post drawer consumes
// what it records.
#include "FuzzSupport.h"

#include "game/hud/TkTextModifiers.h"
#include "game/menus/TkInputIcons.h"
#include "game_objects/GameInputAtlas.h"
#include "kernel/text/Unicode.h"
#include "ui/toolkit/GlyphQuadDrawer.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIManager.h"

#include <cmath>
#include <string>

namespace
{
struct FuzzDrawer : qCGlyphQuadDrawer
{
    void OnTextLaidOut() override
    {
        for (u32 i = 0; i < m_uLastWritten && i < m_vQuads.GetCount(); ++i)
        {
            const qS2dQuad& quad = m_vQuads[i];
            Q_FUZZ_CHECK(std::isfinite(quad.m_vPosition0.m_fX) && std::isfinite(quad.m_vPosition1.m_fX));
            Q_FUZZ_CHECK(std::isfinite(quad.m_vPosition0.m_fY) && std::isfinite(quad.m_vPosition1.m_fY));
        }
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    if (size < 2)
        return 0;
    static qCFont* s_pFont = [] {
        auto* font = new qCFont();
        // Glyphs up to past the colour switches, the advance growing with the code.
        MakeGlyphTableFont(*font, 10000, 8.0f, [](u32 code) { return f32(4 + code % 13); });
        return font;
    }();
    static const bool s_bAtlas = [] {
        qCGameInputAtlasManager::OnInitHook(true);
        return true;
    }();
    (void)s_bAtlas;
    const u8 flags = data[0];
    qCGameInputAtlasManager::GetInstance()->SetKeyboardMode((flags & 1) != 0);
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    // The table over every code unit the text decodes to.
    qCTString<qCharW> wide;
    qSUnicode::Utf8ToWide(bytes.c_str(), 0, nullptr, nullptr, wide);
    for (u32 i = 0; i < wide.GetLength(); ++i)
    {
        const u16 c = u16(wide.CStr()[i]);
        const u32 icon = IconNumberOfCharacter(c);
        Q_FUZZ_CHECK(icon <= qSTkInputIcons::kNone);
        if (icon < qSTkInputIcons::kNone)
            Q_FUZZ_CHECK(CharacterOfIconNumber(icon) == c);
    }

    qCColor colours[5] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}};
    qCTkTextDrawRectModifier modifier;
    modifier.SetColours((flags & 2) ? colours : nullptr);
    qCTkTextPostDrawer post;
    post.SetHasRootState((flags & 4) != 0);

    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Fuzz");
    desktop->SetSize(640, 480);
    manager.Init();
    desktop->SetFont(qCFontPtr(s_pFont));
    qCUILabel* label = desktop->AddLabel(qCTString<>());
    label->m_bWrap = (flags & 8) != 0;
    label->m_pTextFilter = &modifier;
    label->m_pOverlay = &post;
    label->SetSize(320, 240);
    label->SetText(qCTString<>(bytes.c_str()));
    FuzzDrawer drawer;
    desktop->RenderRootWith(drawer, nullptr);
    Q_FUZZ_CHECK(modifier.GetIconCount() <= qCTkTextDrawRectModifier::kMaxIcons);
    for (u32 i = 0; i < modifier.GetIconCount(); ++i)
        Q_FUZZ_CHECK(modifier.GetIcon(i) <= qSTkInputIcons::kLastInputIcon);
    // The colour and the skipped run go on into the next text the modifier lays out: an empty
    // one leaves them as they were.
    const bool coloured = modifier.IsColored(), skipping = modifier.IsSkipping();
    label->SetText(qCTString<>());
    desktop->RenderRootWith(drawer, nullptr);
    Q_FUZZ_CHECK(modifier.IsColored() == coloured && modifier.IsSkipping() == skipping);
    if (flags & 4)
        Q_FUZZ_CHECK(modifier.GetIconCount() == 0);
    desktop->SetFont(qCFontPtr());
    return 0;
}
