/*
 * Keeps a list of owned shader parameters and, beside it, an index sorted by name id that lookups
 * bisect. A change to the list drops the sorted flag, and the next FindParam rebuilds the index
 * from the list. Loading, and copying from another set, start with Clear, which deletes the old
 * parameters, so pointers and holders taken earlier dangle afterwards. The extended set adds owned
 * blocs, applied after its own parameters.
 */
#include "render/ShaderParamSet.h"

#include "kernel/serialize/Serializer.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "render/RenderModule.h"
#include "render/ShaderParamBloc.h"

#include <algorithm>
#include <unordered_set>

namespace
{
void FillShaderParamSet(qIMetaClass* meta)
{
    meta->SetLabel("Shaders params"_qs);
    if (auto* params = RegisterMetaProperty<qCShaderParamSet>(meta, NextMemberId(), "UiGetParams"_qs,
                                                              &qCShaderParamSet::UiGetParams))
        params->SetLabel("Params"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCShaderParamSet, qISerializable, MetaClassOption_NoCopy, &FillShaderParamSet)
Q_META_CLASS_REGISTER(qCShaderParamSetEx, qCShaderParamSet, MetaClassOption_NoCopy, nullptr)

void qCShaderParamSet::AppendParam(qIShaderParam* param)
{
    // Null is skipped, so CopyFrom can pass on a Clone that failed. A parameter must not be listed
    // twice or by two sets, because Clear deletes each entry.
    if (!param)
        return;
    m_vParams.Append(param);
    m_bSorted = false;
}

// Binary insertion of each parameter after the entries whose id is not greater: a stable sort.
void qCShaderParamSet::_RebuildIndex() const
{
    m_vIndex.Clear();
    m_vIndex.Reserve(m_vParams.GetCount());
    for (qIShaderParam* param : m_vParams)
    {
        // SetName on a listed parameter does not drop the sorted flag, so the name is set before
        // the append, as _Add does.
        const u32 id = param->GetName().GetId();
        const u32 count = m_vIndex.GetCount();
        u32 position = 0;
        if (count != 0 && id >= m_vIndex[0].m_uId)
        {
            u32 lo = 0;
            u32 hi = count - 1;
            // Entry lo never has a greater id than the new one. With ids 10, 20, 30 and a new 20,
            // mid 1 moves lo to 1; 20 is below 30, so position 2 puts it after its equal.
            while (hi - lo >= 2)
            {
                const u32 mid = (lo + hi) / 2;
                if (id < m_vIndex[mid].m_uId)
                    hi = mid;
                else
                    lo = mid;
            }
            position = id < m_vIndex[hi].m_uId ? lo + 1 : hi + 1;
        }
        ::new (static_cast<void*>(m_vIndex.InsertAt(position))) qSIndexEntry{id, param};
    }
    m_bSorted = true;
}

bool qCShaderParamSet::RemoveParam(qIShaderParam* param)
{
    if (!param || !m_vParams.Remove(param))
        return false;
    // The index must not hand the deleted parameter out.
    m_bSorted = false;
    m_vIndex.Clear();
    delete param;
    return true;
}

qIShaderParam* qCShaderParamSet::FindParam(u32 id) const
{
    // A lookup on a const set may write the index here, so it is not a pure read for other
    // threads.
    if (!m_bSorted)
        _RebuildIndex();
    const u32 count = m_vIndex.GetCount();
    if (count == 0 || id < m_vIndex[0].m_uId || id > m_vIndex[count - 1].m_uId)
        return nullptr;
    u32 lo = 0;
    u32 hi = count - 1;
    while (hi - lo >= 2)
    {
        const u32 mid = (lo + hi) / 2;
        if (id < m_vIndex[mid].m_uId)
            hi = mid;
        else
            lo = mid;
    }
    // With equal ids the entry found depends on the bisection: for three entries of id 5, lo moves
    // to 1 and the middle one is returned.
    if (m_vIndex[lo].m_uId == id)
        return m_vIndex[lo].m_pParam;
    if (m_vIndex[hi].m_uId == id)
        return m_vIndex[hi].m_pParam;
    return nullptr;
}

qCTextureShaderParam* qCShaderParamSet::FindOrAddTextureParam(const qCHashId& name)
{
    if (auto* found = dynamic_cast<qCTextureShaderParam*>(FindParam(name)))
        return found;
    return AddTextureParam(name);
}

void qCShaderParamSet::CopyFrom(const qCShaderParamSet& other)
{
    // Clear would delete the very parameters about to be cloned.
    if (&other == this)
        return;
    Clear();
    m_vParams.Reserve(other.m_vParams.GetCount());
    for (const qIShaderParam* param : other.m_vParams)
        AppendParam(param->Clone());
}

void qCShaderParamSet::Clear()
{
    for (qIShaderParam* param : m_vParams)
        delete param;
    m_vParams.Clear();
    m_vIndex.Clear();
    m_bSorted = false;
}

void qCShaderParamSet::ResetParams()
{
    for (qIShaderParam* param : m_vParams)
        param->Reset();
}

bool qCShaderParamSet::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    if (reading)
        Clear();
    const bool ok = SerializeVector(s, m_vParams);
    // Runs even after a failed read, since Clear will later delete whatever entries did arrive.
    if (reading)
        _DropUnownableParams(s);
    return ok;
}

// A null reference names no parameter, and a parameter named twice would be deleted twice: both
// are left out, so that the set owns each entry once.
void qCShaderParamSet::_DropUnownableParams(qISerializer& s)
{
    const u32 count = m_vParams.GetCount();
    qCTVector<qIShaderParam*> sorted(m_vParams);
    std::sort(sorted.begin(), sorted.end());
    const bool repeated = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
    if (!repeated && (count == 0 || sorted[0] != nullptr))
        return;
    std::unordered_set<const qIShaderParam*> seen;
    u32 kept = 0;
    // Compacts in place, keeping first occurrences in order: A, null, A, B becomes A, B with kept
    // 2, and 2 are reported.
    for (u32 i = 0; i < count; ++i)
    {
        qIShaderParam* param = m_vParams[i];
        if (param && seen.insert(param).second)
            m_vParams[kept++] = param;
    }
    s.ReportError("a shader parameter set names %u null or repeated parameters; they are left out", count - kept);
    m_vParams.Shrink(kept);
    m_bSorted = false;
}

void qCShaderParamSetEx::ClearBlocs()
{
    // Deleting needs the full bloc type, which the set's header only declares; each destructor
    // also releases its definition.
    for (qCShaderParamBlocValues* bloc : m_vBlocs)
        delete bloc;
    m_vBlocs.Clear();
    m_vBlocParamIds.Clear();
}

void qCShaderParamSetEx::ApplyTo(qCShaderVariant& variant)
{
    qIRenderModule* module = qIRenderModule::GetInstance();
    if (!module)
        return;
    qSShaderParamsOptions options;
    options.m_uStage = 3;
    options.m_bFlag = false;
    if (!IsEmpty())
        module->ApplyShaderParams(variant, *this, options);
    for (qCShaderParamBlocValues* bloc : m_vBlocs)
        if (bloc && !bloc->m_oParams.IsEmpty())
            module->ApplyShaderParams(variant, bloc->m_oParams, options);
}

qCShaderParamSetEx& GetGlobalShaderParams()
{
    // Built on the first call and destroyed at program exit, when its remaining parameters and
    // blocs are deleted.
    static qCShaderParamSetEx sGlobal;
    return sGlobal;
}
