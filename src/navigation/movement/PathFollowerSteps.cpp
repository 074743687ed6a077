/*
 * Free functions that path followers call for their settings' meta class, their value listeners
 * and their debug drawing, so that each follower passes only its own label, ids and vectors.
 */
#include "navigation/movement/PathFollowerSteps.h"

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "navigation/movement/PathRequestDrawing.h"

void FillMoveCpntSettings(qIMetaClass* meta, const qCTStringRef<qChar>& label, u16 major, u16 minor)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(label);
    metaClass->SetVersion(major, minor);
    AddCategory(meta, GetEntityCpntCategory("Move"));
}

qCEntityValueListeners* PickValueListeners(qIEntityCpnt& cpnt, u32 valueId, u32 firstId, qCEntityValueListeners& first,
                                           u32 secondId, qCEntityValueListeners& second)
{
    if (valueId == firstId)
        return &first;
    if (valueId == secondId)
        return &second;
    // The qualified name bypasses virtual dispatch. Followers call this from their own
    // GetValueListeners override, so a plain virtual call would recurse without end.
    return cpnt.qIEntityCpnt::GetValueListeners(valueId);
}

bool DrawPathAndHeading(qCImRenderer& renderer, const qCDetourRequest& request, bool own, const qCVec3& pos,
                        const qCVec3& heading, qSImDrawParams& params)
{
    // Comes before the flag check because the world's path-finder flag can show the path even when
    // own is off.
    DrawPathRequest(renderer, request, own);
    if (!own)
        return false;
    params.m_oColor = qCColor(0.5f, 0.0f, 0.0f, 1.0f);
    renderer.DrawArrow(pos, pos + heading, 0.3f, params);
    return true;
}
