/*
 * Keeps a linear and a circular gauge in step with one or two entity values. The settings class
 * stores the value pickers and flags and holds their resources; the runtime class binds its own
 * pickers to them in ResolveLinks. Activation registers OnValue on the bound pickers, and each
 * change then runs through OnValue into UpdateGauges, which writes the fills and decides
 * visibility. Links have to be resolved before activation, since the first push on activation
 * already reads the bound pickers.
 */
#include "ui/entity_ui/EntityCpntGaugeUi.h"

#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "ui/entity_ui/Gauge.h"

namespace
{
void FillGaugeUiSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Gauge Ui"_qs);
    metaClass->SetVersion(qCEntityCpntGaugeUiSettings::kVersionMajor, qCEntityCpntGaugeUiSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Game UI"));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntGaugeUiSettings, qCEntityCpntWindowUiSettings, MetaClassOption_NoCopy,
                      &FillGaugeUiSettings)
Q_META_CLASS_REGISTER(qCEntityCpntGaugeUi, qCEntityCpntWindowUi, MetaClassOption_None, nullptr)

qCEntityCpntGaugeUiSettings::qCEntityCpntGaugeUiSettings()
    : m_oValue(this, qCEntityValueUnion(1.0f), true), m_oSecondValue(this, qCEntityValueUnion(0.0f), true)
{
}

bool qCEntityCpntGaugeUiSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // The second rule is tried only when the base's rule returns false.
    return qCEntityCpntWindowUiSettings::UpgradeClassInfo(record) || AdoptWindowUiBase(record);
}

const qIMetaClass* qCEntityCpntGaugeUiSettings::GetCpntMetaClass() const
{
    return qCEntityCpntGaugeUi::s_pMetaClass;
}

bool qCEntityCpntGaugeUiSettings::Serialize(qISerializer& s)
{
    // The stored minor version decides which fields are read, in the order they were added. Data
    // of minor 2 yields the value, the full flag, the second value and the empty flag, but no use
    // flag, so m_bUseSecondValue keeps what it had, false on a new object.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    if (!SerializeWindowBase(s, v, 4))
        return false;
    if (!s.SerializeObject(m_oValue, ""))
        return false;
    if (v >= 1 && !s.SerializeBool(m_bVisibleWhenFull, ""))
        return false;
    if (v >= 2 && (!s.SerializeObject(m_oSecondValue, "") || !s.SerializeBool(m_bVisibleWhenEmpty, "")))
        return false;
    return v < 3 || s.SerializeBool(m_bUseSecondValue, "");
}

void qCEntityCpntGaugeUiSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpntWindowUiSettings::LoadResources(owner);
    m_oValue.AcquireValueResources();
    // The flag is latched because m_bUseSecondValue can change while the resources are held;
    // unloading goes by this copy.
    m_bSecondLoaded = m_bUseSecondValue;
    if (m_bSecondLoaded)
        m_oSecondValue.AcquireValueResources();
}

void qCEntityCpntGaugeUiSettings::UnloadResources()
{
    m_oValue.ReleaseValueResources();
    // What was acquired is released, even if the flag changed in between.
    if (m_bSecondLoaded)
        m_oSecondValue.ReleaseValueResources();
    m_bSecondLoaded = false;
    qCEntityCpntWindowUiSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

void qCEntityCpntGaugeUi::ResolveLinks()
{
    qCEntityCpntWindowUi::ResolveLinks();
    const qCEntityCpntGaugeUiSettings* settings = GetGaugeSettings();
    if (!settings || !m_pEntity)
        return;
    // Either search may find nothing. A null pointer stays null through the cast, and UpdateGauges
    // tests each gauge on its own.
    m_pGauge = static_cast<qCUIGauge*>(FindElementWindow(qCUIGauge::GetStaticMetaClass()));
    m_pCircularGauge = static_cast<qCUICircularGauge*>(FindElementWindow(qCUICircularGauge::GetStaticMetaClass()));
    m_oValue.Bind(m_pEntity, settings->m_oValue);
    if (settings->m_bUseSecondValue)
        m_oSecondValue.Bind(m_pEntity, settings->m_oSecondValue);
}

void qCEntityCpntGaugeUi::UnresolveLinks()
{
    m_oValue.Unbind();
    // Bound only while used; a flag changed since the binding still lets go of the entity.
    if (m_oSecondValue.IsBound())
        m_oSecondValue.Unbind();
    m_pGauge = nullptr;
    m_pCircularGauge = nullptr;
    qCEntityCpntWindowUi::UnresolveLinks();
}

void qCEntityCpntGaugeUi::OnActivate()
{
    qCEntityCpntWindowUi::OnActivate();
    const qCEntityCpntGaugeUiSettings* settings = GetGaugeSettings();
    if (!settings)
        return;
    using Callback = qCEntityCpntValuePickerRt::ChangeCallback;
    // Both pickers share one handler: OnValue ignores its argument and reads the two values
    // afresh, so it does not matter which of them changed.
    m_oValue.SetChangeCallback(Callback::FromMember<&qCEntityCpntGaugeUi::OnValue>(this));
    if (settings->m_bUseSecondValue)
        m_oSecondValue.SetChangeCallback(Callback::FromMember<&qCEntityCpntGaugeUi::OnValue>(this));
    // A value set before the callback was registered would otherwise not reach the gauges until
    // its next change.
    OnValue(m_oValue.GetValue());
}

void qCEntityCpntGaugeUi::OnDeactivate()
{
    // Callbacks go before the base deactivates. Clearing the second one is unconditional, as the
    // flag may have changed since activation.
    m_oValue.SetChangeCallback(qCEntityCpntValuePickerRt::ChangeCallback());
    m_oSecondValue.SetChangeCallback(qCEntityCpntValuePickerRt::ChangeCallback());
    qCEntityCpntWindowUi::OnDeactivate();
}

void qCEntityCpntGaugeUi::OnValue(const qCEntityValueUnion&)
{
    const qCEntityCpntGaugeUiSettings* settings = GetGaugeSettings();
    if (settings)
        UpdateGauges(m_oValue.GetFloat(), settings->m_bUseSecondValue ? m_oSecondValue.GetFloat() : 0.0f);
}

void qCEntityCpntGaugeUi::UpdateGauges(f32 value, f32 second)
{
    const qCEntityCpntGaugeUiSettings* settings = GetGaugeSettings();
    if (m_pGauge)
    {
        // Fills are written even while inactive; only showing and hiding below waits for
        // activation.
        m_pGauge->m_fPrimaryFill = value;
        m_pGauge->m_fSecondaryFill = second;
    }
    if (m_pCircularGauge)
        m_pCircularGauge->m_fFill = value;
    if (!settings || !IsActive())
        return;
    // With the second value in use, it alone decides visibility. For value 1.0 and second 0.5 the
    // gauges stay shown even if m_bVisibleWhenFull is false; without the second value the same 1.0
    // hides them.
    const f32 deciding = settings->m_bUseSecondValue ? second : value;
    // The comparisons are exact, so 0.999 counts as neither full nor empty and is shown.
    const bool shown = deciding == 1.0f ? settings->m_bVisibleWhenFull
                       : deciding == 0.0f ? settings->m_bVisibleWhenEmpty
                                          : true;
    if (m_pGauge)
        m_pGauge->Show(shown);
    if (m_pCircularGauge)
        m_pCircularGauge->Show(shown);
}
