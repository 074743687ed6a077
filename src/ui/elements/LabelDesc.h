// A text element: a localised sentence or a fixed text set with a text style. The window follows
// language reloads and the text is sized from the screen height at every layout.
#pragma once

#include "resources/LocalSentence.h"
#include "ui/elements/ElementDesc.h"
#include "ui/elements/SentenceListener.h"
#include "ui/elements/ElementStyle.h"


class qC2dLabelDesc : public qC2dElementDesc
{
    Q_META_CLASS(qC2dLabelDesc, 0x078C551Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;


    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override;
    void LoadResources() override;
    void UnloadResources() override;
    // The current text's width over height at scale 1, each truncated; 1 for a height below 1.
    f32 GetAspectRatio() const override;
    const qIMetaClass* GetStyleClass() const override { return qCTextStyle::s_pMetaClass; }
    qI2dElementStyle* GetOwnStyle() override { return &m_oStyle; }
    qCUIWindow* CreateWindow(qCUIWindow* parent) override;
    void ApplyLayout(const qSUIRect& root) override;
    // The current text in the element's box, sized from the root's height and fitted by the
    // style's fit mode.
    void DrawEditorPreview(const qSUIRect& root, const qSUIRect& parent, const void* unused,
                           qCImRenderer& renderer) override;
    // The size the preview draws the text at in the box (world units), from the root's height
    // and the fit mode; 0 without a font of some line height.
    static f32 ComputePreviewSize(const qCTString<>& text, const qSUIRect& rect, i32 rootHeight,
                                  const qCTextStyle& style, const qCFont* font);

    // The fixed text while the sentence has no index, else the sentence's text.
    qCTString<> GetCurrentText() const;
    // The live shared style of the style name, else the embedded one.
    const qCTextStyle& GetTextStyle() const;
    // Root height x relative height / line height, in [0.001, 1000]; false for a line height
    // outside (0.01, 1000).
    static bool ComputeTextScale(i32 rootHeight, const qCTextStyle& style, const qCFont& font, f32& scale);

    qCLocalSentence m_oSentence;
    qCTString<> m_sText;
    qCTextStyle m_oStyle;

private:
    static void OnTextChanged(void* self, qIResource* text, u32 event);

    qCUiSentenceListener m_oListener;
};
