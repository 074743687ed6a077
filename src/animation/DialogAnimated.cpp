/*
 * Loads, saves and deep-copies the animation lists of dialog characters. A character owns its
 * animation records, each of which embeds a layer record, and every Serialize asks
 * DialogStoredVersion which layout applies. Fields that older layouts held and the records no
 * longer keep are read into locals and dropped, which leaves the stream at the right place for the
 * next value.
 */
#include "animation/DialogAnimated.h"

#include "game_framework/StateSaveOwnership.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
// Registers the same version constants that T's Serialize passes on, so the version written with a
// class matches its layout.
template <class T>
void FillDialogRecord(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    if (label)
        metaClass->SetLabel(qCTStringRef<>(label));
    metaClass->SetVersion(T::kVersionMajor, T::kVersionMinor);
}
void FillDialogLayer(qIMetaClass* meta)
{
    FillDialogRecord<qCDialogAnimatedCharacterLayerAnimation>(meta, nullptr);
}
void FillDialogAnimation(qIMetaClass* meta)
{
    FillDialogRecord<qCDialogAnimatedCharacterAnimation>(meta, "Animation");
}
void FillDialogCharacter(qIMetaClass* meta)
{
    FillDialogRecord<qCDialogAnimatedCharacter>(meta, "Character");
}

// Saving reports the current version, so one set of version tests serves both directions.
qSClassInfo DialogStoredVersion(qISerializer& s, u32 typeId, u16 major, u16 minor)
{
    if (s.IsSaving())
    {
        qSClassInfo v;
        v.m_uMajor = major;
        v.m_uMinor = minor;
        return v;
    }
    return s.GetClassVersion(typeId);
}
} // namespace

Q_META_CLASS_REGISTER(qCDialogAnimatedCharacterLayerAnimation, qISerializable, MetaClassOption_None, &FillDialogLayer)
Q_META_CLASS_REGISTER(qCDialogAnimatedCharacterAnimation, qISerializable, MetaClassOption_None, &FillDialogAnimation)
Q_META_CLASS_REGISTER(qCDialogAnimatedCharacter, qISerializable, MetaClassOption_None, &FillDialogCharacter)

bool qCDialogAnimatedCharacterLayerAnimation::Serialize(qISerializer& s)
{
    const qSClassInfo v = DialogStoredVersion(s, kTypeId, kVersionMajor, kVersionMinor);
    if (!s.SerializeUInt(m_uAnimation, nullptr))
        return false;
    // Only a minor 0 file carries the two extra values below; saving never writes them.
    if (s.IsSaving() || v.m_uMinor != 0)
        return true;
    f32 dropped = 0.0f;
    u32 droppedWord = 0;
    return s.SerializeFloat(dropped, nullptr) && s.SerializeUInt(droppedWord, nullptr);
}

bool qCDialogAnimatedCharacterAnimation::Serialize(qISerializer& s)
{
    const qSClassInfo v = DialogStoredVersion(s, kTypeId, kVersionMajor, kVersionMinor);
    u32 kind = m_eFaceAnim;
    if (!s.SerializeUInt(kind, nullptr))
        return false;
    // Checked before the member is assigned, so an unknown kind fails the load and leaves the old
    // value in place.
    if (!s.IsSaving() && kind >= kKindCount)
    {
        s.ReportError("an animation kind of %u where 0 to 8 are known", kind);
        return false;
    }
    m_eFaceAnim = kind;
    if (!s.SerializeObject(m_oLayerAnimation, nullptr))
        return false;
    if (s.IsSaving() || v.m_uMinor != 0)
        return true;
    bool droppedFlag = false;
    qCDialogAnimatedCharacterLayerAnimation dropped;
    // A minor 0 record ends with a flag, a second layer and another flag, in that order; the
    // nested layer handles its own version.
    return s.SerializeBool(droppedFlag, nullptr) && s.SerializeObject(dropped, nullptr) &&
           s.SerializeBool(droppedFlag, nullptr);
}

qCDialogAnimatedCharacter::qCDialogAnimatedCharacter(const qCDialogAnimatedCharacter& other)
    : qISerializable(other), m_bFlag(other.m_bFlag), m_sName(other.m_sName), m_sLookAtName(other.m_sLookAtName)
{
    CopyAnimations(other);
}

qCDialogAnimatedCharacter& qCDialogAnimatedCharacter::operator=(const qCDialogAnimatedCharacter& other)
{
    // Without this test, self-assignment would delete the very animations it is about to copy.
    if (this != &other)
    {
        m_bFlag = other.m_bFlag;
        m_sName = other.m_sName;
        m_sLookAtName = other.m_sLookAtName;
        // CopyAnimations only appends, so the old records have to go first.
        DeleteOwned(m_vpAnimations);
        CopyAnimations(other);
    }
    return *this;
}

qCDialogAnimatedCharacter::~qCDialogAnimatedCharacter()
{
    DeleteOwned(m_vpAnimations);
}

// Copies each record, so the two characters never share one and each can delete its own. Null
// entries are kept as null, which preserves count and positions, and each copy gets this character
// as its holder instead of the source.
void qCDialogAnimatedCharacter::CopyAnimations(const qCDialogAnimatedCharacter& other)
{
    for (const qCDialogAnimatedCharacterAnimation* animation : other.m_vpAnimations)
    {
        qCDialogAnimatedCharacterAnimation* copy = animation ? new qCDialogAnimatedCharacterAnimation(*animation) : nullptr;
        if (copy)
            copy->_SetOwningHolder(this);
        m_vpAnimations.Append(copy);
    }
}

bool qCDialogAnimatedCharacter::Serialize(qISerializer& s)
{
    const qSClassInfo v = DialogStoredVersion(s, kTypeId, kVersionMajor, kVersionMinor);
    if (!s.SerializeString(m_sName, nullptr) || !SerializeOwnedVector(s, m_vpAnimations, this))
        return false;
    // Minor 0 ends after the animations, minor 1 adds the flag and minor 2 the look-at name. A
    // field absent from the file keeps its current value.
    if (v.m_uMinor >= 1 && !s.SerializeBool(m_bFlag, nullptr))
        return false;
    return v.m_uMinor < 2 || s.SerializeString(m_sLookAtName, nullptr);
}
