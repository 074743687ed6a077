/*
 * Runs one dialog item between two actors and deactivates itself once they are no longer partners.
 * ResolveLinks picks the actors, OnActivate asks the first actor's dialog context to start the
 * item, and PostUpdate watches the first actor's partner from then on. The flag m_bStarted records
 * whether this component has a conversation of its own to end. The settings own the item and only
 * lend it to the context.
 */
#include "game/cutscenes/TkConversation.h"

#include "game/cutscenes/TkDialogActor.h"
#include "game/cutscenes/TkDialogSceneContext.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillConversationSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Conversation"_qs);
    metaClass->SetVersion(qCTkEntityCpntConversationSettings::kVersionMajor,
                          qCTkEntityCpntConversationSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntConversationSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillConversationSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntConversation, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkEntityCpntConversationSettings::qCTkEntityCpntConversationSettings()
    : m_oFirstActorPicker(this), m_oSecondActorPicker(this), m_pItem(new qCTkDialogItem())
{
    m_oFirstActorPicker.m_pRequiredClass = qCTkEntityCpntDialogActor::GetStaticMetaClass();
    m_oSecondActorPicker.m_pRequiredClass = qCTkEntityCpntDialogActor::GetStaticMetaClass();
}

qCTkEntityCpntConversationSettings::~qCTkEntityCpntConversationSettings()
{
    delete m_pItem;
}

bool qCTkEntityCpntConversationSettings::Serialize(qISerializer& s)
{
    // The item is read in place into the object made by the constructor, so no pointer or presence
    // mark is stored. There is no version test because 1.0 is the only layout.
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oFirstActorPicker, "") &&
           s.SerializeObject(m_oSecondActorPicker, "") && s.SerializeObject(*m_pItem, "");
}

const qIMetaClass* qCTkEntityCpntConversationSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntConversation::s_pMetaClass;
}

void qCTkEntityCpntConversationSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    // The item gets these component settings as its owner, not the entity settings passed in.
    m_pItem->LoadResources(this);
}

void qCTkEntityCpntConversationSettings::UnloadResources()
{
    m_pItem->UnloadResources();
    qIEntityCpntSettings::UnloadResources();
}

void qCTkEntityCpntConversation::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntConversationSettings*>(m_pSettings);
    const qIMetaClass* actor = qCTkEntityCpntDialogActor::GetStaticMetaClass();
    // The casts rely on the actor class given to PickOfType. Without settings both actors stay
    // null.
    m_pFirst = settings ? static_cast<qCTkEntityCpntDialogActor*>(settings->m_oFirstActorPicker.PickOfType(m_pEntity, actor))
                        : nullptr;
    m_pSecond = settings
                    ? static_cast<qCTkEntityCpntDialogActor*>(settings->m_oSecondActorPicker.PickOfType(m_pEntity, actor))
                    : nullptr;
}

void qCTkEntityCpntConversation::UnresolveLinks()
{
    m_pFirst = m_pSecond = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntConversation::OnActivate()
{
    const auto* settings = static_cast<const qCTkEntityCpntConversationSettings*>(m_pSettings);
    qCTkDialogSceneContext* context = m_pFirst ? m_pFirst->GetDialogContext() : nullptr;
    // Only the first actor and its context are tested here; the second is passed on as it is, even
    // when null.
    m_bStarted = settings && context && context->TryStartConversation(m_pFirst, m_pSecond, settings->m_pItem);
    // Registered even after a failed start: the first PostUpdate then finds m_bStarted false and
    // deactivates the component, so whatever is linked to its end still follows.
    RegisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntConversation::OnDeactivate()
{
    UnregisterPostUpdate(kPostUpdatePriority);
    // Only a conversation started here is ended; otherwise one that the first actor holds for
    // another reason would be cut off.
    if (m_bStarted && m_pFirst && m_pFirst->GetDialogContext())
        m_pFirst->GetDialogContext()->EndConversationsOf(m_pFirst);
    m_bStarted = false;
}

void qCTkEntityCpntConversation::PostUpdate(const qSTime&)
{
    // The partner link is the sign that the conversation lives. If the first actor has moved on to
    // a third one, clearing m_bStarted before Deactivate keeps OnDeactivate from ending that newer
    // conversation.
    if (!m_bStarted || !m_pFirst || m_pFirst->GetPartner() != m_pSecond)
    {
        m_bStarted = false;
        Deactivate();
    }
}
