#include "game/cutscenes/TkCutsceneCharacters.h"

#include "animation/DialogAnimated.h"
#include "entity/Entity.h"
#include "game/core/TkEnums.h"
#include "game/core/TkGameScene.h"
#include "game/cutscenes/Dialog.h"
#include "game/cutscenes/TkCutsceneContexts.h"
#include "game/cutscenes/TkCutsceneDialog.h"
#include "game/cutscenes/TkDialogActor.h"
#include "game/player/TkCharacterController.h"
#include "game_framework/StateSaveOwnership.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
template <u16 Minor>
void Fill(qIMetaClass* meta, const char* label, bool category)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<>(label));
    metaClass->SetVersion(1, Minor);
    if (category)
        AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillCharacter(qIMetaClass* meta)
{
    Fill<0>(meta, "Tiklins Cutscene Character", false);
}
void FillDatabase(qIMetaClass* meta)
{
    Fill<0>(meta, "Tiklins Cutscene Characters Database Go", false);
}
void FillHandlerSettings(qIMetaClass* meta)
{
    Fill<qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings::kVersionMinor>(
        meta, "Tiklins Cutscene Characters Animations Handler", true);
}

template <class T>
T* FindOn(const qCEntity* entity)
{
    return entity ? static_cast<T*>(entity->FindCpnt(T::GetStaticMetaClass())) : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkCutsceneCharacter, qISerializable, MetaClassOption_NoCopy, &FillCharacter)
Q_META_CLASS_REGISTER(qCTkCutsceneCharactersDatabaseGo, qIImmaterialGo, MetaClassOption_NoCopy, &FillDatabase)
Q_META_CLASS_REGISTER(qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings, qIEntityCpntSettings,
                      MetaClassOption_NoCopy, &FillHandlerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntCutsceneCharactersAnimationsHandler, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCTkCutsceneCharacter::Serialize(qISerializer& s)
{
    return s.SerializeString(m_sName, "") && m_oSpawner.Serialize(s);
}

qCEntity* qCTkCutsceneCharacter::GetEntity() const
{
    const auto* spawner = static_cast<const qCEntitySpawnerGo*>(m_oSpawner.GetTarget());
    return spawner ? spawner->GetEntity() : nullptr;
}

qCTkCutsceneCharactersDatabaseGo::~qCTkCutsceneCharactersDatabaseGo()
{
    DeleteOwned(m_vpCharacters);
}

bool qCTkCutsceneCharactersDatabaseGo::Serialize(qISerializer& s)
{
    return qIImmaterialGo::Serialize(s) && SerializeOwnedVector(s, m_vpCharacters, this);
}

qCTkCutsceneSceneContext* qCTkCutsceneCharactersDatabaseGo::Cutscenes() const
{
    auto* scene = dynamic_cast<qCTkGameScene*>(GetScene());
    return scene ? scene->GetCutsceneSceneContext() : nullptr;
}

void qCTkCutsceneCharactersDatabaseGo::ResolveEntries()
{
    for (qCTkCutsceneCharacter* character : m_vpCharacters)
        if (character)
        {
            character->SetRelayGo(this);
            character->m_oSpawner.Get(2);
        }
}

void qCTkCutsceneCharactersDatabaseGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    ResolveEntries();
    if (qCTkCutsceneSceneContext* cutscenes = Cutscenes())
        cutscenes->AddCharactersDatabase(this);
}

void qCTkCutsceneCharactersDatabaseGo::OnSceneChanged()
{
    qIImmaterialGo::OnSceneChanged();
    ResolveEntries();
}

void qCTkCutsceneCharactersDatabaseGo::OnExitScene()
{
    if (qCTkCutsceneSceneContext* cutscenes = Cutscenes())
        cutscenes->RemoveCharactersDatabase(this);
    for (qCTkCutsceneCharacter* character : m_vpCharacters)
        if (character)
            character->m_oSpawner.Unresolve();
    qIImmaterialGo::OnExitScene();
}

const qCTkCutsceneCharacter* qCTkCutsceneCharactersDatabaseGo::Find(const qCTString<>& name) const
{
    for (const qCTkCutsceneCharacter* character : m_vpCharacters)
        if (character && character->m_sName == name && FindOn<qCTkEntityCpntBaseController>(character->GetEntity()))
            return character;
    return nullptr;
}

qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings::qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings()
    : m_oDialogCorePicker(this)
{
    m_oDialogCorePicker.m_pRequiredClass = qCTkEntityCpntCutsceneDialogCore::GetStaticMetaClass();
}

bool qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (minor >= 1 && !s.SerializeObject(m_oDialogCorePicker, ""))
        return false;
    if (reading && (minor == 2 || minor == 3))
    {
        qCTVector<qISerializable*> dropped;
        const bool ok = SerializeOwnedObjects(s, dropped, this);
        for (qISerializable* object : dropped)
            delete object;
        if (!ok)
            return false;
    }
    return minor < 5 || s.SerializeBool(m_bLookAtSpeaker, "");
}

bool qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (qCTStringRef<qChar>(record.m_sFileName) == "qCTkEntityCpntCutsceneQuestSettings"_qs)
    {
        record.m_sFileName.Assign("qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings"_qs);
        record.m_uFileId = s_pMetaClass->GetTypeId();
        return true;
    }
    return qIEntityCpntSettings::UpgradeClassInfo(record);
}

const qIMetaClass* qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntCutsceneCharactersAnimationsHandler::s_pMetaClass;
}

qCTkEntityCpntCutsceneCharactersAnimationsHandler::~qCTkEntityCpntCutsceneCharactersAnimationsHandler()
{
    ReleaseAll();
}

void qCTkEntityCpntCutsceneCharactersAnimationsHandler::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = Settings();
    m_pDialogCore = settings ? static_cast<qCTkEntityCpntCutsceneDialogCore*>(settings->m_oDialogCorePicker.PickOfType(
                                   m_pEntity, qCTkEntityCpntCutsceneDialogCore::GetStaticMetaClass()))
                             : nullptr;
    if (!m_pDialogCore)
        return;
    using H = qCTkEntityCpntCutsceneCharactersAnimationsHandler;
    m_pDialogCore->m_oOnElementStarted.ConnectMember<&H::OnLineStarted>(this);
    m_pDialogCore->m_oOnElementEnded.ConnectMember<&H::OnLineEnded>(this);
    m_pDialogCore->m_oOnElementLeft.ConnectMember<&H::OnElementFinished>(this);
}

void qCTkEntityCpntCutsceneCharactersAnimationsHandler::UnresolveLinks()
{
    if (m_pDialogCore)
    {
        using H = qCTkEntityCpntCutsceneCharactersAnimationsHandler;
        m_pDialogCore->m_oOnElementStarted.RemoveMember<&H::OnLineStarted>(this);
        m_pDialogCore->m_oOnElementEnded.RemoveMember<&H::OnLineEnded>(this);
        m_pDialogCore->m_oOnElementLeft.RemoveMember<&H::OnElementFinished>(this);
    }
    ReleaseAll();
    m_pDialogCore = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntCutsceneCharactersAnimationsHandler::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    if (auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr)
        m_pCutsceneContext = scene->GetCutsceneSceneContext();
}

void qCTkEntityCpntCutsceneCharactersAnimationsHandler::UnbindPersistentData()
{
    m_pCutsceneContext = nullptr;
    qIEntityCpnt::UnbindPersistentData();
}

void qCTkEntityCpntCutsceneCharactersAnimationsHandler::OnLineStarted(qIDialogBase* element)
{
    if (!m_pDialogCore || !element || !m_pCutsceneContext)
        return;
    const qIMetaClass* meta = element->GetMetaClass();
    const auto* line = meta && meta->IsKindOf(qCDialogLine::GetStaticMetaClass()) ? static_cast<const qCDialogLine*>(element)
                                                                                 : nullptr;
    const u32 type = m_pDialogCore->GetCutsceneType();
    // The opening interlude of a quest dialog stages the characters too.
    if (!line && !(type == qSTkCutsceneType::Quest && m_pDialogCore->GetCurrentIndex() == 0))
        return;
    const qCTString<> speakerKey =
        line && type != qSTkCutsceneType::Grimoire ? GetDialogSpeakerKey(line->m_lsText.m_sId) : qCTString<>();
    const auto* animated = meta && meta->IsKindOf(qCDialogAnimated::GetStaticMetaClass())
                               ? static_cast<const qCDialogAnimated*>(element)
                               : nullptr;
    for (const qCTString<>& key : m_pDialogCore->GetPresentKeys())
    {
        const qCTkCutsceneCharacter* found = nullptr;
        for (const qCTkCutsceneCharactersDatabaseGo* database : m_pCutsceneContext->GetCharactersDatabases())
            if (database && (found = database->Find(key)) != nullptr)
                break;
        if (!found)
            continue;
        qCEntity* entity = found->GetEntity();
        const bool speaks = key == speakerKey;
        qSTkCutsceneRuntimeCharacter* record = speaks ? &m_oSpeaker : *m_vOthers.Append(new qSTkCutsceneRuntimeCharacter());
        record->pController = FindOn<qCTkEntityCpntBaseController>(entity);
        record->pLineCharacter = animated ? (speaks ? &animated->m_oCharacter : animated->FindCharacter(key)) : nullptr;
        record->pDialogActor = FindOn<qCTkEntityCpntDialogActor>(entity);
        record->sName = key;
        record->pController->m_oDeactivationBeginSignal
            .ConnectMember<&qCTkEntityCpntCutsceneCharactersAnimationsHandler::OnControllerDeactivating>(this);
    }
    if (m_oSpeaker.IsEmpty())
        return;
    if (m_oSpeaker.pDialogActor)
        m_oSpeaker.pDialogActor->SetTalking(true);
    if (Settings() && Settings()->m_bLookAtSpeaker)
    {
        ChoosePartner(m_oSpeaker, nullptr);
        for (qSTkCutsceneRuntimeCharacter* other : m_vOthers)
            ChoosePartner(*other, m_oSpeaker.pDialogActor);
    }
}

void qCTkEntityCpntCutsceneCharactersAnimationsHandler::ChoosePartner(qSTkCutsceneRuntimeCharacter& record,
                                                                      qCTkEntityCpntDialogActor* fallback)
{
    if (!record.pDialogActor)
        return;
    qCTkEntityCpntDialogActor* partner = nullptr;
    if (record.pLineCharacter && !record.pLineCharacter->m_sText.IsEmpty())
    {
        if (m_oSpeaker.sName == record.pLineCharacter->m_sText)
            partner = m_oSpeaker.pDialogActor;
        for (u32 i = 0; !partner && i < m_vOthers.GetCount(); ++i)
            if (m_vOthers[i]->sName == record.pLineCharacter->m_sText)
                partner = m_vOthers[i]->pDialogActor;
    }
    if (!partner)
        partner = fallback;
    if (!partner && m_vOthers.GetCount() == 1)
        partner = m_vOthers[0]->pDialogActor;
    if (partner)
        record.pDialogActor->SetPartner(partner);
}

bool qCTkEntityCpntCutsceneCharactersAnimationsHandler::InterludeFollows() const
{
    if (!m_pDialogCore || m_pDialogCore->IsDeactivating())
        return false;
    const qIDialogBase* next = m_pDialogCore->GetNextElement(false);
    return next && next->GetMetaClass() == qCDialogInterlude::GetStaticMetaClass();
}

void qCTkEntityCpntCutsceneCharactersAnimationsHandler::OnLineEnded(qIDialogBase*)
{
    if (m_oSpeaker.pDialogActor)
        m_oSpeaker.pDialogActor->SetTalking(false);
}

void qCTkEntityCpntCutsceneCharactersAnimationsHandler::OnElementFinished(qIDialogBase*)
{
    if (InterludeFollows())
        return;
    if (!m_oSpeaker.IsEmpty() && Settings() && Settings()->m_bLookAtSpeaker)
    {
        if (m_oSpeaker.pDialogActor)
            m_oSpeaker.pDialogActor->SetPartner(nullptr);
        for (qSTkCutsceneRuntimeCharacter* other : m_vOthers)
            if (other->pDialogActor)
                other->pDialogActor->SetPartner(nullptr);
    }
    ReleaseAll();
}

void qCTkEntityCpntCutsceneCharactersAnimationsHandler::Disconnect(qSTkCutsceneRuntimeCharacter& record)
{
    if (record.pController)
        record.pController->m_oDeactivationBeginSignal
            .RemoveMember<&qCTkEntityCpntCutsceneCharactersAnimationsHandler::OnControllerDeactivating>(this);
}

void qCTkEntityCpntCutsceneCharactersAnimationsHandler::ReleaseAll()
{
    Disconnect(m_oSpeaker);
    m_oSpeaker.Reset();
    m_oSpeaker.pController = nullptr;
    for (qSTkCutsceneRuntimeCharacter* other : m_vOthers)
    {
        Disconnect(*other);
        delete other;
    }
    m_vOthers.Clear();
}

void qCTkEntityCpntCutsceneCharactersAnimationsHandler::OnControllerDeactivating(qIEntityCpnt* controller)
{
    if (controller == m_oSpeaker.pController)
    {
        Disconnect(m_oSpeaker);
        m_oSpeaker.Reset();
        m_oSpeaker.pController = nullptr;
        return;
    }
    for (u32 i = 0; i < m_vOthers.GetCount(); ++i)
        if (m_vOthers[i]->pController == controller)
        {
            Disconnect(*m_vOthers[i]);
            delete m_vOthers[i];
            m_vOthers.RemoveAt(i);
            return;
        }
}
