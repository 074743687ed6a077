#include "maths/ImRenderer.h"

const qSImDrawParams& qSImDrawParams::GetDefault()
{
    static const qSImDrawParams s_Default;
    return s_Default;
}

void qCImRenderer::DrawLineStrip(const qSImPointView&, const qSImDrawParams&) {}

void qCImRenderer::DrawBox(const qSImBoxDesc&, const qSImDrawParams&) {}
