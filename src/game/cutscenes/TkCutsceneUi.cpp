/*
 * Translates the dialog core's signals into calls on the HUD. ResolveLinks finds the core and the
 * HUD and connects one handler per signal; UnresolveLinks must undo the same set. Line handlers
 * ask the core for its cutscene type at each event and use it to choose the HUD box, so showing
 * and hiding must agree on the type. Hiding the gameplay HUD is separate: it follows this
 * component's own activation, not the core's. Every handler does nothing without a HUD.
 */
#include "game/cutscenes/TkCutsceneUi.h"

#include "entity/Entity.h"
#include "game/core/TkEnums.h"
#include "game/core/TkGameScene.h"
#include "game/cutscenes/Dialog.h"
#include "game/cutscenes/TkCutsceneDialog.h"
#include "game/hud/TkHud.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

namespace
{
void FillCutsceneUiSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Cutscene UI"_qs);
    metaClass->SetVersion(qCTkEntityCpntCutsceneUISettings::kVersionMajor, qCTkEntityCpntCutsceneUISettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// Gives null for a null element, one without a meta class, or one that is not a line. The kind
// test also accepts derived classes and is what makes the static cast valid.
const qCDialogLine* AsLine(const qIDialogBase* element)
{
    return element && element->GetMetaClass() && element->GetMetaClass()->IsKindOf(qCDialogLine::GetStaticMetaClass())
               ? static_cast<const qCDialogLine*>(element)
               : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntCutsceneUISettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillCutsceneUiSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntCutsceneUI, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkEntityCpntCutsceneUISettings::qCTkEntityCpntCutsceneUISettings() : m_oDialogCorePicker(this)
{
    m_oDialogCorePicker.m_pRequiredClass = qCTkEntityCpntCutsceneDialogCoreSettings::GetStaticMetaClass();
}

bool qCTkEntityCpntCutsceneUISettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    // The minor version selects the fields that follow the base: 0 has none, 1 the picker, 2 the
    // picker and old type, 3 the picker, old type and hide flag, 4 the picker and hide flag.
    const u32 minor = saving ? s_pMetaClass->GetClassVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    if (minor >= 1 && !s.SerializeObject(m_oDialogCorePicker, ""))
        return false;
    // The old type lives in a local variable, so a releasing pass has nothing to do for it.
    if (!s.IsReleasing() && (minor == 2 || minor == 3))
    {
        // Those layouts stored a cutscene type of their own, read and dropped (written as Quest).
        i32 oldType = 0;
        // The value must still be consumed, or the hide flag of a 1.3 layout would be read from
        // the wrong place. A stored 5 fails the load, a stored 4 passes.
        if (!s.SerializeInt(oldType, "") || oldType > 4)
        {
            qLogWarn("qCTkEntityCpntCutsceneUISettings: a stored cutscene type of %d is out of range", oldType);
            return false;
        }
    }
    // Layouts before 1.3 leave the flag at its current value, which is true on a new object, so
    // they hide the HUD.
    return minor < 3 || s.SerializeBool(m_bHideHud, "");
}

const qIMetaClass* qCTkEntityCpntCutsceneUISettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntCutsceneUI::s_pMetaClass;
}

void qCTkEntityCpntCutsceneUI::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntCutsceneUISettings*>(m_pSettings);
    m_pCore = settings ? static_cast<qCTkEntityCpntCutsceneDialogCore*>(settings->m_oDialogCorePicker.PickOfType(
                             m_pEntity, qCTkEntityCpntCutsceneDialogCore::GetStaticMetaClass()))
                       : nullptr;
    // A HUD given earlier through SetHud is kept; the scene's own is taken only when none is set.
    if (!m_pHud)
        if (auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr)
            m_pHud = &scene->GetHud();
    // Without a core no dialog is shown, but OnActivate and OnDeactivate can still hide and show
    // the HUD.
    if (!m_pCore)
        return;
    using C = qCTkEntityCpntCutsceneUI;
    // Each connection made here needs a matching RemoveMember in UnresolveLinks, or the core would
    // keep calling this component after its links are gone.
    m_pCore->m_oActivationBeginSignal.ConnectMember<&C::_OnCoreActivated>(this);
    m_pCore->m_oDeactivationBeginSignal.ConnectMember<&C::_OnCoreDeactivated>(this);
    m_pCore->m_oOnElementStarted.ConnectMember<&C::_OnElementStarted>(this);
    m_pCore->m_oOnElementLeft.ConnectMember<&C::_OnElementLeft>(this);
    m_pCore->m_oOnSkipEnabled.ConnectMember<&C::_OnSkipEnabled>(this);
    m_pCore->m_oOnSkipDisabled.ConnectMember<&C::_OnSkipDisabled>(this);
    m_pCore->m_oOnSkipHoldStarted.ConnectMember<&C::_OnSkipHoldStarted>(this);
    m_pCore->m_oOnSkipHoldProgress.ConnectMember<&C::_OnSkipHoldProgress>(this);
    m_pCore->m_oOnSkipHoldEnded.ConnectMember<&C::_OnSkipHoldEnded>(this);
}

void qCTkEntityCpntCutsceneUI::UnresolveLinks()
{
    if (m_pCore)
    {
        using C = qCTkEntityCpntCutsceneUI;
        m_pCore->m_oActivationBeginSignal.RemoveMember<&C::_OnCoreActivated>(this);
        m_pCore->m_oDeactivationBeginSignal.RemoveMember<&C::_OnCoreDeactivated>(this);
        m_pCore->m_oOnElementStarted.RemoveMember<&C::_OnElementStarted>(this);
        m_pCore->m_oOnElementLeft.RemoveMember<&C::_OnElementLeft>(this);
        m_pCore->m_oOnSkipEnabled.RemoveMember<&C::_OnSkipEnabled>(this);
        m_pCore->m_oOnSkipDisabled.RemoveMember<&C::_OnSkipDisabled>(this);
        m_pCore->m_oOnSkipHoldStarted.RemoveMember<&C::_OnSkipHoldStarted>(this);
        m_pCore->m_oOnSkipHoldProgress.RemoveMember<&C::_OnSkipHoldProgress>(this);
        m_pCore->m_oOnSkipHoldEnded.RemoveMember<&C::_OnSkipHoldEnded>(this);
    }
    m_pCore = nullptr;
    // This also drops a HUD given through SetHud, so it has to be given again before the next
    // ResolveLinks if the scene's HUD is not wanted.
    m_pHud = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntCutsceneUI::OnActivate()
{
    const auto* settings = static_cast<const qCTkEntityCpntCutsceneUISettings*>(m_pSettings);
    if (m_pHud && settings && settings->m_bHideHud)
        m_pHud->SetVisible(false);
}

void qCTkEntityCpntCutsceneUI::OnDeactivate()
{
    const auto* settings = static_cast<const qCTkEntityCpntCutsceneUISettings*>(m_pSettings);
    // The same test as in OnActivate, so a HUD this component did not hide is not touched. It is
    // simply made visible; its state before the activation is not remembered.
    if (m_pHud && settings && settings->m_bHideHud)
        m_pHud->SetVisible(true);
}

u32 qCTkEntityCpntCutsceneUI::Type() const
{
    // Falls back to 0 without a core, which the handlers treat like any other type value.
    return m_pCore ? m_pCore->GetCutsceneType() : 0;
}

void qCTkEntityCpntCutsceneUI::_OnCoreActivated(qIEntityCpnt*)
{
    // The frame belongs to the Quest type alone; the matching test in _OnCoreDeactivated takes it
    // away again.
    if (m_pHud && Type() == qSTkCutsceneType::Quest)
        m_pHud->ShowCutsceneFrame(true);
}

void qCTkEntityCpntCutsceneUI::_OnCoreDeactivated(qIEntityCpnt*)
{
    if (m_pHud && Type() == qSTkCutsceneType::Quest)
        m_pHud->ShowCutsceneFrame(false);
}

void qCTkEntityCpntCutsceneUI::_OnElementStarted(qIDialogBase* element)
{
    const qCDialogLine* line = AsLine(element);
    // The play list also holds elements that are not lines, such as interludes; they leave the HUD
    // as it is.
    if (!line || !m_pHud)
        return;
    const qCTString<>& id = line->m_lsText.m_sId;
    const qCTString<>& text = line->m_lsText.GetText();
    qLogInfo("Cutscene: line %s", id.CStr());
    switch (Type())
    {
    case qSTkCutsceneType::Quest:
        m_pHud->ShowSubtitleLine(id, text);
        break;
    case qSTkCutsceneType::Grimoire:
        m_pHud->ShowGrimoireLine(text);
        break;
    case qSTkCutsceneType::Secondary:
    {
        m_pHud->ShowDialogueLine(id, text, i32(Type()));
        // The last line stands just before the closing interlude: nothing follows it.
        const i32 last = i32(m_pCore->GetPlayList().GetCount()) - 2;
        // With six elements the last line has index 4: the marker shows for lines at 0 to 3 and
        // goes at 4. The signed casts matter for short lists, as one element gives -1 where an
        // unsigned count would wrap.
        m_pHud->ShowNextLineMarker(m_pCore->GetCurrentIndex() != last);
        break;
    }
    default:
        // The type number goes along with the text, so the HUD can tell the remaining types apart.
        m_pHud->ShowDialogueLine(id, text, i32(Type()));
        break;
    }
}

void qCTkEntityCpntCutsceneUI::_OnElementLeft(qIDialogBase* element)
{
    // The same filter as at the start: leaving an element that showed nothing hides nothing.
    if (!AsLine(element) || !m_pHud)
        return;
    switch (Type())
    {
    case qSTkCutsceneType::Quest:
        m_pHud->HideSubtitles();
        break;
    case qSTkCutsceneType::Grimoire:
        m_pHud->HideGrimoire();
        break;
    // This case must also clear the marker, because only secondary lines turn it on.
    case qSTkCutsceneType::Secondary:
        m_pHud->HideDialogueFrames();
        m_pHud->ShowNextLineMarker(false);
        break;
    default:
        m_pHud->HideDialogueFrames();
        break;
    }
}

void qCTkEntityCpntCutsceneUI::_OnSkipEnabled()
{
    if (m_pHud)
        m_pHud->ShowSkipFrame(true);
}

void qCTkEntityCpntCutsceneUI::_OnSkipDisabled()
{
    if (m_pHud)
        m_pHud->ShowSkipFrame(false);
}

void qCTkEntityCpntCutsceneUI::_OnSkipHoldStarted()
{
    if (m_pHud)
        m_pHud->ShowSkipGauge(true);
}

void qCTkEntityCpntCutsceneUI::_OnSkipHoldProgress(f32 fraction)
{
    // The fraction is passed on as received, with no clamping here.
    if (m_pHud)
        m_pHud->SetSkipProgress(fraction);
}

void qCTkEntityCpntCutsceneUI::_OnSkipHoldEnded()
{
    if (m_pHud)
        m_pHud->ShowSkipGauge(false);
}
