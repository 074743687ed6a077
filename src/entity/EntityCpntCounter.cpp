/*
 * Counts named events received on the entity between 0 and a picked maximum, activating a picked
 * component when an event brings the count to either end. Link resolution binds the pickers and
 * looks up the two components; activation sets the starting count, publishes, and only then
 * listens for events. Events and changes of the maximum both adjust the count and finish in
 * PublishValues, which sends out count, maximum, ratio and text. Only events activate the picked
 * components: starting at an end, or being capped by a lower maximum, does not.
 */
#include "entity/EntityCpntCounter.h"

#include "entity/Entity.h"
#include "game_framework/GameProbe.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"

#include <algorithm>

namespace
{
void FillCounterSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Counter"_qs);
    metaClass->SetDescription("Increment/Decrement when Custom Event are received on Entity."_qs);
    metaClass->SetVersion(qCEntityCpntCounterSettings::kVersionMajor, qCEntityCpntCounterSettings::kVersionMinor);
}

// Gives the constructor's picker defaults their Int type along with the number.
qCEntityValueUnion IntValue(i32 value)
{
    qCEntityValueUnion result;
    result.SetInt(value);
    return result;
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntCounterSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillCounterSettings)
Q_META_CLASS_REGISTER(qCEntityCpntCounter, qIEntityCpnt, MetaClassOption_None, nullptr)

qCEntityCpntCounterSettings::qCEntityCpntCounterSettings()
    : m_oStartValue(this, IntValue(0), true)
    , m_oMaximum(this, IntValue(3), true)
    , m_oOnMaximum(this)
    , m_oOnZero(this)
    , m_sIncrementEvent("COUNTER_INC"_qs)
    , m_sDecrementEvent("COUNTER_DEC"_qs)
{
}

// The stored layout depends on the minor version. Minor 0 holds the loop flag, a plain maximum and
// the on-maximum picker; minor 1 drops the plain number and puts a maximum picker after
// on-maximum; from minor 2 the start value, the on-zero picker and the two event names are there
// as well. Whatever an older version lacks keeps its constructor default, such as a start of 0 or
// the event name COUNTER_INC.
bool qCEntityCpntCounterSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!s.SerializeBool(m_bLoop, ""))
        return false;
    if ((saving || minor >= 2) && !s.SerializeObject(m_oStartValue, ""))
        return false;
    if (!saving && minor == 0)
    {
        u32 maximum = 0;
        if (!s.SerializeUInt(maximum, ""))
            return false;
        // The old plain number becomes the picker's default, so the rest of the code deals with a
        // picker only.
        m_oMaximum.m_oDefault.SetInt(static_cast<i32>(maximum));
    }
    if (!s.SerializeObject(m_oOnMaximum, ""))
        return false;
    if ((saving || minor >= 2) && !s.SerializeObject(m_oOnZero, ""))
        return false;
    if ((saving || minor >= 1) && !s.SerializeObject(m_oMaximum, ""))
        return false;
    if (saving || minor >= 2)
        return s.SerializeString(m_sIncrementEvent, "") && s.SerializeString(m_sDecrementEvent, "");
    return true;
}

const qIMetaClass* qCEntityCpntCounterSettings::GetCpntMetaClass() const
{
    return qCEntityCpntCounter::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------

const qCEntityCpntCounterSettings* qCEntityCpntCounter::GetCounterSettings() const
{
    return static_cast<const qCEntityCpntCounterSettings*>(m_pSettings);
}

void qCEntityCpntCounter::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntCounterSettings* settings = GetCounterSettings();
    if (!settings)
        return;
    m_oMaximum.Bind(m_pEntity, settings->m_oMaximum);
    m_oStartValue.Bind(m_pEntity, settings->m_oStartValue);
    m_pOnMaximum = settings->m_oOnMaximum.Pick(m_pEntity);
    m_pOnZero = settings->m_oOnZero.Pick(m_pEntity);
}

void qCEntityCpntCounter::UnresolveLinks()
{
    m_oMaximum.Unbind();
    m_oStartValue.Unbind();
    // Cleared so that no pointer to another component outlives the resolved links.
    m_pOnMaximum = nullptr;
    m_pOnZero = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntCounter::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kCountValueId:
        return &m_vCountListeners;
    case kMaximumValueId:
        return &m_vMaximumListeners;
    case kRatioValueId:
        return &m_vRatioListeners;
    case kTextValueId:
        return &m_vTextListeners;
    default:
        return qIEntityCpnt::GetValueListeners(valueId);
    }
}

void qCEntityCpntCounter::OnActivate()
{
    m_oMaximum.SetChangeCallback(
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntCounter::_OnMaximumChanged>(this));
    const i32 start = m_oStartValue.GetValue().GetInt();
    // With a maximum of 3, a start of -2 gives 0 and a start of 5 gives 3.
    m_iCount = start <= 0 ? 0 : std::min(start, GetMaximum());
    PublishValues();
    if (m_pEntity)
        m_pEntity->m_oNamedEventListeners.ConnectMember<&qCEntityCpntCounter::_OnNamedEvent>(this);
}

void qCEntityCpntCounter::OnDeactivate()
{
    // The list's own removal keeps a running dispatch from skipping the next listener.
    if (m_pEntity)
        m_pEntity->m_oNamedEventListeners.RemoveMember<&qCEntityCpntCounter::_OnNamedEvent>(this);
    m_oMaximum.SetChangeCallback({});
}

void qCEntityCpntCounter::_OnNamedEvent(const qCGameNamedEvent& event)
{
    const qCEntityCpntCounterSettings* settings = GetCounterSettings();
    if (!settings)
        return;
    // If both settings name the same event, it counts as an increment.
    const bool increment = event.GetName() == settings->m_sIncrementEvent;
    if (!increment && !(event.GetName() == settings->m_sDecrementEvent))
        return;
    const i32 maximum = GetMaximum();
    qIEntityCpnt* reached = nullptr;
    if (increment)
    {
        if (m_iCount < maximum)
        {
            ++m_iCount;
            if (m_iCount == maximum)
                reached = m_pOnMaximum;
        }
        else if (settings->m_bLoop)
        {
            // The step past the maximum lands on 0, not 1: looping with a maximum of 3 runs 0, 1,
            // 2, 3, 0, so a full cycle takes four events.
            m_iCount = 0;
            reached = m_pOnZero;
        }
    }
    else if (m_iCount > 0)
    {
        --m_iCount;
        if (m_iCount == 0)
            reached = m_pOnZero;
    }
    else if (settings->m_bLoop)
    {
        // The same wrap downwards: a decrement at 0 goes straight to the maximum and counts as
        // reaching it.
        m_iCount = maximum;
        reached = m_pOnMaximum;
    }
    // The count is already updated here, so code run by the activation sees the new one. The
    // pointer is null when no end was reached or no component was picked.
    if (reached)
        reached->Activate();
    // Runs even when the count stayed put, as for an increment at the maximum without looping, so
    // listeners hear of each matching event.
    PublishValues();
}

void qCEntityCpntCounter::_OnMaximumChanged(const qCEntityValueUnion& value)
{
    // Lowering the maximum from 5 to 3 takes a count of 4 down to 3; raising it leaves the count
    // alone.
    m_iCount = m_iCount <= 0 ? 0 : std::min(m_iCount, value.GetInt());
    PublishValues();
}

void qCEntityCpntCounter::PublishValues()
{
    const i32 maximum = GetMaximum();
    // Caps the count for the ratio and the text only; the count listeners get m_iCount as it is.
    const i32 shown = std::min(m_iCount, maximum);
    qCEntityValueUnionArg arg;
    arg.GetValue().SetInt(m_iCount);
    PublishEntityValue(m_vCountListeners, arg);
    arg.GetValue().SetInt(maximum);
    PublishEntityValue(m_vMaximumListeners, arg);
    // A count of 2 with a maximum of 3 gives about 0.667 here and "2/3" below. Both are worked out
    // only when someone listens, which spares the text formatting otherwise.
    if (!m_vRatioListeners.IsEmpty())
    {
        // A maximum of 0 gives not-a-number, as the data has always seen it.
        arg.GetValue().SetFloat(static_cast<f32>(shown) / static_cast<f32>(maximum));
        PublishEntityValue(m_vRatioListeners, arg);
    }
    if (!m_vTextListeners.IsEmpty())
    {
        qCTString<qChar> text;
        FormatText(text, "{}/{}", shown, maximum);
        arg.GetValue().SetString(text);
        PublishEntityValue(m_vTextListeners, arg);
    }
}
