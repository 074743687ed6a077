#include "ui/localisation/InputDisplay.h"

#include "game_objects/GameInputAtlas.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "resources/ResourceDatabase.h"
#include "ui/elements/ElementStyle.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UIManager.h"

#include <algorithm>
#include <iterator>

namespace
{
void FillInputDisplayDesc(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("InputDisplay"_qs);
    metaClass->SetVersion(qCUIGameInputDisplayDesc::kVersionMajor, qCUIGameInputDisplayDesc::kVersionMinor);
}
} // namespace

// ------------------------------------------------------------------------------------- window

void qCUIGameInputDisplay::SetTextColor(const qCColor& colour)
{
    qCUIWindow::SetTextColor(colour);
    m_cGlyphColor = colour;
}

void qCUIGameInputDisplay::DrawContent(qCUiDrawer& drawer)
{
    if (m_sActionName.IsEmpty())
        return;
    const qCVec2 topLeft(f32(drawer.m_oOrigin.m_iX), f32(drawer.m_oOrigin.m_iY));
    const qCVec2 bottomRight(topLeft.m_fX + f32(m_iWidth), topLeft.m_fY + f32(m_iHeight));
    DrawAction(drawer, topLeft, bottomRight, qCTStringRef<qChar>(m_sActionName), GetGlobalAlpha());
}

void qCUIGameInputDisplay::DrawAction(qC2dDrawer& drawer, const qCVec2& topLeft, const qCVec2& bottomRight,
                                      const qCTStringRef<qChar>& action, f32 opacity) const
{
    const qCGameInputAtlasManager* manager = qCGameInputAtlasManager::GetInstance();
    if (action.IsEmpty() || !manager)
        return;
    qSInputDisplayStyle style;
    style.m_bForceKeyboard = m_bKeyboardGlyphs;
    style.m_bForcePad = m_bPadGlyphs;
    std::copy(std::begin(m_afScales), std::end(m_afScales), style.m_afLayout);
    style.m_cGlyphColor = m_cGlyphColor;
    style.m_cTextColor = m_cTextColor;
    style.m_fTextScale = m_fNameSize;
    style.m_eHorizontalAlign = m_uHorizontalAlign;
    style.m_eVerticalAlign = m_uVerticalAlign;
    style.m_pFont = GetFontSettings().Get();
    manager->DrawInputDisplay(drawer, topLeft, bottomRight, action, opacity, style);
}

// -------------------------------------------------------------------------------- description

bool qCUIGameInputDisplayDesc::IsPlayerIndexForm(const qCTString<>& resourceRoot)
{
    return IsOtherProductLineRoot(resourceRoot);
}

void qCUIGameInputDisplayDesc::SetKeyboardGlyphs(bool on)
{
    m_bKeyboardGlyphs = on;
    if (on)
        m_bPadGlyphs = false;
}

void qCUIGameInputDisplayDesc::SetPadGlyphs(bool on)
{
    m_bPadGlyphs = on;
    if (on)
        m_bKeyboardGlyphs = false;
}

bool qCUIGameInputDisplayDesc::Serialize(qISerializer& s)
{
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!qC2dElementDesc::Serialize(s) || !s.SerializeString(m_sActionName, ""))
        return false;
    if (minor >= 2 && !s.SerializeFloat(m_afScales[0], ""))
        return false;
    if (minor >= 4 && !s.SerializeFloat(m_afScales[1], ""))
        return false;
    bool keyboard = m_bKeyboardGlyphs;
    if (minor >= 5 && !s.SerializeBool(keyboard, ""))
        return false;
    if (minor >= 3 && !::Serialize(s, m_cGlyphColor))
        return false;
    if (minor >= 1 && !s.SerializeString(m_sTextStyleName, ""))
        return false;
    bool pad = m_bPadGlyphs;
    bool ok = true;
    if (minor >= 7)
        ok = s.SerializeInt(m_iPlayerIndex, "") && s.SerializeBool(pad, "") && s.SerializeFloat(m_afScales[2], "") &&
             s.SerializeFloat(m_afScales[3], "");
    else if (minor == 6 && IsPlayerIndexForm(GetResourceRoot()))
        ok = s.SerializeInt(m_iPlayerIndex, "");
    else if (minor == 6)
        ok = s.SerializeBool(pad, "") && s.SerializeFloat(m_afScales[2], "") && s.SerializeFloat(m_afScales[3], "");
    // Data with both set keeps the later one, as the setters would.
    m_bKeyboardGlyphs = keyboard;
    m_bPadGlyphs = pad;
    if (pad)
        m_bKeyboardGlyphs = false;
    return ok;
}

void qCUIGameInputDisplayDesc::GetClassLabel(qCTString<qChar>& out) const
{
    if (m_sName.IsEmpty() && !m_sActionName.IsEmpty())
        out = qCTString<qChar>(m_sActionName);
    else
        qC2dElementDesc::GetClassLabel(out);
}

qCUIWindow* qCUIGameInputDisplayDesc::CreateWindow(qCUIWindow* parent)
{
    auto* display = new qCUIGameInputDisplay();
    if (parent)
        parent->AddChild(display);
    display->m_sActionName = m_sActionName;
    display->m_iPlayerIndex = m_iPlayerIndex;
    std::copy(std::begin(m_afScales), std::end(m_afScales), display->m_afScales);
    display->m_bKeyboardGlyphs = m_bKeyboardGlyphs;
    display->m_bPadGlyphs = m_bPadGlyphs;
    display->m_cGlyphColor = m_cGlyphColor;
    if (m_sTextStyleName.IsEmpty())
        return display;
    // Only a live text style of that name counts.
    auto* style = static_cast<qCTextStyle*>(
        qC2dElementStyleMgr::Get().FindStyle(qCTextStyle::s_pMetaClass, m_sTextStyleName));
    if (!style)
        return display;
    qCFont* font = style->GetFont();
    const qCUIManager* manager = GetUIManager();
    display->SetFont(font ? qCFontPtr(font) : manager ? manager->GetDefaultFont() : qCFontPtr());
    display->SetTextColor(style->m_cColor);
    display->m_uHorizontalAlign = style->m_uHorizontalAlign;
    display->m_uVerticalAlign = style->m_uVerticalAlign;
    return display;
}

Q_META_CLASS_REGISTER(qCUIGameInputDisplay, qCUIWindow, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCUIGameInputDisplayDesc, qC2dElementDesc, MetaClassOption_NoCopy, &FillInputDisplayDesc)
