// A trail object whose trails are ropes pinned at both ends: its reflected identity. The ropes
// and their simulation come with the trail effects.
#pragma once

#include "effects/trails/TrailGraphic3dObject.h"

class qCRopeTrail3dObject : public qITrailGraphic3dObject
{
    Q_META_CLASS(qCRopeTrail3dObject, 0x04E67568)
};
