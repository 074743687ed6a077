#include "navigation/gpn/EntityCpntGpnTraverser.h"

#include "entity/Entity.h"
#include "entity/gameplay/StoredLayout.h"
#include "entity/EntityCategories.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "navigation/gpn/EntityCpntGpn.h"
#include "navigation/los/LosFilters.h"

namespace
{
void FillTraverserCpntSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Gpn Traverser"_qs);
    metaClass->SetVersion(qCEntityCpntGpnTraverserSettings::kVersionMajor,
                          qCEntityCpntGpnTraverserSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryGPN());
}

bool IsReadingCpntTraverser(const qISerializer& s)
{
    return !s.IsSaving() && !s.IsReleasing();
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntGpnTraverserSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillTraverserCpntSettings)
Q_META_CLASS_REGISTER(qCEntityCpntGpnTraverser, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpntGpnTraverserSettings::~qCEntityCpntGpnTraverserSettings()
{
    Clear();
}

void qCEntityCpntGpnTraverserSettings::Clear()
{
    for (qIEntityGpnTraverserSettings* traverser : m_vpTraversers)
        delete traverser;
    m_vpTraversers.Clear();
    for (qIEntityGpnFilterSettings* filter : m_vpFilters)
        delete filter;
    m_vpFilters.Clear();
}

void qCEntityCpntGpnTraverserSettings::AddFilter(qIEntityGpnFilterSettings* filter)
{
    if (filter)
        m_vpFilters.Append(filter);
}

void qCEntityCpntGpnTraverserSettings::AddTraverser(qIEntityGpnTraverserSettings* traverser)
{
    if (traverser)
        m_vpTraversers.Append(traverser);
}

bool qCEntityCpntGpnTraverserSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const bool reading = IsReadingCpntTraverser(s);
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (minor < kOldestMinor)
    {
        s.ReportError("Gpn Traverser \"%s\": stored form 1.%u is older than this program reads (1.%u)",
                      m_oName.GetNameString().CStr(), minor, u32(kOldestMinor));
        return false;
    }
    if (reading)
        Clear();
    if (!s.SerializeObject(m_oCommon, ""))
        return false;
    const bool traversers = SerializeVectorWith(
        s, m_vpTraversers, [](qISerializer& io, qIEntityGpnTraverserSettings*& traverser, const char* label) {
            return SerializeTypedReference(io, traverser, label);
        });
    if (!traversers)
        return false;
    if (reading && minor == 15)
        for (qIEntityGpnTraverserSettings* traverser : m_vpTraversers)
            if (traverser)
                traverser->SetOriginFromOldData(m_oCommon.m_oOldOriginNode, m_oCommon.m_oOldOriginPicker);
    if (minor <= 16)
    {
        // The former line-of-sight switch becomes a filter when it could ever be on.
        const qCEntityCpntValuePicker& old = m_oCommon.m_oOldLineOfSight;
        if (!reading)
            return true;
        if (old.m_oDefault.GetBool() || old.m_iValueId != qCEntityCpntValuePicker::kNoValue)
        {
            auto* filter = new qCEntityGpnLosFilterSettings();
            filter->m_oEnabled = old;
            m_vpFilters.Append(filter);
        }
        return true;
    }
    return SerializeVectorWith(
        s, m_vpFilters, [](qISerializer& io, qIEntityGpnFilterSettings*& filter, const char* label) {
            return SerializeTypedReference(io, filter, label);
        });
}

bool qCEntityCpntGpnTraverserSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    return RenameLoadedClass(record, qCTString<qChar>("qCEntityCpntGpnDetectorSettings"_qs),
                             qCTString<qChar>(_GetClassName())) ||
           qIEntityCpntSettings::UpgradeClassInfo(record);
}

const qIMetaClass* qCEntityCpntGpnTraverserSettings::GetCpntMetaClass() const
{
    return qCEntityCpntGpnTraverser::s_pMetaClass;
}

void qCEntityCpntGpnTraverserSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oCommon.SetOwner(this);
    for (qIEntityGpnTraverserSettings* traverser : m_vpTraversers)
        if (traverser)
        {
            traverser->SetOwner(this);
            traverser->LoadResources();
        }
    for (qIEntityGpnFilterSettings* filter : m_vpFilters)
        if (filter)
        {
            filter->SetOwner(this);
            filter->LoadResources();
        }
}

void qCEntityCpntGpnTraverserSettings::UnloadResources()
{
    m_oCommon.m_oGpnFilter.SetOwner(nullptr);
    for (qIEntityGpnTraverserSettings* traverser : m_vpTraversers)
        if (traverser)
            traverser->UnloadResources();
    for (qIEntityGpnFilterSettings* filter : m_vpFilters)
        if (filter)
            filter->UnloadResources();
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------
// Component

qCEntityCpntGpnTraverser::~qCEntityCpntGpnTraverser()
{
    DeleteTraversers();
}

void qCEntityCpntGpnTraverser::DeleteTraversers()
{
    for (qIEntityGpnTraverser* traverser : m_vpTraversers)
    {
        traverser->Unbind();
        delete traverser;
    }
    m_vpTraversers.Clear();
    for (qIEntityGpnFilter* filter : m_vpFilters)
    {
        filter->Unbind();
        delete filter;
    }
    m_vpFilters.Clear();
}

void qCEntityCpntGpnTraverser::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    DeleteTraversers();
    const qCEntityCpntGpnTraverserSettings* settings = GetTraverserSettings();
    if (!settings)
        return;
    for (const qIEntityGpnTraverserSettings* traverserSettings : settings->m_vpTraversers)
    {
        qIEntityGpnTraverser* traverser =
            traverserSettings ? traverserSettings->CreateTraverser(m_pEntity, &settings->m_oCommon) : nullptr;
        if (!traverser)
            continue;
        *traverser->GetAcceptDelegate() = {this, &qCEntityCpntGpnTraverser::Accept};
        m_vpTraversers.Append(traverser);
    }
    for (const qIEntityGpnFilterSettings* filterSettings : settings->m_vpFilters)
        if (qIEntityGpnFilter* filter = filterSettings ? filterSettings->CreateFilter(m_pEntity) : nullptr)
            m_vpFilters.Append(filter);
}

void qCEntityCpntGpnTraverser::UnresolveLinks()
{
    DeleteTraversers();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntGpnTraverser::OnActivate()
{
    for (qIEntityGpnTraverser* traverser : m_vpTraversers)
        traverser->AttachToWorld();
}

void qCEntityCpntGpnTraverser::OnDeactivate()
{
    for (qIEntityGpnTraverser* traverser : m_vpTraversers)
        traverser->DetachFromWorld();
}

void qCEntityCpntGpnTraverser::TraverseGpn(qCTVector<qCGpn*>& out)
{
    // Not re-entrant: a caller inside a traversal gets nothing.
    if (m_pOutput)
        return;
    m_pOutput = &out;
    for (qIEntityGpnFilter* filter : m_vpFilters)
        filter->Reset();
    for (u32 i = 0; i < m_vpTraversers.GetCount(); ++i)
    {
        m_iCurrent = i32(i);
        m_vpTraversers[i]->TraverseIfEnabled(out);
    }
    m_iCurrent = -1;
    m_pOutput = nullptr;
}

bool qCEntityCpntGpnTraverser::Accept(void* context, const qCGpn* node)
{
    return static_cast<qCEntityCpntGpnTraverser*>(context)->AcceptGpn(node);
}

bool qCEntityCpntGpnTraverser::AcceptGpn(const qCGpn* node)
{
    if (!node)
        return false;
    const qCEntityCpntGpn* owner = GetOwnerGpnCpnt(*node);
    const qCEntityCpntGpnTraverserSettings* settings = GetTraverserSettings();
    if (owner && settings && settings->m_oCommon.m_bIgnoreOwnEntity && owner->GetEntity() == m_pEntity &&
        !owner->IsFindableByOwnEntity())
        return false;
    if (m_pOutput && m_pOutput->Contains(const_cast<qCGpn*>(node)))
        return false;
    if (!owner)
        return true;
    for (qIEntityGpnFilter* filter : m_vpFilters)
        if (!filter->Accept(*owner))
            return false;
    return true;
}

qCMatrix4 qCEntityCpntGpnTraverser::GetLocatorMatrix() const
{
    qCMatrix4 m;
    if (!m_vpTraversers.IsEmpty())
        m_vpTraversers[0]->ComputeLocatorMatrix(m);
    return m;
}

u32 qCEntityCpntGpnTraverser::GetDebugDrawFlagId() const
{
    const qCEntityCpntGpnTraverserSettings* settings = GetTraverserSettings();
    return settings ? u32(settings->m_oCommon.m_oGpnFilter.m_iValue) : 0u;
}

void qCEntityCpntGpnTraverser::DebugDrawTraversals(qCImRenderer*, const qCColor&)
{
    // The query shapes have no drawing yet.
}
