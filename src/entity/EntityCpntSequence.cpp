/*
 * Runs a list of components one after another: Step activates the item at the current index and
 * watches its deactivation signal, and _OnItemDeactivated moves the index on and calls Step again.
 * Past the last item the loop value decides between starting over and deactivating the sequence.
 * One item at most is watched at a time, and its connection has to be removed before the sequence
 * goes away.
 */
#include "entity/EntityCpntSequence.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillSequenceSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Sequence"_qs);
    metaClass->SetVersion(qCEntityCpntSequenceSettings::kVersionMajor, qCEntityCpntSequenceSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryScripting());
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntSequenceSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillSequenceSettings)
Q_META_CLASS_REGISTER(qCEntityCpntSequence, qIEntityCpnt, MetaClassOption_None, nullptr)

qCEntityCpntSequenceSettings::qCEntityCpntSequenceSettings() : m_oLoopValuePicker(this, qCEntityValueUnion(false), true)
{
}

bool qCEntityCpntSequenceSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !SerializeVector(s, m_aCpnts))
        return false;
    // Version 1.0 data carries no loop value; the picker then keeps the false given in the
    // constructor.
    if (s.IsSaving() || s.GetClassVersion(kTypeId).m_uMinor >= 1)
        return s.SerializeObject(m_oLoopValuePicker, "");
    return true;
}

const qIMetaClass* qCEntityCpntSequenceSettings::GetCpntMetaClass() const
{
    return qCEntityCpntSequence::s_pMetaClass;
}

void qCEntityCpntSequenceSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    for (qCEntityCpntPicker& picker : m_aCpnts)
        picker.m_pOwner = this;
}

// ---------------------------------------------------------------------------------------------

qCEntityCpntSequence::qCEntityCpntSequence(const qCEntityCpntSequence& other)
    : qIEntityCpnt(other), m_vpCpnts(other.m_vpCpnts), m_uCurrentIndex(other.m_uCurrentIndex), m_oLoopValue(other.m_oLoopValue)
{
}

qCEntityCpntSequence::~qCEntityCpntSequence()
{
    StopWatching();
}

void qCEntityCpntSequence::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntSequenceSettings*>(m_pSettings);
    if (!settings)
        return;
    // A null pick keeps its slot, and Step skips it.
    for (const qCEntityCpntPicker& picker : settings->m_aCpnts)
        m_vpCpnts.Append(picker.Pick(m_pEntity));
    m_oLoopValue.Bind(m_pEntity, settings->m_oLoopValuePicker);
}

void qCEntityCpntSequence::UnresolveLinks()
{
    m_oLoopValue.Unbind();
    StopWatching();
    m_vpCpnts.Clear();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntSequence::StopWatching()
{
    if (m_pWatched)
        m_pWatched->m_oDeactivationEndSignal.RemoveMember<&qCEntityCpntSequence::_OnItemDeactivated>(this);
    m_pWatched = nullptr;
}

void qCEntityCpntSequence::OnActivate()
{
    m_uCurrentIndex = 0;
    Step();
}

void qCEntityCpntSequence::OnDeactivate()
{
    for (qIEntityCpnt* cpnt : m_vpCpnts)
        if (cpnt)
            cpnt->Deactivate();
}

void qCEntityCpntSequence::Step()
{
    const u32 count = m_vpCpnts.GetCount();
    // Bounds a pass over null slots. With two null slots and looping on, the index goes 0, 1, 2
    // and this count 2, 1, 0, so the wrap test ends the sequence instead of spinning forever. An
    // empty list ends at once.
    i64 remaining = count;
    for (;;)
    {
        if (m_uCurrentIndex >= count)
        {
            if (!m_oLoopValue.GetValue().GetBool() || remaining <= 0)
            {
                Deactivate();
                return;
            }
            m_uCurrentIndex -= count;
        }
        qIEntityCpnt* cpnt = m_vpCpnts[m_uCurrentIndex];
        if (!cpnt)
        {
            ++m_uCurrentIndex;
            --remaining;
            continue;
        }
        if (cpnt->IsActivating() || cpnt->IsDeactivating())
        {
            Deactivate();
            return;
        }
        StopWatching();
        m_pWatched = cpnt;
        // Connected before Activate, since an item that ends within that call can re-enter Step
        // through _OnItemDeactivated. The index may have moved by the time Activate returns, so
        // nothing follows it but the return.
        cpnt->m_oDeactivationEndSignal.ConnectMember<&qCEntityCpntSequence::_OnItemDeactivated>(this);
        cpnt->Activate();
        return;
    }
}

void qCEntityCpntSequence::_OnItemDeactivated(qIEntityCpnt* cpnt)
{
    if (cpnt)
        cpnt->m_oDeactivationEndSignal.RemoveMember<&qCEntityCpntSequence::_OnItemDeactivated>(this);
    if (cpnt == m_pWatched)
        m_pWatched = nullptr;
    // Advances even while the sequence is stopping, which does not matter later because OnActivate
    // resets the index to 0. The test below keeps a stopping sequence or entity from starting the
    // next item.
    ++m_uCurrentIndex;
    if (m_bActive && !m_bDeactivating && !(m_pEntity && m_pEntity->IsDeactivatingAll()))
        Step();
}
