// Arbitrary bytes as tool UI label texts: every fit mode, wrapping on and off, upper case and the
// line-height-only size, in client areas of any size, measured, wrapped, scaled and laid out with
// a font holding a glyph for every byte. Sizes stay non-negative and scales finite.
#include "FuzzSupport.h"

#include "render/TextLayout.h"
#include "ui/toolkit/GlyphQuadDrawer.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UITextServices.h"

#include <cmath>
#include <string>

namespace
{
// Every text's quads lie within what the drawer holds.
struct FuzzDrawer : qCGlyphQuadDrawer
{
    void OnTextLaidOut() override { Q_FUZZ_CHECK(m_uLastWritten <= m_vQuads.GetCount()); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    if (size < 4)
        return 0;
    static qCFont* s_pFont = [] {
        auto* font = new qCFont();
        // A glyph for every byte, the advance growing with the code.
        MakeGlyphTableFont(*font, 256, 8.0f, [](u32 code) { return f32(4 + code % 13); });
        return font;
    }();
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Fuzz");
    desktop->SetSize(640, 480);
    manager.Init();
    desktop->SetFont(qCFontPtr(s_pFont));
    const u8 flags = data[0];
    qCUILabel* label = desktop->AddLabel(qCTString<>());
    label->m_eFitMode = i32(flags % 6);
    label->m_bWrap = (flags & 0x08) != 0;
    label->m_bNoWrap = (flags & 0x10) != 0;
    label->m_bUpperCase = (flags & 0x20) != 0;
    label->m_bLineHeightOnly = (flags & 0x40) != 0;
    label->SetTextScale(f32(data[1]) / 16.0f);
    label->SetSize(i32(data[2]) * 3 - 20, i32(data[3]) * 2 - 20);
    const std::string bytes(reinterpret_cast<const char*>(data + 4), size - 4);
    label->SetText(qCTString<>(bytes.c_str()));
    Q_FUZZ_CHECK(label->m_iContentWidth >= 0 && label->m_iContentHeight >= 0);
    const f32 scale = label->GetDrawScale();
    Q_FUZZ_CHECK(!std::isnan(scale));
    Q_FUZZ_CHECK(!std::isnan(label->GetWrappedHeight()));
    const f32 fit = FitTextScale(f32(label->m_iWidth), f32(label->m_iHeight), f32(bytes.size()) * 6.0f, 16.0f,
                                 label->m_fTextScale, label->GetDisplayText());
    Q_FUZZ_CHECK(std::isfinite(fit) && fit >= 0.0f && fit <= label->m_fTextScale);
    FuzzDrawer drawer;
    desktop->RenderRootWith(drawer, nullptr);
    desktop->SetFont(qCFontPtr());
    return 0;
}
