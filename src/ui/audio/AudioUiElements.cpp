/*
 * Plays an event on a button action and drives the options row for the audio output driver.
 * Changes to the row go through SetDriver, which checks the index against the current driver
 * count, writes it to the menu's int and refreshes the caption. Both classes cope with an audio
 * layer that is absent: the driver count is then 0 and the row falls back to -1.
 */
#include "ui/audio/AudioUiElements.h"

#include "audio_video/fmod/FModModule.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

namespace
{
// 0 without the audio layer's system.
i32 DriverCount()
{
    qCFModModule* module = qCFModModule::GetInstance();
    return module && module->GetCoreSystem() ? i32(module->GetDriverCount()) : 0;
}
} // namespace

Q_META_CLASS_REGISTER(qCUIGameButtonFModEventAction, qIUIGameButtonAction, MetaClassOption_NoCopy,
                      &qCUIGameButtonFModEventAction::_RegisterMembers)

void qCUIGameButtonFModEventAction::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Game Button FModEvent Action"_qs);
    Q_META_ATTRIBUTE(meta, qCUIGameButtonFModEventAction, m_oEvent, 0x2024u);
}

bool qCUIGameButtonFModEventAction::Serialize(qISerializer& s)
{
    // The base's data comes first in the stream; swapping the two would make stored actions
    // unreadable.
    return qIUIGameButtonAction::Serialize(s) && s.SerializeObject(m_oEvent, "m_oEvent");
}

void qCUIGameButtonFModEventAction::Execute(qCUIGameButton*)
{
    if (!m_oEvent.PlayPooled2d())
        return;
    qCTString<qChar> name;
    m_oEvent.GetDisplayName(name);
    qLogInfo("Button action: event %s started", name.CStr());
}

void qFModOptionsMenuAudioDriverElementGameUi::Setup(const qCTString<>& title, i32* value,
                                                     const qCTString<>& defaultCaption)
{
    // The pointer and the default caption must be set before SetDriver, which writes through the
    // one and may show the other. A stored 3 with two drivers present is therefore overwritten
    // with -1 in the menu's int.
    m_pValue = value;
    m_sDefaultCaption = defaultCaption;
    SetDriver(value ? *value : -1);
    SetTitle(title);
    // Needed because SetDriver does not refresh the row when it falls back to -1.
    RefreshValue();
}

bool qFModOptionsMenuAudioDriverElementGameUi::CanSelectNext() const
{
    const i32 count = DriverCount();
    // With two drivers the row steps from -1 to 0 to 1 and stops there.
    return count > 0 && m_iIndex < count - 1;
}

void qFModOptionsMenuAudioDriverElementGameUi::SetDriver(i32 index)
{
    const i32 count = DriverCount();
    if (index >= count || index < -1)
        index = -1;
    else if (index >= 0 || count > 0)
    {
        m_iIndex = index;
        if (m_pValue)
            *m_pValue = index;
        NotifyValue();
        RefreshValue();
        return;
    }
    m_iIndex = -1;
    if (m_pValue)
        *m_pValue = -1;
}

void qFModOptionsMenuAudioDriverElementGameUi::SelectPrevious()
{
    if (!CanSelectPrevious())
        return;
    SetDriver(m_iIndex - 1);
    qCOptionsMenuElementGameUi::SelectPrevious();
}

void qFModOptionsMenuAudioDriverElementGameUi::SelectNext()
{
    SetDriver(m_iIndex + 1);
    qCOptionsMenuElementGameUi::SelectNext();
}

void qFModOptionsMenuAudioDriverElementGameUi::RefreshValue()
{
    // Cleared first, so a name that cannot be read does not leave the previous driver's caption
    // standing.
    m_sCaption.Clear();
    if (m_iIndex < 0)
        m_sCaption = m_sDefaultCaption;
    else if (qCFModModule* module = qCFModModule::GetInstance(); module && module->GetCoreSystem())
        module->GetDriverName(m_iIndex, m_sCaption);
    SetValueText(m_sCaption);
}
