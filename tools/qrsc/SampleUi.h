// Shared by the resource tool's UI screen writers: elements placed in fractions of their parent,
// coloured panels, labels reading a sentence of a text file, and navigable button frames.
#pragma once

#include "ui/elements/GameButtonDesc.h"
#include "ui/entity_ui/Gauge.h"
#include "ui/elements/LabelDesc.h"
#include "ui/elements/Navigation.h"
#include "ui/elements/PictureDesc.h"
#include "ui/localisation/InputDisplay.h"

// A resource of the "Ui" archive.
inline qCResourceRef UiRef(const char* file)
{
    return qCResourceRef("Ui"_qs, qCTStringRef<>(file));
}

template <class T = qC2dElementDesc>
T* SampleElement(const char* name, f32 x, f32 y, f32 w, f32 h)
{
    auto* desc = new T();
    desc->m_sName = qCTString<>(name);
    desc->m_fPositionX = x;
    desc->m_fPositionY = y;
    desc->m_fPivotX = desc->m_fPivotY = 0.0f;
    desc->m_fSizeX = w;
    desc->m_fSizeY = h;
    return desc;
}

inline qC2dPictureDesc* SamplePanel(const char* name, f32 x, f32 y, f32 w, f32 h, const qCColor& colour)
{
    auto* panel = SampleElement<qC2dPictureDesc>(name, x, y, w, h);
    panel->m_oTexture = qCResourceRef("Ui"_qs, "Panel.png"_qs);
    panel->m_cColor = colour;
    return panel;
}

// A game button's look while the navigable it follows has the focus (and while pressed or
// active): its background in the focused colour over the frame's panel, and the marker's bar at its
// left, so that the focused row reads at a glance.
inline void SampleFocusLook(qCUIGameButtonDesc& button, const qCColor& focused, const qCColor& marker)
{
    for (i32 state : {qSUIGameButtonState::Hovered, qSUIGameButtonState::Pressed, qSUIGameButtonState::Active})
    {
        button.m_oStyle.m_aoBackground[state] = qCResourceRef("Ui"_qs, "Panel.png"_qs);
        button.m_oStyle.m_acBackground[state] = focused;
        button.m_acOverlay[state] = marker;
    }
    // Pressed and active show the focused state's marker.
    button.m_aoOverlay[qSUIGameButtonState::Hovered] = qCResourceRef("Ui"_qs, "Panel.png"_qs);
    button.m_oStyle.m_oOverlayPosition.m_fX = 0.0f;
    button.m_oStyle.m_oOverlayPosition.m_fY = 0.1f;
    button.m_oStyle.m_oOverlaySize.m_fX = 0.06f;
    button.m_oStyle.m_oOverlaySize.m_fY = 0.8f;
}

// A gauge filled in that colour over a half-dark track: a gauge draws a layer only over its
// picture, and one without pictures is never seen.
inline qCUIGaugeDesc* SampleGauge(const char* name, f32 x, f32 y, f32 w, f32 h, const qCColor& fill)
{
    auto* gauge = SampleElement<qCUIGaugeDesc>(name, x, y, w, h);
    for (u32 layer : {u32(qCUIGauge::Back), u32(qCUIGauge::Primary)})
        gauge->m_aoTextures[layer] = qCResourceRef("Ui"_qs, "Panel.png"_qs);
    gauge->m_acColors[qCUIGauge::Back] = {0.0f, 0.0f, 0.0f, 0.5f};
    gauge->m_acColors[qCUIGauge::Primary] = fill;
    return gauge;
}

// A label with a sentence of the text file (or no text when id is null), in the menu font.
inline qC2dLabelDesc* SampleLabel(const char* name, const char* archive, const char* file, const char* id, f32 x, f32 y,
                                  f32 w, f32 h, f32 height = 0.06f)
{
    auto* label = SampleElement<qC2dLabelDesc>(name, x, y, w, h);
    if (id)
        label->m_oSentence.Set(qCTStringRef<>(archive), qCTStringRef<>(file), qCTStringRef<>(id));
    label->m_oStyle.m_fRelativeHeight = height;
    label->m_oStyle.m_oFont.Set(qCTStringRef<>("Ui"), qCTStringRef<>("MenuFont.fnt"));
    return label;
}

// The menus' sentences.
constexpr const char* kMenuTexts = "Texts";
constexpr const char* kMenuTextFile = "Menus.csv";

// A label with a sentence of the menus' text file.
inline qC2dLabelDesc* MenuLabel(const char* name, const char* id, f32 x, f32 y, f32 w, f32 h, f32 height)
{
    return SampleLabel(name, kMenuTexts, kMenuTextFile, id, x, y, w, h, height);
}

// A prompt ("BACK_INPUT", "SELECT_INPUT") with its input display, button and label.
inline qC2dElementDesc* SamplePrompt(const char* name, const char* archive, const char* file, const char* id, f32 x,
                                     f32 y)
{
    // The label wide enough for "Select" on one line at its height.
    qC2dElementDesc* prompt = SampleElement(name, x, y, 0.22f, 0.08f);
    prompt->AddChild(SampleElement<qCUIGameInputDisplayDesc>("INPUT", 0.0f, 0.0f, 0.25f, 1.0f));
    // The caption before the button: the button is in front and takes the pointer over it.
    prompt->AddChild(SampleLabel("LABEL", archive, file, id, 0.28f, 0.0f, 0.72f, 1.0f, 0.05f));
    prompt->AddChild(SampleElement<qCUIGameButtonDesc>("BUTTON", 0.0f, 0.0f, 1.0f, 1.0f));
    return prompt;
}

// The arrow pair "CENTER_ARROW_FRAME": a navigable "LEFT" and "RIGHT", each with its "BUTTON".
inline qC2dElementDesc* SampleArrowFrame(f32 x, f32 y, f32 w, f32 h, f32 arrowWidth)
{
    qC2dElementDesc* arrows = SampleElement("CENTER_ARROW_FRAME", x, y, w, h);
    for (const bool left : {true, false})
    {
        auto* arrow = SampleElement<qCUINavigableDesc>(left ? "LEFT" : "RIGHT", left ? 0.0f : 1.0f - arrowWidth, 0.0f,
                                                       arrowWidth, 1.0f);
        arrow->AddChild(SampleElement<qCUIGameButtonDesc>("BUTTON", 0.0f, 0.0f, 1.0f, 1.0f));
        arrows->AddChild(arrow);
    }
    return arrows;
}
