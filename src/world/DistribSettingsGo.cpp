/*
 * Stores a weighted list of geometry and material pairs and draws from it with a random state that
 * the caller keeps. The list owns its values, so reading deletes the old ones first, then strips
 * nulls and repeats so that the destructor can delete each pointer once. Materials are resolved on
 * entering a scene and released on leaving it.
 */
#include "world/DistribSettingsGo.h"

#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <unordered_set>

Q_META_CLASS_REGISTER(qCDistribValue, qISerializable, MetaClassOption_None, &qCDistribValue::_RegisterMembers)
Q_META_CLASS_REGISTER(qCDistribSettingsGo, qCGameObject, MetaClassOption_NoCopy, &qCDistribSettingsGo::_RegisterMembers)

void qCDistribValue::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Distrib value"_qs);
}

void qCDistribSettingsGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Distrib settings"_qs);
}

bool qCDistribValue::Serialize(qISerializer& s)
{
    if (!m_oGeometry.Serialize(s) || !m_oMaterial.Serialize(s) || !s.SerializeFloat(m_fWeight, nullptr))
        return false;
    // A 1.0 stream has no extra factor, so m_fAux keeps the value it had. Releasing has no stored
    // version to ask for and takes the current one, which visits the field too.
    const u32 v = s.IsReleasing() ? kVersionMinor : StoredMinor(s, *GetStaticMetaClass());
    if (v >= 1 && !s.SerializeFloat(m_fAux, nullptr))
        return false;
    return true;
}

void qCDistribValue::ResolveMaterial()
{
    if (!m_oMaterial.IsEmpty())
        m_oMaterial.Resolve();
}

qCDistribSettingsGo::~qCDistribSettingsGo()
{
    DeleteValues();
}

void qCDistribSettingsGo::DeleteValues()
{
    qCTVector<qCDistribValue*> owned;
    owned.TakeFrom(m_oValues);
    for (qCDistribValue* value : owned)
        delete value;
}

bool qCDistribSettingsGo::Serialize(qISerializer& s)
{
    if (!qCGameObject::Serialize(s))
        return false;
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    if (reading)
        DeleteValues();
    // A failure here is returned only after the clean-up below, since a partly read list is still
    // deleted by the destructor and must hold no pointer twice.
    const bool listed = SerializeVector(s, m_oValues);
    if (reading)
    {
        // Each value is owned once: null references and repeats are left out.
        std::unordered_set<const qCDistribValue*> seen;
        // Compacts in place and keeps the order: A, null, A, B becomes A, B with kept at 2.
        u32 kept = 0;
        for (u32 i = 0; i < m_oValues.GetCount(); ++i)
            if (m_oValues[i] && seen.insert(m_oValues[i]).second)
                m_oValues[kept++] = m_oValues[i];
        m_oValues.Resize(kept);
    }
    const bool taken = TakeOwnedReferences(s, m_oValues, "a distribution's values");
    if (reading)
        for (qCDistribValue* value : m_oValues)
            value->m_pOwner = this;
    if (!listed || !taken)
        return false;
    if (reading && m_oValues.GetCount() > kMaxValues)
    {
        s.ReportError("Distrib settings '%s': %u values (at most %u)", GetName().GetData(), m_oValues.GetCount(),
                      kMaxValues);
        return false;
    }
    return true;
}

void qCDistribSettingsGo::OnEnterScene()
{
    qCGameObject::OnEnterScene();
    for (qCDistribValue* value : m_oValues)
        value->ResolveMaterial();
}

void qCDistribSettingsGo::OnExitScene()
{
    for (qCDistribValue* value : m_oValues)
        value->ReleaseMaterial();
    qCGameObject::OnExitScene();
}

qCDistribValue* qCDistribSettingsGo::PickValue(u32& state) const
{
    f32 total = 0.0f;
    for (const qCDistribValue* value : m_oValues)
        total += value->m_fWeight;
    qCDistribValue* last = m_oValues[m_oValues.GetCount() - 1];
    if (total <= 1e-7f)
        return last;
    state = state * 214013u + 2531011u;
    const u32 k = (state >> 16) & 0x7FFFu;
    // The factor is 1/32767, so t runs from 0 to the total, both included. With weights 1 and 3, k
    // = 16384 gives t of about 2.0; taking off 1 leaves about 1.0, taking off 3 goes below 0, and
    // the second value is drawn.
    f32 t = f32(k) * 3.0518509e-5f * total;
    for (qCDistribValue* value : m_oValues)
    {
        t -= value->m_fWeight;
        if (t <= 0.0f)
            return value;
    }
    // Rounding can leave t just above 0 after the last weight.
    return last;
}

qCDistribValue* qCDistribSettingsGo::AddValue(const qCResourceRef& geometry, f32 weight)
{
    auto* value = new qCDistribValue;
    value->m_oGeometry = geometry;
    value->m_fWeight = weight;
    value->m_pOwner = this;
    m_oValues.Append(value);
    return value;
}
