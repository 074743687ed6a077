/*
 * Connects a game button's window with entity logic in both directions. The settings hold the
 * pickers; ResolveLinks turns them into a button, bound values and component pointers, and
 * OnActivate then joins the button's lists and applies the values. From there button changes flow
 * out through PublishState and OnButtonActivated, while changed entity values flow in through the
 * callbacks. m_pListened records which button was joined, so that leaving works from deactivation,
 * unlinking and destruction alike.
 */
#include "ui/entity_ui/EntityCpntButtonUi.h"

#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
// The version comes from the settings class's constants, which also mark the steps tested in
// Serialize.
void FillButtonUiSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Button Ui"_qs);
    metaClass->SetVersion(qCEntityCpntButtonUiSettings::kVersionMajor, qCEntityCpntButtonUiSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Game UI"));
}
} // namespace

// The settings carry the label, version and category; the component is registered without a fill
// function. It also lacks the NoCopy option, in keeping with its copy constructor.
Q_META_CLASS_REGISTER(qCEntityCpntButtonUiSettings, qCEntityCpntWindowUiSettings, MetaClassOption_NoCopy,
                      &FillButtonUiSettings)
Q_META_CLASS_REGISTER(qCEntityCpntButtonUi, qCEntityCpntWindowUi, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpntButtonUiSettings::qCEntityCpntButtonUiSettings()
    : m_oTitle(this, qCEntityValueUnion(qCTStringRef<qChar>(""_qs)), true),
      m_oTitleColor(this, qCEntityValueUnion(qCColor(1.0f, 1.0f, 1.0f, 1.0f)), true), m_oActivatedCpnt(this),
      m_oHoveredCpnt(this), m_oPressedCpnt(this), m_oEnabledCpnt(this), m_oActiveCpnt(this), m_oDisabledCpnt(this),
      m_oEnabled(this, qCEntityValueUnion(true), true)
{
}

const qIMetaClass* qCEntityCpntButtonUiSettings::GetCpntMetaClass() const
{
    return qCEntityCpntButtonUi::s_pMetaClass;
}

// The table follows ECpnt, not the order of the members, where Enabled stands before Active. A
// change to the enum needs the same change here, or components would be driven by the wrong state.
// An index out of range gives the Activated picker.
const qCEntityCpntPicker& qCEntityCpntButtonUiSettings::GetCpntPicker(u32 which) const
{
    const qCEntityCpntPicker* const all[Cpnt_Count] = {&m_oActivatedCpnt, &m_oHoveredCpnt, &m_oPressedCpnt,
                                                       &m_oActiveCpnt,    &m_oEnabledCpnt, &m_oDisabledCpnt};
    return *all[which < Cpnt_Count ? which : 0];
}

// The order of the fields is the stored order and differs from both ECpnt and the table above.
// Minor 1 added three pickers, 2 the Active one, 3 the Disabled one and 4 the enabling value. Data
// of minor 2, for example, ends after Active, and the later members keep their constructed state.
// New fields belong at the end behind a higher minor.
bool qCEntityCpntButtonUiSettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpntWindowUiSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    if (!s.SerializeBool(m_bOverrideTitle, "") || !s.SerializeObject(m_oTitle, "") ||
        !s.SerializeBool(m_bOverrideTitleColor, "") || !s.SerializeObject(m_oTitleColor, "") ||
        !s.SerializeObject(m_oActivatedCpnt, ""))
        return false;
    if (v >= 1 && (!s.SerializeObject(m_oHoveredCpnt, "") || !s.SerializeObject(m_oPressedCpnt, "") ||
                   !s.SerializeObject(m_oEnabledCpnt, "")))
        return false;
    if (v >= 2 && !s.SerializeObject(m_oActiveCpnt, ""))
        return false;
    if (v >= 3 && !s.SerializeObject(m_oDisabledCpnt, ""))
        return false;
    return v < 4 || s.SerializeObject(m_oEnabled, "");
}

// The three value pickers acquire resources for their values; the six component pickers take no
// part. UnloadResources undoes this in reverse, with the base last.
void qCEntityCpntButtonUiSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpntWindowUiSettings::LoadResources(owner);
    for (qCEntityCpntValuePicker* picker : {&m_oTitle, &m_oTitleColor, &m_oEnabled})
        picker->AcquireValueResources();
}

void qCEntityCpntButtonUiSettings::UnloadResources()
{
    for (qCEntityCpntValuePicker* picker : {&m_oTitle, &m_oTitleColor, &m_oEnabled})
        picker->ReleaseValueResources();
    qCEntityCpntWindowUiSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------
// Component

qCEntityCpntButtonUi::~qCEntityCpntButtonUi()
{
    LeaveButton();
}

// Picks the pointers and binds the values but does not touch the button yet; that waits for
// OnActivate. Without settings or an entity, the links of this class stay as they were.
void qCEntityCpntButtonUi::ResolveLinks()
{
    qCEntityCpntWindowUi::ResolveLinks();
    const qCEntityCpntButtonUiSettings* settings = GetButtonSettings();
    if (!settings || !m_pEntity)
        return;
    m_pButton = static_cast<qCUIGameButton*>(FindElementWindow(qCUIGameButton::GetStaticMetaClass()));
    m_oTitle.Bind(m_pEntity, settings->m_oTitle);
    m_oTitleColor.Bind(m_pEntity, settings->m_oTitleColor);
    m_oEnabled.Bind(m_pEntity, settings->m_oEnabled);
    for (u32 i = 0; i < qCEntityCpntButtonUiSettings::Cpnt_Count; ++i)
        m_apCpnts[i] = settings->GetCpntPicker(i).Pick(m_pEntity);
}

void qCEntityCpntButtonUi::UnresolveLinks()
{
    m_oTitle.Unbind();
    m_oTitleColor.Unbind();
    m_oEnabled.Unbind();
    for (qIEntityCpnt*& cpnt : m_apCpnts)
        cpnt = nullptr;
    // Leaving comes before the base drops its own links, and it goes through m_pListened, so it
    // does not depend on m_pButton.
    LeaveButton();
    m_pButton = nullptr;
    qCEntityCpntWindowUi::UnresolveLinks();
}

// Hands out the same lists PublishState publishes to. An id not known here goes on to the window
// base.
qCEntityValueListeners* qCEntityCpntButtonUi::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kHoveredValueId:
        return &m_oHoveredListeners;
    case kPressedValueId:
        return &m_oPressedListeners;
    case kActiveValueId:
        return &m_oActiveListeners;
    case kEnabledValueId:
        return &m_oEnabledListeners;
    case kDisabledValueId:
        return &m_oDisabledListeners;
    default:
        return qCEntityCpntWindowUi::GetValueListeners(valueId);
    }
}

void qCEntityCpntButtonUi::OnActivate()
{
    qCEntityCpntWindowUi::OnActivate();
    const qCEntityCpntButtonUiSettings* settings = GetButtonSettings();
    if (!settings)
        return;
    using Callback = qCEntityCpntValuePickerRt::ChangeCallback;
    // m_pListened keeps a repeated activation from joining the lists twice. The state is published
    // once by hand, because the lists report later changes and linked components need a starting
    // value. Enabling comes after joining, so a state change it causes is heard as well.
    if (m_pButton && !m_pListened)
    {
        m_pListened = m_pButton;
        m_pButton->m_dStateChanged.ConnectMember<&qCEntityCpntButtonUi::PublishState>(this);
        m_pButton->m_dActivated.ConnectMember<&qCEntityCpntButtonUi::OnButtonActivated>(this);
        PublishState(m_pButton);
        SetEnabled(m_oEnabled.GetValue().GetBool());
    }
    // Set even without a button, as SetEnabled then does nothing.
    m_oEnabled.SetChangeCallback(Callback::FromMember<&qCEntityCpntButtonUi::OnEnabledValue>(this));
    // The callback reports later changes, so the current value is applied directly. Without the
    // override flag the button keeps its own title, and the same goes for the colour below.
    if (settings->m_bOverrideTitle)
    {
        m_oTitle.SetChangeCallback(Callback::FromMember<&qCEntityCpntButtonUi::OnTitleValue>(this));
        OnTitleValue(m_oTitle.GetValue());
    }
    if (settings->m_bOverrideTitleColor)
    {
        m_oTitleColor.SetChangeCallback(Callback::FromMember<&qCEntityCpntButtonUi::OnTitleColorValue>(this));
        OnTitleColorValue(m_oTitleColor.GetValue());
    }
}

void qCEntityCpntButtonUi::OnDeactivate()
{
    // Empty callbacks stop entity values from reaching the button while the component is inactive.
    for (qCEntityCpntValuePickerRt* picker : {&m_oTitle, &m_oTitleColor, &m_oEnabled})
        picker->SetChangeCallback(qCEntityCpntValuePickerRt::ChangeCallback());
    LeaveButton();
    qCEntityCpntWindowUi::OnDeactivate();
}

// May be called any number of times: the first call clears m_pListened and later ones return at
// once. Without it the button's lists would go on calling a component that is inactive or
// destroyed.
void qCEntityCpntButtonUi::LeaveButton()
{
    if (!m_pListened)
        return;
    m_pListened->m_dActivated.RemoveMember<&qCEntityCpntButtonUi::OnButtonActivated>(this);
    m_pListened->m_dStateChanged.RemoveMember<&qCEntityCpntButtonUi::PublishState>(this);
    m_pListened = nullptr;
}

void qCEntityCpntButtonUi::Press()
{
    if (IsActive() && m_pButton)
        m_pButton->Press();
}

// Unlike Press, this does not ask whether the component is active. Without a linked button it does
// nothing.
void qCEntityCpntButtonUi::SetEnabled(bool enabled)
{
    if (!m_pButton)
        return;
    if (enabled)
        m_pButton->Enable();
    else
        m_pButton->Disable();
}

void qCEntityCpntButtonUi::PublishState(qCUIGameButton* button)
{
    if (!button)
        return;
    using S = qCEntityCpntButtonUiSettings;
    const i32 state = button->GetState();
    // Enabled is true in every state except Disabled, so it overlaps the others. A hovered button
    // gives Hovered and Enabled true, and Pressed, Active and Disabled false.
    const struct
    {
        qCEntityValueListeners* m_pListeners;
        u32 m_uCpnt;
        bool m_bValue;
    } values[] = {
        {&m_oHoveredListeners, S::Cpnt_Hovered, state == qSUIGameButtonState::Hovered},
        {&m_oPressedListeners, S::Cpnt_Pressed, state == qSUIGameButtonState::Pressed},
        {&m_oActiveListeners, S::Cpnt_Active, state == qSUIGameButtonState::Active},
        {&m_oEnabledListeners, S::Cpnt_Enabled, state != qSUIGameButtonState::Disabled},
        {&m_oDisabledListeners, S::Cpnt_Disabled, state == qSUIGameButtonState::Disabled},
    };
    // All five values go out on each call, changed or not. A state's listeners are served before
    // its linked component, and the signal follows after the whole loop, so its receivers find the
    // values already published.
    for (const auto& value : values)
    {
        PublishEntityValue(*value.m_pListeners, qCEntityValueUnionArg(value.m_bValue));
        qIEntityCpnt::SetActivated(nullptr, m_apCpnts[value.m_uCpnt], value.m_bValue);
    }
    m_oStateChangedSignal.Invoke(button);
}

// The signal fires whether or not an Activated component was picked.
void qCEntityCpntButtonUi::OnButtonActivated(const qCUIGameButton::SEvent& event)
{
    m_oActivatedSignal.Invoke(event.m_pButton);
    if (qIEntityCpnt* activated = m_apCpnts[qCEntityCpntButtonUiSettings::Cpnt_Activated])
        activated->Activate();
}

// Serves both as the change callback and as the direct call from OnActivate; the button may be
// missing in either case.
void qCEntityCpntButtonUi::OnTitleValue(const qCEntityValueUnion& value)
{
    if (m_pButton)
        m_pButton->SetText(value.GetText());
}

void qCEntityCpntButtonUi::OnTitleColorValue(const qCEntityValueUnion& value)
{
    if (m_pButton)
        m_pButton->SetTextColor(value.GetColor());
}
