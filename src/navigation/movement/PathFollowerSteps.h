// The steps the components that follow a path request (move-to steering, pathfinding to
// direction) take alike: their settings' meta class, their two published values and the debug
// drawing of path and heading.
#pragma once

#include "entity/EntityValue.h"
#include "meta/MetaItem.h"

class qCDetourRequest;
class qCImRenderer;
class qCVec3;
class qIEntityCpnt;
class qIMetaClass;
struct qSImDrawParams;

// The settings' label and version, in the "Move" category of entity components.
void FillMoveCpntSettings(qIMetaClass* meta, const qCTStringRef<qChar>& label, u16 major, u16 minor);
// The listeners of the first or the second published value, else the component's own.
qCEntityValueListeners* PickValueListeners(qIEntityCpnt& cpnt, u32 valueId, u32 firstId, qCEntityValueListeners& first,
                                           u32 secondId, qCEntityValueListeners& second);
// The request's path (see DrawPathRequest) and, with the component's own debug flag, the heading
// from pos as a dark red arrow in params; false without the flag, when nothing more is drawn.
bool DrawPathAndHeading(qCImRenderer& renderer, const qCDetourRequest& request, bool own, const qCVec3& pos,
                        const qCVec3& heading, qSImDrawParams& params);
