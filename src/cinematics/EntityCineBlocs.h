// What cinematic blocs use to act on entities: the selector that names their entity ("This
// entity", the one whose component owns the cinematic, or one found by a retriever), the bloc that
// suspends entity sectorization for its span, and the blocs that teleport an entity to a locator
// and send it (or the whole scene) a named event.
#pragma once

#include "game_framework/Cinematic.h"
#include "entity/EntityRetriever.h"
#include "game_framework/GameProbe.h"
#include "game_objects/PosRotGo.h"
#include "entity/EntityCpntSettings.h"
#include "kernel/hashing/HashId.h"
#include "meta/EnumMetaClass.h"
#include "meta/GoPtr.h"

class qCCineEntityRetrieverSelector : public qCEntityRetrieverSelector
{
    Q_META_CLASS(qCCineEntityRetrieverSelector, 0x12C09D0Bu)

public:
    qCCineEntityRetrieverSelector() = default;
    // The relay target, the bloc (and so its cinematic) and the flag; the retriever is the copy's own.
    qCCineEntityRetrieverSelector(const qCCineEntityRetrieverSelector& other) = default;

    // The retriever, then the this-entity flag.
    bool Serialize(qISerializer& s) override;
    // "This entity" when the flag is set, else the retriever's label.
    void GetClassLabel(qCTString<qChar>& out) const override;
    // With the flag: the entity of the component that owns the bloc's cinematic, or null when the
    // bloc is not owned by an entity. Otherwise the retriever's answer.
    qCEntity* Retrieve() override;
    // With the flag, pass 0 only: a warning when the bloc is not owned by an entity. Otherwise the
    // retriever's check.
    void CheckSelector(u32 pass, qCCheckReport& report, const qIBase* object) override;

    void SetBloc(qICineBloc* bloc) { m_pBloc = bloc; }
    qICineBloc* GetBloc() const { return m_pBloc; }

    bool m_bThisEntity = true;

private:
    qICineBloc* m_pBloc = nullptr; // the owning bloc; not owned
};

// While its span plays nothing casts shadows (the renderer's process-wide switch); its stop turns
// them on whatever they were before, so overlapping blocs end the effect at the first stop.
class qCDisableShadowCineBloc : public qIDurationCineBloc
{
    Q_META_CLASS(qCDisableShadowCineBloc, 0x11EDA729u)

public:
    qCDisableShadowCineBloc() : qIDurationCineBloc(1.0f) {}

    void OnStart(const qSTime& time) override;
    void OnStop(const qSTime& time) override;
};

// While its span plays, every spawner of every sector of the cinematic's scene runs.
class qCDisableEntitySectorizationCineBloc : public qIDurationCineBloc
{
    Q_META_CLASS(qCDisableEntitySectorizationCineBloc, 0x11BBD782u)

public:
    qCDisableEntitySectorizationCineBloc() : qIDurationCineBloc(1.0f) {}

    // Suspends sectorization in the scene's entity context unless it is suspended already.
    void OnStart(const qSTime& time) override;
    // Resumes it when it is suspended.
    void OnStop(const qSTime& time) override;
};

// The blocs that reach their entity through a selector: it is bound to the cinematic's scene from
// Activate to Deactivate (a missing retriever becomes the spawner one) and its pointers resolve
// through the bloc.
class qISelectorCineBlocPart
{
public:
    explicit qISelectorCineBlocPart(qICineBloc* bloc) : m_pBloc(bloc) {}

    void BindSelector();
    void UnbindSelector();
    void ReresolveSelector();

    qCCineEntityRetrieverSelector m_oSelector;

private:
    qICineBloc* m_pBloc; // the bloc this is a part of
};

// Moves its entity to the locator's world position and rotation when it starts.
class qCEntityTeleportCineBloc : public qIInstantCineBloc, public qISelectorCineBlocPart
{
    Q_META_CLASS(qCEntityTeleportCineBloc, 0x12C387DBu)

public:
    qCEntityTeleportCineBloc() : qISelectorCineBlocPart(this) {}
    qCEntityTeleportCineBloc(const qCEntityTeleportCineBloc&) = delete;
    qCEntityTeleportCineBloc& operator=(const qCEntityTeleportCineBloc&) = delete;

    // The bloc, the selector, the locator.
    bool Serialize(qISerializer& s) override;
    // "Teleport '<entity>' to '<locator>'" once the locator is found, else the class label.
    void GetClassLabel(qCTString<qChar>& out) const override;
    // The selector's check, then (pass 0) the locator's, as "TeleportCineBloc".
    void Check(u32 pass, qCCheckReport& report, const qIBase* object) override;
    void Activate() override;
    void OnSceneChanged() override;
    void Deactivate() override;
    void OnStart(const qSTime& time) override;

    qCTGoPtrImpl<qCPosRotGo> m_pTarget{this, 3};
};

// Sends its event to its entity, or to every entity of the scene, when it starts.
class qCEntityNamedEventSenderCineBloc : public qIInstantCineBloc, public qISelectorCineBlocPart
{
    Q_META_CLASS(qCEntityNamedEventSenderCineBloc, 0x12C22CDBu)

public:
    static constexpr u16 kVersionMinor = 1;

    qCEntityNamedEventSenderCineBloc() : qISelectorCineBlocPart(this) {}
    qCEntityNamedEventSenderCineBloc(const qCEntityNamedEventSenderCineBloc&) = delete;
    qCEntityNamedEventSenderCineBloc& operator=(const qCEntityNamedEventSenderCineBloc&) = delete;

    // The bloc, the scene flag (1.1), the selector, the event name.
    bool Serialize(qISerializer& s) override;
    // "Send <event> event to <Game Scene | entity>"; the class label without an event name.
    void GetClassLabel(qCTString<qChar>& out) const override;
    // The selector's check, then (pass 0) "EventName is empty".
    void Check(u32 pass, qCCheckReport& report, const qIBase* object) override;
    void Activate() override;
    void Deactivate() override;
    void OnStart(const qSTime& time) override;
    virtual bool IsSentToGameScene() const { return m_bToGameScene; }

    qCTString<qChar> m_sEventName;
    bool m_bToGameScene = false;
};

// What the activate-component bloc does with its component.
struct qSActivateEntityCpntCineBlocMode
{
    enum EType : u32
    {
        Activate = 0,
        Deactivate = 1,
        // Activated when the bloc starts, deactivated when it stops: the bloc has a duration.
        Link = 2,
    };
};
Q_META_ENUM(qSActivateEntityCpntCineBlocMode::EType, 0x128BE260u)

class qIEntityCpnt;

// Activates or deactivates a component of its entity when it starts (and, linked, deactivates it
// when it stops): a component of the owning entity named by the picker, or one of a retrieved
// entity named by its settings' name.
class qCActivateEntityCpntCineBloc : public qICineBloc, public qISelectorCineBlocPart
{
    Q_META_CLASS(qCActivateEntityCpntCineBloc, 0x0FC5942Cu)

public:
    static constexpr u16 kVersionMinor = 2;

    qCActivateEntityCpntCineBloc() : qISelectorCineBlocPart(this) {}
    qCActivateEntityCpntCineBloc(const qCActivateEntityCpntCineBloc&) = delete;
    qCActivateEntityCpntCineBloc& operator=(const qCActivateEntityCpntCineBloc&) = delete;

    // The bloc; the mode (1.0 files: a bool, true for Activate, false for Link); the link
    // duration; the picker; from 1.2 the selector and the component name.
    bool Serialize(qISerializer& s) override;
    // "<mode>::<picker name>" for this entity, "<mode> <entity>::<name>" for another, else the
    // class label.
    void GetClassLabel(qCTString<qChar>& out) const override;
    const qCTString<qChar>& GetEditorIcon() const override;
    bool HasDuration() const override { return m_eMode == qSActivateEntityCpntCineBlocMode::Link; }
    f32 GetDuration() const override { return HasDuration() ? m_fLinkDuration : 0.0f; }
    void SetDuration(f32 duration) override { m_fLinkDuration = duration; }
    // The selector's check; then "<settings>::ActivateEntityCpntCineBloc : cpnt picker is empty".
    void Check(u32 pass, qCCheckReport& report, const qIBase* object) override;
    // Binds the selector; the picker picks among the owning settings.
    void Activate() override;
    void OnSceneChanged() override;
    void Deactivate() override;
    void OnStart(const qSTime& time) override;
    void OnStop(const qSTime& time) override;

    // The component the bloc acts on now; null when there is none.
    qIEntityCpnt* FindTargetCpnt() const;

    qSActivateEntityCpntCineBlocMode::EType m_eMode = qSActivateEntityCpntCineBlocMode::Activate;
    f32 m_fLinkDuration = 1.0f;
    qCEntityCpntPicker m_oCpntPicker;
    qCHashId m_oCpntName;

private:
    bool IsPickerEmpty() const;
    qIEntityCpntSettings* OwnerSettings() const;
};
