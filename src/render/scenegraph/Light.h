// Scene lights as the render side reads them: a light is a graph node; a directional light covers
// a light-space box (width x height across its axis, from near to far) with its shadow.
#pragma once

#include "maths/Box.h"
#include "render/scenegraph/SceneGraph.h"

class qC3dLightBase : public qCBasic3dGraphNode
{
public:
    // With the flag set, the range replaces a directional light's own far plane.
    bool m_bUseRangeAsFar = false;
    f32 m_fRange = 1.0f;
};

class qC3dDirectionalLight : public qC3dLightBase
{
public:
    f32 m_fWidth = 100.0f;
    f32 m_fHeight = 100.0f;
    f32 m_fNear = 1.0f;
    f32 m_fFar = 100.0f;

    // The world box bounding the light's box placed by its parent's world matrix (the light's
    // own transform is left out); a light without a parent is placed by the identity.
    qCBox3& GetWorldBox(qCBox3& out) const;
};
