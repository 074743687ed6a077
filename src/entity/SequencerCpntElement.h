// Elements of entity-component track sequencers: each names the component of an entity that its
// track drives. The activate element picks it by name through a component picker.
#pragma once

#include "entity/EntityCpntSettings.h"
#include "meta/EnumMetaClass.h"

class qCEntity;
class qIEntityCpnt;
class qCSequencerTrack; // the cinematics layer's: elements keep it and hand it back, never look inside

struct qSActivateEntityCpntTrackSequencerMode
{
    enum EType : u32
    {
        Activate = 0,
        Deactivate = 1,
        Link = 2,
        Count = 3,
    };
};

Q_META_ENUM(qSActivateEntityCpntTrackSequencerMode::EType, 0x128BE261u)

// What a document gives the elements of its activation tracks when it binds them.
struct qSSequencerElementBinding
{
    qISerializable* m_pSettingsOwner = nullptr;     // the owner of the settings that embed the document
    qIEntityCpntSettings* m_pPickerOwner = nullptr; // the embedding settings
    qCSequencerTrack* m_pTrack = nullptr;
    void (*m_pfnSetState)(qCSequencerTrack* track, i32 state) = nullptr;
};

class qCSequencerCpntElement : public qISerializable
{
    Q_META_CLASS(qCSequencerCpntElement, 0x14164C25u)

public:
    // Nothing is stored.
    bool Serialize(qISerializer& s) override { return qISerializable::Serialize(s); }
    virtual void Bind(const qSSequencerElementBinding& binding) { (void)binding; }
    // The component of entity the element drives (GetTargetCpnt); none in the base.
    virtual qIEntityCpnt* ResolveCpnt(const qCEntity* entity) const { return GetTargetCpnt(entity); }
    virtual qIEntityCpnt* GetTargetCpnt(const qCEntity* entity) const;
    // Records a state at the document's current frame on the bound track.
    void SetState(i32 state) const
    {
        if (m_pTrack && m_pfnSetState)
            m_pfnSetState(m_pTrack, state);
    }

    // The first registered element class but the base (registration order); null when none.
    static qIMetaClass* GetFirstElementClass();

    qCSequencerTrack* m_pTrack = nullptr; // not stored
    void (*m_pfnSetState)(qCSequencerTrack* track, i32 state) = nullptr;
};

class qCActivateEntityCpntTrackSequencer : public qCSequencerCpntElement
{
    Q_META_CLASS(qCActivateEntityCpntTrackSequencer, 0x0FC5942Du)

public:
    qCActivateEntityCpntTrackSequencer() = default;
    qCActivateEntityCpntTrackSequencer(const qCActivateEntityCpntTrackSequencer&) = default;

    // The mode (refused above 2), the picker, the settings owner (stored as null: binding
    // sets it).
    bool Serialize(qISerializer& s) override;
    void Bind(const qSSequencerElementBinding& binding) override;
    // The component m_oPicker designates in entity; null when none.
    qIEntityCpnt* GetTargetCpnt(const qCEntity* entity) const override;
    // "<mode>::<component name>".
    void GetClassLabel(qCTString<qChar>& out) const override;

    qSActivateEntityCpntTrackSequencerMode::EType m_eMode = qSActivateEntityCpntTrackSequencerMode::Activate;
    qCEntityCpntPicker m_oPicker;
    qISerializable* m_pSettingsOwner = nullptr; // not owned
};
