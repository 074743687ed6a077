/*
 * Stores the dialog classes and manages their actors, text, voice and characters. Each Serialize
 * handles its base class first and then its own members, gated by the minor version of its own
 * class, so the versions of base and derived class advance independently. The order of the calls
 * is the stored layout. LoadResources is a separate step that gives the actor pickers their owner
 * and brings in text and voice.
 */
#include "game/cutscenes/Dialog.h"

#include "game_framework/StateSaveOwnership.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
template <class T>
void FillDialogClass(qIMetaClass* meta, const char* label)
{
    // The version set here is the one the Serialize methods read back through s_pMetaClass when
    // saving, so raising T's constants changes what is written.
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<>(label));
    metaClass->SetVersion(T::kVersionMajor, T::kVersionMinor);
}
void FillDialogBase(qIMetaClass* meta)
{
    FillDialogClass<qIDialogBase>(meta, "Dialog Base");
}
void FillDialogLine(qIMetaClass* meta)
{
    FillDialogClass<qCDialogLine>(meta, "Dialog Line");
}
void FillDialogInterlude(qIMetaClass* meta)
{
    FillDialogClass<qCDialogInterlude>(meta, "Dialog Interlude");
}
void FillDialogAnimated(qIMetaClass* meta)
{
    FillDialogClass<qCDialogAnimated>(meta, "Dialog Animated");
}

// The minor version that gates the class's later members (all of them when writing).
u32 StoredMinor(qISerializer& s, u32 typeId, u32 current)
{
    return s.IsSaving() ? current : s.GetClassVersion(typeId).m_uMinor;
}
} // namespace

Q_META_CLASS_REGISTER(qIDialogBase, qISerializable, MetaClassOption_Abstract, &FillDialogBase)
Q_META_CLASS_REGISTER(qCDialogLine, qIDialogBase, MetaClassOption_NoCopy, &FillDialogLine)
Q_META_CLASS_REGISTER(qCDialogInterlude, qIDialogBase, MetaClassOption_None, &FillDialogInterlude)
Q_META_CLASS_REGISTER(qCDialogAnimated, qCDialogLine, MetaClassOption_NoCopy, &FillDialogAnimated)

bool qIDialogBase::Serialize(qISerializer& s)
{
    const u32 minor = StoredMinor(s, kTypeId, s_pMetaClass->GetClassVersion().m_u16Minor);
    if (!s.IsSaving() && !s.IsReleasing() && minor == 1)
    {
        // Cleared first, so that the list holds exactly the one stored actor whatever it held
        // before.
        m_vActorPickers.Clear();
        return s.SerializeObject(*m_vActorPickers.AppendDefault(), "");
    }
    if (s.IsSaving() && minor == 1)
    {
        // The 1.1 layout held one actor: the first.
        qCEntityCpntPicker none;
        return s.SerializeObject(m_vActorPickers.IsEmpty() ? none : m_vActorPickers[0], "");
    }
    // Minor 0 stores no actors and succeeds with the list untouched; from 2 on the whole list is
    // stored.
    return minor < 2 || SerializeVector(s, m_vActorPickers);
}

void qIDialogBase::LoadResources(qIEntityCpntSettings* owner)
{
    // Pickers read or appended after this call get their owner only at the next one.
    for (qCEntityCpntPicker& picker : m_vActorPickers)
        picker.m_pOwner = owner;
}

bool qCDialogLine::Serialize(qISerializer& s)
{
    if (!qIDialogBase::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, kTypeId, s_pMetaClass->GetClassVersion().m_u16Minor);
    // Text and voice come with minor 1, the minimum duration with minor 2. Loading a 1.1 line
    // therefore succeeds after the voice, and m_fMinDuration keeps its value.
    if (minor >= 1 && (!m_lsText.Serialize(s) || !s.SerializeObject(m_oVoiceEvent, "")))
        return false;
    return minor < 2 || s.SerializeFloat(m_fMinDuration, "");
}

void qCDialogLine::LoadResources(qIEntityCpntSettings* owner)
{
    qIDialogBase::LoadResources(owner);
    m_lsText.AcquireResource();
    // An event that is already loaded is not loaded again; the text is acquired on every call.
    if (!m_oVoiceEvent.IsLoaded())
        m_oVoiceEvent.Load();
}

void qCDialogLine::UnloadResources()
{
    if (m_oVoiceEvent.IsLoaded())
        m_oVoiceEvent.Unload();
    m_lsText.ReleaseResource();
}

f32 qCDialogLine::GetDuration() const
{
    // A line without voice reports 0; m_fMinDuration plays no part here, so a caller has to apply
    // it.
    if (!HasVoice())
        return 0.0f;
    // The length is read from the event's description; reading changes nothing.
    return const_cast<qCFModDataDrivenEvent&>(m_oVoiceEvent).GetLength();
}

bool qCDialogInterlude::Serialize(qISerializer& s)
{
    if (!qIDialogBase::Serialize(s))
        return false;
    return StoredMinor(s, kTypeId, s_pMetaClass->GetClassVersion().m_u16Minor) < 1 || s.SerializeFloat(m_fDuration, "");
}

qCDialogAnimated::~qCDialogAnimated()
{
    // The list owns its characters through plain pointers. A copy of the dialog sharing them would
    // delete them twice, which is why the NoCopy option above matters.
    DeleteOwned(m_vpCharacters);
}

bool qCDialogAnimated::Serialize(qISerializer& s)
{
    // The characters are stored in every version, m_oCharacter only from minor 1.
    if (!qCDialogLine::Serialize(s) || !SerializeOwnedVector(s, m_vpCharacters, this))
        return false;
    return StoredMinor(s, kTypeId, s_pMetaClass->GetClassVersion().m_u16Minor) < 1 || s.SerializeObject(m_oCharacter, "");
}

// With duplicate names the first in list order wins, and null entries are skipped. The result
// still belongs to the dialog, so the caller must not delete it.
qCDialogAnimatedCharacter* qCDialogAnimated::FindCharacter(const qCTStringRef<>& name) const
{
    for (qCDialogAnimatedCharacter* character : m_vpCharacters)
        if (character && character->m_sName == name)
            return character;
    return nullptr;
}
