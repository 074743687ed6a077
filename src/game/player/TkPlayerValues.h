// Small makers of the entity values that the player components publish.
#pragma once

#include "entity/EntityValue.h"

// Each maker fills a fresh union through the setter of one type, so the value's type is explicit
// at the call, and TkPublish wraps such a union for PublishEntityValue and one listener list.
inline qCEntityValueUnion TkFloatValue(f32 value)
{
    qCEntityValueUnion result;
    result.SetFloat(value);
    return result;
}

inline qCEntityValueUnion TkBoolValue(bool value)
{
    qCEntityValueUnion result;
    result.SetBool(value);
    return result;
}

inline qCEntityValueUnion TkIntValue(i32 value)
{
    qCEntityValueUnion result;
    result.SetInt(value);
    return result;
}

inline void TkPublish(const qCEntityValueListeners& listeners, const qCEntityValueUnion& value)
{
    PublishEntityValue(listeners, qCEntityValueUnionArg(value));
}
