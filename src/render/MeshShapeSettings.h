// Stored looks of the shapes a manual mesh builds: an arc band with border spokes, a flat ring, and
// a width and colour for straight shapes. The caller supplies the placement (centre, radii, angles,
// end points); these hold only what tools edit and data stores.
#pragma once

#include "kernel/color/Color.h"
#include "meta/Serializable.h"
#include "platform/Types.h"

class qCArcMeshWithBorderSettings : public qISerializable
{
    Q_META_CLASS(qCArcMeshWithBorderSettings, 0x0C61C708u)

public:
    f32 m_fArcWidth = 1.0f;
    f32 m_fArcVLength = 0.25f;    // the band's inner edge has v = 1 - this, its outer edge v = 1
    f32 m_fBorderWidth = 1.0f;
    f32 m_fBorderULength = 0.25f; // share of the u range each spoke takes
    u32 m_uCircleDivCount = 64;
    qCColor m_Color;

    bool Serialize(qISerializer& s) override;
    // Files written under the misspelt former class name load as the corrected one.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;

    static void _RegisterMembers(qIMetaClass* meta);
};

class qCFlatCircleMeshSettings : public qISerializable
{
    Q_META_CLASS(qCFlatCircleMeshSettings, 0x0C61C70Bu)

public:
    f32 m_fWidth = 1.0f;
    u32 m_uCircleDivCount = 64;
    u32 m_uMatCycleCount = 1; // texture repeats around the ring
    qCColor m_ColorInt;
    qCColor m_ColorExt;

    bool Serialize(qISerializer& s) override;

    static void _RegisterMembers(qIMetaClass* meta);
};

class qCWidthColorMeshSettings : public qISerializable
{
    Q_META_CLASS(qCWidthColorMeshSettings, 0x0C61C710u)

public:
    f32 m_fWidth = 1.0f;
    qCColor m_Color;

    bool Serialize(qISerializer& s) override;

    static void _RegisterMembers(qIMetaClass* meta);
};
