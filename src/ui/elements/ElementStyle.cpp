/*
 * Reads and writes the looks of 2D elements and finds live ones by class and name. Each concrete
 * style stores its fields in a fixed order, and fields added later are gated by the stored minor
 * version through Has, so the order of the calls is the format. Reading also resolves the font and
 * texture references it has filled; LoadResources and UnloadResources resolve and release those
 * same references later and leave the other fields alone. The manager is one shared list that this
 * code only searches.
 */
#include "ui/elements/ElementStyle.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "render/ImRenderModule.h"

#include <cstdio>

namespace
{
// Label and version are set together, the version from the class's own constants, so raising
// kVersionMinor in the header also raises the registered version.
template <class T>
void FillStyle(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(T::kVersionMajor, T::kVersionMinor);
}

void FillBaseStyle(qIMetaClass* meta)
{
    FillStyle<qI2dElementStyle>(meta, "2d Element Style");
}
void FillTextStyle(qIMetaClass* meta)
{
    FillStyle<qCTextStyle>(meta, "Text Style");
}
void FillSplitPictureStyle(qIMetaClass* meta)
{
    FillStyle<qCUISplitPictureStyle>(meta, "2d Split Texture Style");
}
void FillScrollBarStyle(qIMetaClass* meta)
{
    FillStyle<qCUISplitScrollBarStyle>(meta, "Scrollbar Style");
}

// Whether the field added in minor version is in the stream.
bool Has(qISerializer& s, u32 typeId, u32 minor)
{
    // Saving writes every field, so the answer is then true. Reading compares with the minor
    // version stored for the class: a stream of minor 2 passes the tests for 1 and 2 but not for
    // 3.
    return s.IsSaving() || s.GetClassVersion(typeId).m_uMinor >= minor;
}

// Three-element array record: "Array.Length" (3 when written), then each element as
// "<array>[i]". Reading fills the first min(count, 3) and drops the rest; elements past a short
// count keep their values.
template <class T, class F>
bool SerializeParts(qISerializer& s, T (&values)[3], F&& element)
{
    // Saving leaves this at 3; reading replaces it with the stored count, which then bounds the
    // loop.
    u32 count = 3;
    if (!s.SerializeUInt(count, "Array.Length"))
        return false;
    char label[64];
    for (u32 i = 0; i < count; ++i)
    {
        std::snprintf(label, sizeof(label), "%s[%d]", "<array>", int(i));
        if (i < 3)
        {
            if (!element(values[i], label))
                return false;
        }
        else
        {
            // Elements past the third must still be read, or the next field would start in the
            // middle of them. A count of 5 fills three values and reads two into dropped.
            T dropped{};
            if (!element(dropped, label))
                return false;
        }
        s.Comment("\n");
    }
    return true;
}

// An empty reference is skipped, so a style without a font or texture is not a failure.
template <class T>
void ResolveIfSet(qCTResourceRef<T>& ref)
{
    if (!ref.IsEmpty())
        ref.Resolve();
}
} // namespace

// ------------------------------------------------------------------------------------- manager

qC2dElementStyleMgr& qC2dElementStyleMgr::Get()
{
    // Built at the first call, so the list exists whenever a style is added to it.
    static qC2dElementStyleMgr s_oManager;
    return s_oManager;
}

qI2dElementStyle* qC2dElementStyleMgr::FindStyle(const qIMetaClass* styleClass, const qCTString<>& name) const
{
    // The registry matches the name and this predicate the class, so a text style and a picture
    // style may share a name without hiding each other. A style without a meta class is never
    // found.
    return m_oStyles.Find(name, [styleClass](const qI2dElementStyle& style) {
        const qIMetaClass* meta = style.GetMetaClass();
        return meta && meta->IsKindOf(styleClass);
    });
}

// ------------------------------------------------------------------------------------- text style

bool qCTextStyle::Serialize(qISerializer& s)
{
    if (!m_oFont.Serialize(s) || !::Serialize(s, m_cColor) || !s.SerializeFloat(m_fRelativeHeight, "") ||
        !s.SerializeBool(m_bJustify, "") || !s.SerializeUInt(m_uHorizontalAlign, "") ||
        !s.SerializeUInt(m_uVerticalAlign, ""))
        return false;
    // When the stream is older than the field, the member keeps the value it had, TextFit_None in
    // a fresh style.
    if (Has(s, kTypeId, 1) && !s.SerializeUInt(m_eFitMode, ""))
        return false;
    if (Has(s, kTypeId, 2) && !s.SerializeBool(m_bUpperCase, ""))
        return false;
    if (!s.IsSaving())
    {
        // Streams of minor 3 carry one more float here, and those of minor 4 a float and a bool,
        // which no member keeps. They are read only to get past them; minor 5 ends after the
        // upper-case flag, and saving writes neither.
        const u32 stored = s.GetClassVersion(kTypeId).m_uMinor;
        f32 droppedFloat = 0.0f;
        bool droppedBool = false;
        if ((stored == 3 || stored == 4) && !s.SerializeFloat(droppedFloat, ""))
            return false;
        if (stored == 4 && !s.SerializeBool(droppedBool, ""))
            return false;
        ResolveIfSet(m_oFont);
    }
    return true;
}

void qCTextStyle::LoadResources()
{
    ResolveIfSet(m_oFont);
}

void qCTextStyle::UnloadResources()
{
    m_oFont.Release();
}

qCFont* qCTextStyle::GetFont() const
{
    return qCImRenderModule::PickFont(m_oFont.Get());
}

// ---------------------------------------------------------------------------- split picture style

bool qCUISplitPictureStyle::Serialize(qISerializer& s)
{
    if (!m_oTexture.Serialize(s) || !s.SerializeUInt(m_uBorderWidth, "") || !s.SerializeUInt(m_uBorderHeight, "") ||
        !m_oBorderSize.Serialize(s))
        return false;
    if (Has(s, kTypeId, 2) && (!s.SerializeUInt(m_uTilesX, "") || !s.SerializeUInt(m_uTilesY, "")))
        return false;
    if (Has(s, kTypeId, 3) && !::Serialize(s, m_cColor))
        return false;
    if (!s.IsSaving())
    {
        ResolveIfSet(m_oTexture);
        // The member starts as true, but a style stored without the field means false. This has to
        // stay ahead of the conditional read below, which fills the member from minor 4 on.
        if (s.GetClassVersion(kTypeId).m_uMinor <= 3)
            m_bV4Option = false;
    }
    if (Has(s, kTypeId, 4) && !s.SerializeBool(m_bV4Option, ""))
        return false;
    // A stream older than minor 5 ends here successfully and leaves the factor as it was.
    return !Has(s, kTypeId, 5) || s.SerializeFloat(m_fV5Factor, "");
}

void qCUISplitPictureStyle::LoadResources()
{
    ResolveIfSet(m_oTexture);
}

void qCUISplitPictureStyle::UnloadResources()
{
    m_oTexture.Release();
}

// ------------------------------------------------------------------------------- scroll bar style

qCUISplitScrollBarStyle::qCUISplitScrollBarStyle()
{
    m_oBarThickness.m_fX = 1.0f;
    m_oBarThickness.m_fY = 1.0f;
}

bool qCUISplitScrollBarStyle::Serialize(qISerializer& s)
{
    if (!s.IsSaving() && s.GetClassVersion(kTypeId).m_uMinor == 0)
    {
        // The old single-picture layout: read and dropped.
        qCTextureRef texture;
        // The locals follow the types of the old record in order. The && chain reads them left to
        // right, so the stream ends just behind the record while the style keeps the values it
        // already had.
        i32 i0 = 0, i1 = 0, i2 = 0;
        qC2dElemCoord c0, c1;
        f32 f = 0.0f;
        u32 u0 = 0, u1 = 0;
        qCColor colour;
        bool b = false;
        return texture.Serialize(s) && s.SerializeInt(i0, "") && s.SerializeInt(i1, "") && c0.Serialize(s) &&
               c1.Serialize(s) && s.SerializeFloat(f, "") && s.SerializeUInt(u0, "") && s.SerializeUInt(u1, "") &&
               ::Serialize(s, colour) && s.SerializeInt(i2, "") && s.SerializeBool(b, "");
    }
    // ok carries the first failure to the end: once it is false, && skips every later call, so
    // nothing more is read from a stream that has lost its place.
    bool ok = s.SerializeUInt(m_uOrientation, "") && m_oBarThickness.Serialize(s) &&
              s.SerializeBool(m_bPanelFlagA, "") && s.SerializeBool(m_bPanelFlagB, "") &&
              s.SerializeFloat(m_fPanelValue, "");
    // The part arrays are stored array by array, all textures before all colours, and not part by
    // part.
    ok = ok && SerializeParts(s, m_aoTexture, [&s](qCTextureRef& v, const char* label) {
             s.Comment(label); // references, colours and coordinates are unnamed values
             return v.Serialize(s);
         });
    ok = ok && SerializeParts(s, m_acColor, [&s](qCColor& v, const char* label) {
             s.Comment(label);
             return ::Serialize(s, v);
         });
    // Each element is a pair of numbers, and only the first carries the element's label.
    ok = ok && SerializeParts(s, m_aiBorderTexels, [&s](i32 (&v)[2], const char* label) {
             return s.SerializeInt(v[0], label) && s.SerializeInt(v[1], "");
         });
    // The comma operator emits the label first and then returns the result of Serialize.
    ok = ok && SerializeParts(s, m_aoBorderSize,
                              [&s](qC2dElemCoord& v, const char* label) { return s.Comment(label), v.Serialize(s); });
    ok = ok && SerializeParts(s, m_aoPartCoord,
                              [&s](qC2dElemCoord& v, const char* label) { return s.Comment(label), v.Serialize(s); });
    ok = ok && SerializeParts(s, m_afPartValue,
                              [&s](f32& v, const char* label) { return s.SerializeFloat(v, label); });
    ok = ok && SerializeParts(s, m_auTiles, [&s](u32 (&v)[2], const char* label) {
             return s.SerializeUInt(v[0], label) && s.SerializeUInt(v[1], "");
         });
    ok = ok && SerializeParts(s, m_abPartFlag,
                              [&s](bool& v, const char* label) { return s.SerializeBool(v, label); });
    ok = ok && s.SerializeBool(m_bPanelFlagC, "") && s.SerializeBool(m_bHideBar, "");
    ok = ok && (!Has(s, kTypeId, 2) || s.SerializeBool(m_bV2Option, ""));
    ok = ok && (!Has(s, kTypeId, 3) || s.SerializeFloat(m_fScrollValue, ""));
    // Textures are resolved only once the whole record has been read, so a failed read resolves
    // none.
    if (ok && !s.IsSaving())
        for (qCTextureRef& texture : m_aoTexture)
            ResolveIfSet(texture);
    return ok;
}

void qCUISplitScrollBarStyle::LoadResources()
{
    for (qCTextureRef& texture : m_aoTexture)
        ResolveIfSet(texture);
}

void qCUISplitScrollBarStyle::UnloadResources()
{
    for (qCTextureRef& texture : m_aoTexture)
        texture.Release();
}

Q_META_CLASS_REGISTER(qI2dElementStyle, qISerializable, MetaClassOption_Abstract, &FillBaseStyle)
Q_META_CLASS_REGISTER(qCTextStyle, qI2dElementStyle, MetaClassOption_NoCopy, &FillTextStyle)
Q_META_CLASS_REGISTER(qCUISplitPictureStyle, qI2dElementStyle, MetaClassOption_NoCopy, &FillSplitPictureStyle)
Q_META_CLASS_REGISTER(qCUISplitScrollBarStyle, qI2dElementStyle, MetaClassOption_NoCopy, &FillScrollBarStyle)
