#include "game/player/TkInteractors.h"

#include "entity/Entity.h"
#include "game_framework/GameScene.h"
#include "meta/MetaClass.h"

namespace
{
void FillSettings(qIMetaClass* meta, const char* label, bool tiklins)
{
    static_cast<qCMetaClass*>(meta)->SetLabel(qCTStringRef<qChar>(label));
    if (tiklins)
        AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillInteractorSettings(qIMetaClass* meta) { FillSettings(meta, "Tiklins interactor", true); }
void FillPlayerInteractorSettings(qIMetaClass* meta) { FillSettings(meta, "TiklinsPlayer Interactor", true); }
void FillInteractorVuduSettings(qIMetaClass* meta) { FillSettings(meta, "Tiklins Interactor Vudu", true); }
void FillInteractorAttackSettings(qIMetaClass* meta) { FillSettings(meta, "Interactor Attack", false); }
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntInteractorSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillInteractorSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntInteractor, qIEntityCpnt, MetaClassOption_None, nullptr)

#define Q_TK_INTERACTOR_REGISTER(Name)                                                                           \
    Q_META_CLASS_REGISTER(qCTkEntityCpnt##Name##Settings, qCTkEntityCpntInteractorSettings, MetaClassOption_NoCopy, \
                          &Fill##Name##Settings)                                                                 \
    Q_META_CLASS_REGISTER(qCTkEntityCpnt##Name, qCTkEntityCpntInteractor, MetaClassOption_None, nullptr)          \
    const qIMetaClass* qCTkEntityCpnt##Name##Settings::GetCpntMetaClass() const                                  \
    {                                                                                                            \
        return qCTkEntityCpnt##Name::s_pMetaClass;                                                               \
    }

Q_TK_INTERACTOR_REGISTER(PlayerInteractor)
Q_TK_INTERACTOR_REGISTER(InteractorVudu)
Q_TK_INTERACTOR_REGISTER(InteractorAttack)

const qIMetaClass* qCTkEntityCpntInteractorSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntInteractor::s_pMetaClass;
}

void qCTkEntityCpntInteractor::OnActivate()
{
    m_pContext = m_pEntity ? FindSceneContextOfKind<qCTkInteractionSceneContext>(m_pEntity->GetScene()) : nullptr;
    if (m_pContext && !m_pContext->RegisterInteractor(*this))
        m_pContext = nullptr;
}

void qCTkEntityCpntInteractor::OnDeactivate()
{
    if (m_pContext)
        m_pContext->UnregisterInteractor(*this);
    m_pContext = nullptr;
    m_vpContacts.Clear();
    m_vpFrameContacts.Clear();
}

u32 qCTkEntityCpntInteractor::GetInteractionType() const
{
    const qCTkEntityCpntInteractorSettings* settings = GetInteractorSettings();
    return settings ? settings->m_uInteractionType : 0;
}

u32 qCTkEntityCpntInteractor::GetQueryMode() const
{
    const qCTkEntityCpntInteractorSettings* settings = GetInteractorSettings();
    return settings ? settings->m_uQueryMode : 0;
}

f32 qCTkEntityCpntInteractor::GetInteractionRadius() const
{
    const qCTkEntityCpntInteractorSettings* settings = GetInteractorSettings();
    return settings ? settings->m_fRadius : 0.0f;
}

qCVec3 qCTkEntityCpntInteractor::GetInteractionPosition() const
{
    return m_pEntity ? m_pEntity->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f);
}

void qCTkEntityCpntInteractor::ReportInteraction(qITkInteractible& interactible)
{
    m_vpFrameContacts.Append(&interactible);
}

void qCTkEntityCpntInteractor::EndInteractionReports()
{
    m_vpContacts = m_vpFrameContacts;
    m_vpFrameContacts.Clear();
    ++m_uEndedFrames;
}

u32 qCTkEntityCpntInteractor::GetSettingsWord() const
{
    const qCTkEntityCpntInteractorSettings* settings = GetInteractorSettings();
    return settings ? settings->m_uWord : 0;
}
