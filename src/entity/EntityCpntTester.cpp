/*
 * Evaluates a test, publishes the outcome and its inverse as values, and switches up to six target
 * components to match. ResolveLinks picks the targets and sets up the test; OnActivate evaluates
 * once, publishes and applies. Unless auto-deactivation is set, it then listens for test changes:
 * these are published at once, but the switching is queued at the scene host and goes through
 * m_oApplyRelay, which OnDeactivate unbinds. Serialize also reads older layouts and converts their
 * value lists into tests.
 */
#include "entity/EntityCpntTester.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillTesterSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Cpnt Value Tester"_qs);
    metaClass->SetVersion(qCEntityCpntTesterSettings::kVersionMajor, qCEntityCpntTesterSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryScripting());
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntTesterSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillTesterSettings)
Q_META_CLASS_REGISTER(qCEntityCpntTester, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)

qCEntityCpntTesterSettings::qCEntityCpntTesterSettings()
    : m_oActiveWhileTrueCpnt(this)
    , m_oActiveWhileFalseCpnt(this)
    , m_oActivateOnTrueCpnt(this)
    , m_oDeactivateOnFalseCpnt(this)
    , m_oActivateOnFalseCpnt(this)
    , m_oDeactivateOnTrueCpnt(this)
{
    m_bAutoDeactivate = GetDefaultAutoDeactivate();
    m_oTest.ResetDefaults(this);
}

bool qCEntityCpntTesterSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    // Selects the layout when loading: minor 0 starts with components, 1 and 2 with value pickers,
    // 3 and later hold the test itself. Saving takes only the current branches.
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // The older list of checked values, dropped on every way out.
    struct SOldValues
    {
        // Owns the pickers; ConvertOldList copies from them, so they can be freed when Serialize
        // returns.
        qCTVector<qCEntityCpntValuePicker*> m_vpValues;
        ~SOldValues()
        {
            for (qCEntityCpntValuePicker* value : m_vpValues)
                delete value;
        }
    } old;
    bool invert = false, all = false;
    if (!saving && minor == 0)
    {
        qCTVector<qCEntityCpntPicker> oldCpnts;
        if (!SerializeVector(s, oldCpnts))
            return false;
        for (const qCEntityCpntPicker& picker : oldCpnts)
        {
            auto* value = new qCEntityCpntValuePicker();
            old.m_vpValues.Append(value);
            // A differing effective id is taken to mean that the alternative is in use, so that id
            // becomes the component name. The value to check is the component's active value.
            const bool alternative = picker.GetEffectiveId() != picker.m_oMainId.GetId();
            value->m_oCpntName = alternative ? picker.m_oAlternativeId : picker.m_oMainId;
            value->m_iValueId = static_cast<i32>(qIEntityCpnt::kActiveValueId);
        }
    }
    if (!saving && (minor == 1 || minor == 2) &&
        !SerializeVectorWith(s, old.m_vpValues, [](qISerializer& ser, qCEntityCpntValuePicker*& value, const char* label) {
            value = new qCEntityCpntValuePicker();
            return ser.SerializeObject(*value, label);
        }))
        return false;
    if (!saving && minor <= 3)
    {
        // The old flag has the opposite sense, hence the negation. Minors 0 and 1 do not store it,
        // so watch stays false and auto-deactivation is turned on.
        bool watch = false;
        if (minor >= 2 && !s.SerializeBool(watch, ""))
            return false;
        m_bAutoDeactivate = !watch;
    }
    if (!saving && minor <= 2 && (!s.SerializeBool(invert, "") || !s.SerializeBool(all, "")))
        return false;
    if (!s.SerializeObject(m_oActivateOnTrueCpnt, ""))
        return false;
    // Minors 0 and 1 hold only the two activation targets; the deactivation targets keep their
    // constructed state. The four are stored interleaved, so the order of these calls is part of
    // the layout.
    if ((saving || minor >= 2) && !s.SerializeObject(m_oDeactivateOnFalseCpnt, ""))
        return false;
    if (!s.SerializeObject(m_oActivateOnFalseCpnt, ""))
        return false;
    if ((saving || minor >= 2) && !s.SerializeObject(m_oDeactivateOnTrueCpnt, ""))
        return false;
    if (saving || minor >= 3)
    {
        if (!s.SerializeObject(m_oTest, ""))
            return false;
    }
    else
        ConvertOldList(old.m_vpValues, invert, all);
    if (saving || minor >= 5)
        return s.SerializeObject(m_oActiveWhileTrueCpnt, "") && s.SerializeObject(m_oActiveWhileFalseCpnt, "");
    return true;
}

void qCEntityCpntTesterSettings::ConvertOldList(const qCTVector<qCEntityCpntValuePicker*>& values, bool invert, bool all)
{
    // With an empty list the test keeps its defaults, and invert and all are dropped.
    if (values.IsEmpty())
        return;
    for (const qCEntityCpntValuePicker* value : values)
    {
        // One old value becomes one bool test of that value against a default of true. Two values
        // with all set and invert clear thus add two tests and leave m_bAll true and m_bInvert
        // false.
        auto* test = new qCEntityCpntBoolTestSettings();
        test->m_aoValues[0] = *value;
        test->m_aoValues[0].m_pOwner = this;
        test->m_aoValues[1].m_oDefault.SetBool(true);
        test->m_aoValues[1].m_pOwner = this;
        test->m_iComparison = 0;
        m_oTest.AddTest(test);
    }
    m_oTest.m_bInvert = invert;
    m_oTest.m_bAll = all;
}

const qIMetaClass* qCEntityCpntTesterSettings::GetCpntMetaClass() const
{
    return qCEntityCpntTester::s_pMetaClass;
}

void qCEntityCpntTesterSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oTest.LoadResources(this);
}

void qCEntityCpntTesterSettings::UnloadResources()
{
    m_oTest.UnloadResources();
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

void qCEntityCpntTester::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntTesterSettings*>(m_pSettings);
    if (!settings)
        return;
    // The order must follow the Target_ numbering, because position i fills m_apTargets[i] and
    // ApplyResult reads by those names. A picker that names nothing leaves null, which ApplyResult
    // skips.
    const qCEntityCpntPicker* pickers[Target_Count] = {
        &settings->m_oActiveWhileTrueCpnt,   &settings->m_oActiveWhileFalseCpnt,  &settings->m_oActivateOnTrueCpnt,
        &settings->m_oDeactivateOnFalseCpnt, &settings->m_oActivateOnFalseCpnt,   &settings->m_oDeactivateOnTrueCpnt};
    for (u32 i = 0; i < Target_Count; ++i)
        m_apTargets[i] = pickers[i]->Pick(m_pEntity);
    m_oTest.Init(&settings->m_oTest, m_pEntity);
}

void qCEntityCpntTester::UnresolveLinks()
{
    for (qIEntityCpnt*& target : m_apTargets)
        target = nullptr;
    m_oTest.Uninit();
    // A call queued by OnTestChanged is bound to this component and may still be waiting, so it is
    // removed before the links are gone.
    if (qIEntitySceneHost* host = m_pEntity ? m_pEntity->GetSceneHost() : nullptr)
        host->RemoveDeferredCalls(this);
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntTester::GetValueListeners(u32 valueId)
{
    if (valueId == kResultValueId)
        return &m_vResultListeners;
    if (valueId == kInverseValueId)
        return &m_vInverseListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}

void qCEntityCpntTester::OnActivate()
{
    const bool result = m_oTest.Evaluate();
    PublishResult(result);
    ApplyResult(result);
    if (m_pSettings && m_pSettings->m_bAutoDeactivate)
        return;
    m_oTest.SetChangeTarget(qIEntityCpntTest::ChangeTarget::FromMember<&qCEntityCpntTester::OnTestChanged>(this));
    m_oApplyRelay = qCTDelegate<void()>::FromMember<&qCEntityCpntTester::OnRelayCall>(this);
}

void qCEntityCpntTester::OnDeactivate()
{
    // Calls already queued stay with the host; they find the relay unbound and do nothing, unless
    // the component is activated again first.
    m_oApplyRelay = {};
    m_oTest.SetChangeTarget({});
}

void qCEntityCpntTester::PublishResult(bool result)
{
    m_bLastResult = result;
    PublishEntityValue(m_vResultListeners, qCEntityValueUnionArg::FromBool(result));
    PublishEntityValue(m_vInverseListeners, qCEntityValueUnionArg::FromBool(!result));
}

// On true the two on-false targets are left alone, and on false the two on-true ones. Order
// matters when targets coincide: on true, a component picked as both while-false and
// activate-on-true gets its activation request last.
void qCEntityCpntTester::ApplyResult(bool result)
{
    auto activate = [](qIEntityCpnt* cpnt) {
        if (cpnt)
            cpnt->Activate();
    };
    auto deactivate = [](qIEntityCpnt* cpnt) {
        if (cpnt)
            cpnt->Deactivate();
    };
    if (result)
    {
        activate(m_apTargets[Target_WhileTrue]);
        deactivate(m_apTargets[Target_WhileFalse]);
        activate(m_apTargets[Target_ActivateOnTrue]);
        deactivate(m_apTargets[Target_DeactivateOnTrue]);
    }
    else
    {
        deactivate(m_apTargets[Target_WhileTrue]);
        activate(m_apTargets[Target_WhileFalse]);
        activate(m_apTargets[Target_ActivateOnFalse]);
        deactivate(m_apTargets[Target_DeactivateOnFalse]);
    }
}

void qCEntityCpntTester::OnTestChanged()
{
    PublishResult(m_oTest.Evaluate());
    // Without a scene host the new result is published but no target is switched.
    if (qIEntitySceneHost* host = m_pEntity ? m_pEntity->GetSceneHost() : nullptr)
        host->QueueDeferredCall(qIEntitySceneHost::DeferredCall::FromMember<&qCEntityCpntTester::_RunApplyRelay>(this));
}

void qCEntityCpntTester::_RunApplyRelay()
{
    if (m_oApplyRelay.IsBound())
        m_oApplyRelay();
}
