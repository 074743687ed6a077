// An entity's screen of one label over it, on the game UI layer: the speech window a dialog actor
// writes its lines into, or a sign with a text of its own.
#pragma once

#include "SampleEntities.h"
#include "SampleIds.h"
#include "SampleUiDesc.h"
#include "ui/elements/LabelDesc.h"
#include "ui/entity_ui/EntityCpntGameUi.h"

// A game UI component named name, off until something shows it, whose root (rootName, centred at
// rootY of the view's height) holds the label labelName in the system font at textHeight.
inline qC2dLabelDesc* AddSampleLabelUi(qCEntitySettings& entity, const char* name, const char* rootName, f32 rootY,
                                       const char* labelName, f32 textHeight,
                                       qCEntityCpntGameUiSettings** ui = nullptr)
{
    auto* screen = AddCpnt<qCEntityCpntGameUiSettings>(entity, name, false);
    screen->m_iLayerId = i32(kGameUiLayer);
    Place(&screen->m_oRootDesc, rootName, 0.5f, rootY, 0.3f, 0.1f);
    auto* label = Place(new qC2dLabelDesc(), labelName, 0.5f, 0.5f, 1.0f, 1.0f);
    label->m_oStyle.m_oFont.Set(qCTStringRef<>("Ui"), qCTStringRef<>("SystemFont.fnt"));
    label->m_oStyle.m_fRelativeHeight = textHeight;
    screen->m_oRootDesc.AddChild(label);
    if (ui)
        *ui = screen;
    return label;
}
