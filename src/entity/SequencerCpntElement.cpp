/*
 * Implements the elements that connect a sequencer track to a component of an entity. The activate
 * element stores a mode and a component picker; its owner, track and state callback are not part
 * of the stored data and arrive through Bind. GetTargetCpnt then asks the picker for the component
 * in a given entity, and the label is built from the mode and the picker's names. Before Bind,
 * SetState does nothing, because the track and callback are null.
 */
#include "entity/SequencerCpntElement.h"

#include "entity/Entity.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

namespace
{
void FillMode(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {qSActivateEntityCpntTrackSequencerMode::Activate, "Activate", nullptr},
        {qSActivateEntityCpntTrackSequencerMode::Deactivate, "Deactivate", nullptr},
        {qSActivateEntityCpntTrackSequencerMode::Link, "Link", nullptr},
    };
    FillEnumMetaClass(meta, "qSActivateEntityCpntTrackSequencerMode", "Activate EntityCpnt Track Sequencer Mode",
                      kValues, qSActivateEntityCpntTrackSequencerMode::Count);
}

void FillSequencerCpntElement(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Activate Component Element"_qs);
}

void FillActivateEntityCpntTrackSequencer(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Activate entity cpnt"_qs);
}

const char* ModeName(u32 mode)
{
    // Indexed by the enum's values, so the order must follow Activate 0, Deactivate 1, Link 2. A
    // larger value gives an empty name instead of reading past the table.
    static const char* const kNames[] = {"Activate", "Deactivate", "Link"};
    return mode < 3 ? kNames[mode] : "";
}
} // namespace

Q_META_ENUM_REGISTER(qSActivateEntityCpntTrackSequencerMode::EType, &FillMode)
Q_META_CLASS_REGISTER(qCSequencerCpntElement, qISerializable, MetaClassOption_None, &FillSequencerCpntElement)
Q_META_CLASS_REGISTER(qCActivateEntityCpntTrackSequencer, qCSequencerCpntElement, MetaClassOption_None,
                      &FillActivateEntityCpntTrackSequencer)

qIEntityCpnt* qCSequencerCpntElement::GetTargetCpnt(const qCEntity*) const
{
    return nullptr;
}

qIMetaClass* qCSequencerCpntElement::GetFirstElementClass()
{
    qIMetaClass* first = nullptr;
    // The callback overwrites first whenever it is called, so getting the first class depends on
    // its true return ending the walk.
    ForEachMetaClassOfKind(
        s_pMetaClass,
        [](void* data, qIMetaClass* meta) {
            *static_cast<qIMetaClass**>(data) = meta;
            return true;
        },
        &first);
    return first;
}

bool qCActivateEntityCpntTrackSequencer::Serialize(qISerializer& s)
{
    // The order of these calls is the stored layout: mode, picker, then the owner reference. Link,
    // value 2, is the highest mode accepted, so the Count value 3 is refused.
    if (!qCSequencerCpntElement::Serialize(s) ||
        !SerializeBoundedWord(s, m_eMode, qSActivateEntityCpntTrackSequencerMode::Link, true,
                              "an activation element's mode") ||
        !s.SerializeObject(m_oPicker, ""))
        return false;
    // Binding sets the owner: the stored reference is always null, so that saving an element never
    // pulls the owner (perhaps an object embedded in another) into the file a second time.
    qISerializable* owner = nullptr;
    if (!s.SerializeReference(&owner, ""))
        return false;
    // A reference read from a file is not kept by the element, so what was read is given up here.
    // m_pSettingsOwner stays as Bind left it.
    if (!s.IsSaving() && !s.IsReleasing())
        s._ReleaseReference(owner);
    return true;
}

void qCActivateEntityCpntTrackSequencer::Bind(const qSSequencerElementBinding& binding)
{
    // The two owners differ: the first is the owner of the embedding settings, the second is those
    // settings themselves, which the picker needs. The pointers are only borrowed.
    m_pSettingsOwner = binding.m_pSettingsOwner;
    m_oPicker.m_pOwner = binding.m_pPickerOwner;
    m_pfnSetState = binding.m_pfnSetState;
    m_pTrack = binding.m_pTrack;
}

qIEntityCpnt* qCActivateEntityCpntTrackSequencer::GetTargetCpnt(const qCEntity* entity) const
{
    return entity ? m_oPicker.Pick(entity) : nullptr;
}

void qCActivateEntityCpntTrackSequencer::GetClassLabel(qCTString<qChar>& out) const
{
    out.Clear();
    static const u32 kEmptyNameId = qCHashId(""_qs).GetId();
    const qCHashId& main = m_oPicker.m_oMainId;
    const qCHashId& alternative = m_oPicker.m_oAlternativeId;
    const qCHashId* name = main.GetId() == 0                                              ? nullptr
                           : main.GetId() == kEmptyNameId && alternative.GetId() != 0 ? &alternative
                                                                                      : &main;
    // The separator is written even without a name: mode Link with a main id of 0 gives "Link::".
    out.Append(qCTStringRef<qChar>(ModeName(m_eMode)));
    out.Append("::"_qs);
    if (name)
        out.Append(name->GetNameString());
    if (out.IsEmpty())
        qCSequencerCpntElement::GetClassLabel(out);
}
