#include "effects/trails/RopeTrail3dObject.h"

Q_META_CLASS_REGISTER(qCRopeTrail3dObject, qITrailGraphic3dObject, MetaClassOption_NoCopy, nullptr)
