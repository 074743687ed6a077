/*
 * Gives three small settings classes for mesh shapes their reflection and their stored form. Each
 * _RegisterMembers is handed to the class registration and publishes the members with ids and
 * labels, while each Serialize passes the same members to the serializer in a fixed order and
 * stops at the first failure. The two lists are separate, so a new member has to be added to both.
 * The arc class also renames a misspelt class name met on loading.
 */
#include "render/MeshShapeSettings.h"

#include "kernel/serialize/Serializer.h"
#include "meta/BuiltinReflection.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/Units.h"

Q_META_CLASS_REGISTER(qCArcMeshWithBorderSettings, qISerializable, MetaClassOption_None,
                      &qCArcMeshWithBorderSettings::_RegisterMembers)
Q_META_CLASS_REGISTER(qCFlatCircleMeshSettings, qISerializable, MetaClassOption_None,
                      &qCFlatCircleMeshSettings::_RegisterMembers)
Q_META_CLASS_REGISTER(qCWidthColorMeshSettings, qISerializable, MetaClassOption_None,
                      &qCWidthColorMeshSettings::_RegisterMembers)

void qCArcMeshWithBorderSettings::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCArcMeshWithBorderSettings;
    meta->SetLabel("ArcMeshWithBorder Settings"_qs);
    // The ids are literals, 0x0E41D059 to 0x0E41D05E, so moving these calls around does not change
    // which id a member has.
    RegisterMetaAttribute<C, &C::m_fArcWidth>(meta, 0x0E41D059u, "m_fArcWidth"_qs, "Arc Width"_qs);
    // The unit is set only when the registration returns an attribute.
    if (auto* a = RegisterMetaAttribute<C, &C::m_fArcVLength>(meta, 0x0E41D05Au, "m_fArcVLength"_qs, "Arc V Ration"_qs))
        a->SetUnit(qUnits::RatioUnit);
    RegisterMetaAttribute<C, &C::m_fBorderWidth>(meta, 0x0E41D05Bu, "m_fBorderWidth"_qs, "Border Width"_qs);
    if (auto* a = RegisterMetaAttribute<C, &C::m_fBorderULength>(meta, 0x0E41D05Cu, "m_fBorderULength"_qs,
                                                                "Border U Ratio"_qs))
        a->SetUnit(qUnits::RatioUnit);
    RegisterMetaAttribute<C, &C::m_uCircleDivCount>(meta, 0x0E41D05Du, "m_uCircleDivCount"_qs, "Circle Div Count"_qs);
    RegisterMetaAttribute<C, &C::m_Color>(meta, 0x0E41D05Eu, "m_Color"_qs, "Color"_qs);
}

bool qCArcMeshWithBorderSettings::Serialize(qISerializer& s)
{
    // The order is the stored layout. The first four values are all floats, so swapping two of
    // them would still read without an error but put the values in the wrong members.
    return s.SerializeFloat(m_fArcWidth, nullptr) && s.SerializeFloat(m_fArcVLength, nullptr) &&
           s.SerializeFloat(m_fBorderWidth, nullptr) && s.SerializeFloat(m_fBorderULength, nullptr) &&
           s.SerializeUInt(m_uCircleDivCount, nullptr) && ::Serialize(s, m_Color);
}

bool qCArcMeshWithBorderSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // The base class goes first; once it reports true, the rename below is not tried.
    if (qISerializable::UpgradeClassInfo(record))
        return true;
    // The two names differ by a single t. Both strings are static, built on the first call and
    // reused for later records.
    static const qCTString<qChar> s_Misspelt("qCSrArcMeshWithBorderSetttings");
    static const qCTString<qChar> s_Corrected("qCSrArcMeshWithBorderSettings");
    return RenameLoadedClass(record, s_Misspelt, s_Corrected);
}

void qCFlatCircleMeshSettings::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCFlatCircleMeshSettings;
    meta->SetLabel("FlatCircleMesh Settings"_qs);
    RegisterMetaAttribute<C, &C::m_fWidth>(meta, 0x0E41D063u, "m_fWidth"_qs, "Width"_qs);
    RegisterMetaAttribute<C, &C::m_uCircleDivCount>(meta, 0x0E41D064u, "m_uCircleDivCount"_qs, "Circle Div Count"_qs);
    RegisterMetaAttribute<C, &C::m_uMatCycleCount>(meta, 0x0E41D065u, "m_uMatCycleCount"_qs, "Mat Cycle Count"_qs);
    RegisterMetaAttribute<C, &C::m_ColorInt>(meta, 0x0E41D066u, "m_ColorInt"_qs, "Color Int"_qs);
    RegisterMetaAttribute<C, &C::m_ColorExt>(meta, 0x0E41D067u, "m_ColorExt"_qs, "Color Ext"_qs);
}

bool qCFlatCircleMeshSettings::Serialize(qISerializer& s)
{
    // The two counts are both read as unsigned integers, so exchanging them would go unnoticed on
    // loading.
    return s.SerializeFloat(m_fWidth, nullptr) && s.SerializeUInt(m_uCircleDivCount, nullptr) &&
           s.SerializeUInt(m_uMatCycleCount, nullptr) && ::Serialize(s, m_ColorInt) &&
           ::Serialize(s, m_ColorExt);
}

void qCWidthColorMeshSettings::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCWidthColorMeshSettings;
    meta->SetLabel("WidthColorMesh Settings"_qs);
    RegisterMetaAttribute<C, &C::m_fWidth>(meta, 0x0E41D06Du, "m_fWidth"_qs, "Width"_qs);
    RegisterMetaAttribute<C, &C::m_Color>(meta, 0x0E41D06Eu, "m_Color"_qs, "Color"_qs);
}

bool qCWidthColorMeshSettings::Serialize(qISerializer& s)
{
    // If the width fails, the colour is not attempted and keeps its value.
    return s.SerializeFloat(m_fWidth, nullptr) && ::Serialize(s, m_Color);
}
