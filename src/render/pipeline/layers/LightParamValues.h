// The values light type materials write from a light's record: rows of its world matrix (1 the up
// vector, 2 the axis, 3 the position), its colour, the view looking along its axis, and a write
// that skips a parameter the shader does not have.
#pragma once

#include "render/ViewUtils.h"
#include "render/scenegraph/Light.h"

inline qCVec3 LtmRow(const qCMatrix4& m, u32 r)
{
    return qCVec3(m.m_af[r][0], m.m_af[r][1], m.m_af[r][2]);
}

inline qCVec4 LtmColour(const qSLightRenderData& data)
{
    return qCVec4(data.m_cColor.m_fR, data.m_cColor.m_fG, data.m_cColor.m_fB, data.m_cColor.m_fA);
}

inline qCMatrix4 LtmLookAlong(const qCMatrix4& world)
{
    qCMatrix4 view;
    const qCVec3 position = LtmRow(world, 3);
    SetLookAt(view, position, position + LtmRow(world, 2), LtmRow(world, 1));
    return view;
}

template <class TParam, class TValue>
void LtmWrite(TParam* param, const TValue& value)
{
    if (param)
        param->SetValue(value);
}
