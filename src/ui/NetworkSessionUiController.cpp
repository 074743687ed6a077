/*
 * Lets buttons of the game UI create, join and leave the scene's peer-to-peer network session. The
 * settings object stores pickers, which ResolveLinks turns into component pointers;
 * BindPersistentData then connects a handler to the activated signal of each button found. A click
 * goes through FindSession to the scene's session context and, for create and join, takes host and
 * ports from the engine's settings. The button enum indexes the pickers, the resolved buttons and
 * the handler table alike, so all three must keep one order. Links must be resolved before
 * binding, and unbinding needs them still in place.
 */
#include "ui/NetworkSessionUiController.h"

#include "app/Engine.h"
#include "entity/Entity.h"
#include "game_framework/GameScene.h"
#include "game_framework/Network.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "ui/entity_ui/EntityCpntButtonUi.h"
#include "ui/entity_ui/EntityCpntNavigableZoneUi.h"

namespace
{
void FillControllerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Network Session UiController"_qs);
    // Serialize tests the minor number to decide whether the button pickers are read, so a change
    // to the saved fields needs a new version here and a matching test there.
    metaClass->SetVersion(qCEntityCpntNetworkSessionUiControllerSettings::kVersionMajor,
                          qCEntityCpntNetworkSessionUiControllerSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Game UI"));
}

using qCButtonDelegate = qCDelegateList<void(qCUIGameButton*)>::Delegate;
using qFnButtonHandlerMaker = qCButtonDelegate (*)(qCEntityCpntNetworkSessionUiController*);

// The handler is a template argument, so each instantiation is a plain function that fits the
// table's pointer type. For example, kButtonHandlers[NetworkSessionButton_Join](this) builds a
// delegate that calls OnJoin on this controller.
template <void (qCEntityCpntNetworkSessionUiController::*THandler)(qCUIGameButton*)>
qCButtonDelegate MakeHandler(qCEntityCpntNetworkSessionUiController* controller)
{
    return qCButtonDelegate::FromMember<THandler>(controller);
}

// One handler per button, in the order of qSEntityCpntNetworkSessionButtons.
constexpr qFnButtonHandlerMaker kButtonHandlers[NetworkSessionButton_Count] = {
    &MakeHandler<&qCEntityCpntNetworkSessionUiController::OnCreate>,
    &MakeHandler<&qCEntityCpntNetworkSessionUiController::OnJoin>,
    &MakeHandler<&qCEntityCpntNetworkSessionUiController::OnDisconnect>,
};

// The engine's remote-connection settings, the defaults without an engine.
bool GetSessionSettings(qCTString<qChar>& host, u16& hostPort, u16& peerPort)
{
    // Declared outside the conditional so that it lives through the call below. A false result
    // makes OnCreate and OnJoin do nothing.
    const EngineInternalSettings defaults;
    const qIEngine* engine = qIEngine::GetInstance();
    return GetNetworkSessionSettings(engine ? engine->GetInternalSettings() : defaults, host, hostPort, peerPort);
}

void FillSessionButtons(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {NetworkSessionButton_Create, "Create", nullptr},
        {NetworkSessionButton_Join, "Join", nullptr},
        {NetworkSessionButton_Disconnect, "Disconnect", nullptr},
    };
    FillEnumMetaClass(meta, "qSEntityCpntNetworkSessionButtons", "Network session button", kValues,
                      NetworkSessionButton_Count);
}
} // namespace

Q_META_ENUM_REGISTER(qSEntityCpntNetworkSessionButtons, &FillSessionButtons)
Q_META_CLASS_REGISTER(qCEntityCpntNetworkSessionUiControllerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillControllerSettings)
Q_META_CLASS_REGISTER(qCEntityCpntNetworkSessionUiController, qIEntityCpnt, MetaClassOption_None, nullptr)

qCEntityCpntNetworkSessionUiControllerSettings::qCEntityCpntNetworkSessionUiControllerSettings()
{
    SetUpPickers();
}

// Runs from the constructor and again at the end of Serialize. The owner is the address of this
// very object, so it has to be set for each instance.
void qCEntityCpntNetworkSessionUiControllerSettings::SetUpPickers()
{
    m_oGameUiPicker.m_pOwner = m_oNavigableZoneUiPicker.m_pOwner = this;
    m_oGameUiPicker.m_bAcceptAny = m_oNavigableZoneUiPicker.m_bAcceptAny = true;
    m_oGameUiPicker.m_pRequiredClass = qCEntityCpntGameUi::s_pMetaClass;
    m_oNavigableZoneUiPicker.m_pRequiredClass = qCEntityCpntNavigableZoneUi::s_pMetaClass;
    for (qCEntityCpntPicker& picker : m_aoButtonPickers)
    {
        picker.m_pOwner = this;
        picker.m_pRequiredClass = qCEntityCpntButtonUi::s_pMetaClass;
        picker.m_bAcceptAny = true;
    }
}

bool qCEntityCpntNetworkSessionUiControllerSettings::Serialize(qISerializer& s)
{
    bool ok = qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oGameUiPicker, "m_oGameUiPicker") &&
              s.SerializeObject(m_oNavigableZoneUiPicker, "m_oNavigableZoneUiPicker");
    // Data of minor version 0 holds no button pickers: reading them would take bytes belonging to
    // whatever follows. Saving writes them in any case. All entries share one name, so their order
    // in the array tells them apart.
    if (ok && (s.IsSaving() || s.GetClassVersion(kTypeId).m_uMinor >= 1))
        for (qCEntityCpntPicker& picker : m_aoButtonPickers)
            ok = ok && s.SerializeObject(picker, "m_aoButtonPickers");
    // Done even after a failed read, so that owner, required class and the accept-any flag hold
    // the values set here whatever the pickers went through.
    SetUpPickers();
    return ok;
}

bool qCEntityCpntNetworkSessionUiControllerSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (qIEntityCpntSettings::UpgradeClassInfo(record))
        return true;
    // The class was stored under two former names; files of either read as this class.
    static const char* const kFormerNames[] = {"qCTpEntityCpntNetworkSessionUiControllerSettings",
                                               "qCWvEntityCpntNetworkSessionUiControllerSettings"};
    // Only a record expected to be this class is renamed; one met under a former name while
    // another class is expected is left alone.
    if (!(record.m_sExpectedName == "qCEntityCpntNetworkSessionUiControllerSettings"_qs))
        return false;
    for (const char* former : kFormerNames)
        if (qCTStringRef<qChar>(record.m_sFileName) == qCTStringRef<qChar>(former))
        {
            // Name and id are replaced together, so the record identifies this class by either.
            record.m_sFileName.Assign("qCEntityCpntNetworkSessionUiControllerSettings"_qs);
            record.m_uFileId = kTypeId;
            return true;
        }
    return false;
}

const qIMetaClass* qCEntityCpntNetworkSessionUiControllerSettings::GetCpntMetaClass() const
{
    return qCEntityCpntNetworkSessionUiController::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------

void qCEntityCpntNetworkSessionUiController::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntNetworkSessionUiControllerSettings*>(m_pSettings);
    // Without settings the links keep their present values.
    if (!settings)
        return;
    m_pGameUi = settings->m_oGameUiPicker.PickOfType(m_pEntity, qCEntityCpntGameUi::s_pMetaClass);
    m_pNavigableZoneUi =
        settings->m_oNavigableZoneUiPicker.PickOfType(m_pEntity, qCEntityCpntNavigableZoneUi::s_pMetaClass);
    for (u32 i = 0; i < NetworkSessionButton_Count; ++i)
        m_apButtons[i] = settings->m_aoButtonPickers[i].PickOfType(m_pEntity, qCEntityCpntButtonUi::s_pMetaClass);
}

void qCEntityCpntNetworkSessionUiController::UnresolveLinks()
{
    m_pGameUi = m_pNavigableZoneUi = nullptr;
    for (qIEntityCpnt*& button : m_apButtons)
        button = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntNetworkSessionUiController::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    // Buttons left null are skipped, so a controller may serve only some of them. The cast relies
    // on ResolveLinks having picked with the button component's class.
    for (u32 i = 0; i < NetworkSessionButton_Count; ++i)
        if (m_apButtons[i])
            static_cast<qCEntityCpntButtonUi*>(m_apButtons[i])->m_oActivatedSignal.Connect(kButtonHandlers[i](this));
}

void qCEntityCpntNetworkSessionUiController::UnbindPersistentData()
{
    // Removal passes a newly built delegate, which has to match the connected one; taking it from
    // the same table entry with the same controller ensures that. This must come before
    // UnresolveLinks, which nulls the buttons.
    for (u32 i = 0; i < NetworkSessionButton_Count; ++i)
        if (m_apButtons[i])
            static_cast<qCEntityCpntButtonUi*>(m_apButtons[i])->m_oActivatedSignal.Remove(kButtonHandlers[i](this));
    qIEntityCpnt::UnbindPersistentData();
}

// Null for a missing button, one not in State_Active, or a controller without an entity or scene;
// the handlers treat null as nothing to do.
qINetworkP2PSessionSceneContext* qCEntityCpntNetworkSessionUiController::FindSession(const qCUIGameButton* button) const
{
    if (!button || button->GetState() != qCUIGameButton::State_Active || !m_pEntity || !m_pEntity->GetScene())
        return nullptr;
    return FindSceneContextOfKind<qINetworkP2PSessionSceneContext>(m_pEntity->GetScene());
}

void qCEntityCpntNetworkSessionUiController::OnCreate(qCUIGameButton* button)
{
    qINetworkP2PSessionSceneContext* session = FindSession(button);
    qCTString<qChar> host;
    u16 hostPort = 0, peerPort = 0;
    // The started test comes before the settings are read, so a click during a running session
    // changes nothing. Creating needs the host port alone.
    if (session && !session->IsStarted() && GetSessionSettings(host, hostPort, peerPort))
        session->CreateSession(hostPort);
}

void qCEntityCpntNetworkSessionUiController::OnJoin(qCUIGameButton* button)
{
    qINetworkP2PSessionSceneContext* session = FindSession(button);
    qCTString<qChar> host;
    u16 hostPort = 0, peerPort = 0;
    if (session && !session->IsStarted() && GetSessionSettings(host, hostPort, peerPort))
        session->JoinSession(host, hostPort, peerPort, 10);
}

void qCEntityCpntNetworkSessionUiController::OnDisconnect(qCUIGameButton* button)
{
    // The reverse of the test in OnCreate and OnJoin: only a started session is disconnected.
    if (qINetworkP2PSessionSceneContext* session = FindSession(button); session && session->IsStarted())
        session->Disconnect();
}
