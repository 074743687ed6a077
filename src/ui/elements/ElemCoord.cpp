/*
 * Holds a pair of layout factors and turns them into whole pixels, with qUiPixel as the shared
 * rounding rule.
 */
#include "ui/elements/ElemCoord.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillElemCoord(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("2d Elem Coord"_qs);
}
} // namespace

i32 qUiPixel(f32 value)
{
    // NaN is the one value that differs from itself; it and the two bounds below are caught first
    // because converting them to i32 would be undefined.
    if (!(value == value))
        return 0;
    if (value >= 2e9f)
        return 2000000000;
    if (value <= -2e9f)
        return -2000000000;
    const i32 whole = i32(value);
    return value > 0.0f && value - f32(whole) > 0.5f ? whole + 1 : whole;
}

bool qC2dElemCoord::Serialize(qISerializer& s)
{
    return s.SerializeBool(m_bFirstFlag, "") && s.SerializeBool(m_bInRootHeights, "") && s.SerializeFloat(m_fX, "") &&
           s.SerializeFloat(m_fY, "");
}

i32 qC2dElemCoord::PixelX(i32 rootHeight, i32 parentWidth) const
{
    // The flag selects the root's height even for x: factor 0.25 gives 270 against a root height
    // of 1080, but 100 against a parent width of 400.
    return qUiPixel(f32(m_bInRootHeights ? rootHeight : parentWidth) * m_fX);
}

i32 qC2dElemCoord::PixelY(i32 rootHeight, i32 parentHeight) const
{
    return qUiPixel(f32(m_bInRootHeights ? rootHeight : parentHeight) * m_fY);
}

Q_META_CLASS_REGISTER(qC2dElemCoord, qCNullClass, MetaClassOption_ValueType, &FillElemCoord)
