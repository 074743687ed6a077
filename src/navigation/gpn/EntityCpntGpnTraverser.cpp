/*
 * Turns stored query and filter settings into live traversers and filters for one entity, then
 * runs them to collect network nodes. Loading accepts three stored layouts: a single inline query
 * before minor 15, a query list with older switches to convert at 15 and 16, and separate query
 * and filter lists from 17 on. ResolveLinks builds the runtime objects, OnActivate attaches the
 * traversers to the world, and TraverseGpn runs them in list order. Traversers ask about a
 * candidate through a delegate that leads to AcceptGpn, which sees the caller's list through
 * m_pOutput while a traversal runs.
 */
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

// A serializer that is neither saving nor releasing is reading. Releasing needs its own test
// because such a pass must not clear lists or build objects as a load does.
bool IsReadingCpntTraverser(const qISerializer& s)
{
    return !s.IsSaving() && !s.IsReleasing();
}
} // namespace

// The settings own raw pointers and delete their copy constructor, hence NoCopy. The component can
// be copied because its copy constructor leaves the traversers and filters behind.
Q_META_CLASS_REGISTER(qCEntityCpntGpnTraverserSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillTraverserCpntSettings)
Q_META_CLASS_REGISTER(qCEntityCpntGpnTraverser, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpntGpnTraverserSettings::~qCEntityCpntGpnTraverserSettings()
{
    Clear();
}

// Deletes what the lists own and empties them, so that a later load or the destructor cannot
// delete the same object twice. Null entries are harmless to delete.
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
    // Loading into an object that already holds queries replaces them. Without this step the old
    // objects would stay in the lists beside the loaded ones.
    if (reading)
        Clear();
    if (minor < kOldestMinor)
        return SerializeInlineForm(s, minor);
    if (!s.SerializeObject(m_oCommon, ""))
        return false;
    // The callback takes the pointer by reference, so that the typed reference can write to the
    // list element itself.
    const bool traversers = SerializeVectorWith(
        s, m_vpTraversers, [](qISerializer& io, qIEntityGpnTraverserSettings*& traverser, const char* label) {
            return SerializeTypedReference(io, traverser, label);
        });
    if (!traversers)
        return false;
    // At minor 15 the origin was still stored once in the common settings, so each query receives
    // it here. Such a file then also enters the block below, while a minor 16 file needs only that
    // second conversion.
    if (reading && minor == 15)
        for (qIEntityGpnTraverserSettings* traverser : m_vpTraversers)
            if (traverser)
                traverser->SetOriginFromOldData(m_oCommon.m_oOldOriginNode, m_oCommon.m_oOldOriginPicker);
    if (minor <= 16)
    {
        // The former line-of-sight switch becomes a filter when it could ever be on.
        const qCEntityCpntValuePicker& old = m_oCommon.m_oOldLineOfSight;
        // This layout has no filter list, so a pass that is not reading ends after the queries.
        if (!reading)
            return true;
        // A default of false with no value id adds nothing. A false default with a value id does
        // add the filter, because the linked value can differ from the default; the whole picker
        // is copied to keep that link.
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

// Before 1.15 the component held one query inline; it becomes the first query setting. Writing
// this form (for old-file seeds) stores the first query setting.
bool qCEntityCpntGpnTraverserSettings::SerializeInlineForm(qISerializer& s, u32 minor)
{
    const bool reading = IsReadingCpntTraverser(s);
    // The stored slots are shared between query kinds. p1 is the minimum radius or distance, p2
    // the maximum radius or distance, or the width of a line, p3 the angle and p4 the line's
    // length. Slots a file lacks keep these starting values: 0 for the pickers and 1 for both
    // weights.
    qCEntityCpntValuePicker p1{nullptr, qCEntityValueUnion(0.0f), false}, p2 = p1, p3 = p1, p4 = p1, dropped = p1;
    f32 f1 = 1.0f, f2 = 1.0f;
    bool ignoreRadius = false;
    i32 kind = 0;
    // When not reading, the first query is spread over the slots before they are serialized. An
    // around-position query leaves kind at 0, as does a query of a class not tested here, whose
    // slots then keep their starting values.
    if (!reading && !m_vpTraversers.IsEmpty() && m_vpTraversers[0])
    {
        qIEntityGpnTraverserSettings* first = m_vpTraversers[0];
        ignoreRadius = first->m_bIgnoreGpnRadius;
        if (auto* around = dynamic_cast<qCEntityGpnAroundPositionTraverserSettings*>(first))
            p1 = around->m_oMinRadius, p2 = around->m_oMaxRadius;
        else if (auto* cone = dynamic_cast<qCEntityGpnInConeTraverserSettings*>(first))
            kind = 1, p1 = cone->m_oMinDistance, p2 = cone->m_oMaxDistance, p3 = cone->m_oAngle;
        else if (auto* line = dynamic_cast<qCEntityGpnInLineTraverserSettings*>(first))
            kind = 2, p2 = line->m_oWidth, p4 = line->m_oLength;
        else if (auto* closest = dynamic_cast<qCEntityGpnClosestTraverserSettings*>(first))
            kind = 3, p2 = closest->m_oMaxDistance;
        else if (auto* facing = dynamic_cast<qCEntityGpnBestFacingTraverserSettings*>(first))
            kind = 4, p2 = facing->m_oMaxDistance, p3 = facing->m_oAngle, f1 = facing->m_fDistanceWeight,
            f2 = facing->m_fAngleWeight;
    }
    qCEntityGpnTraverserCommonSettings& c = m_oCommon;
    // This form stores both switches as plain booleans, while the common settings hold pickers, so
    // only the picker's default passes through these locals.
    bool useBand = !reading && c.m_oUseVerticalBand.m_oDefault.GetBool();
    bool lineOfSight = !reading && c.m_oOldLineOfSight.m_oDefault.GetBool();
    qCEntity3dNodeCpntLocatorSettings droppedNode;
    qCEntityCpntPicker droppedCpnts[2];
    // The order of terms is the stored order, and each version test skips a field that the file
    // does not hold; the first failure stops the chain. Minor 7, for example, has no p1,
    // droppedNode or droppedCpnts, but does have the band switch and limits, the own-entity flag,
    // kind, p3 and p4, and its weights stay at 1. The dropped objects are serialized only to keep
    // the stream position right. Moving a term would misread every later field.
    bool ok = s.SerializeInt(c.m_oGpnFilter.m_iValue, "") && (minor < 8 || s.SerializeObject(p1, "")) &&
              s.SerializeObject(p2, "") && s.SerializeObject(c.m_oOldOriginNode, "") &&
              (minor < 12 || s.SerializeObject(droppedNode, "")) &&
              (minor > 4 || (s.SerializeObject(droppedCpnts[0], "") && s.SerializeObject(droppedCpnts[1], ""))) &&
              (minor < 2 || s.SerializeBool(useBand, "")) &&
              (minor < 1 || (s.SerializeFloat(c.m_fVerticalBandMax, "") && s.SerializeFloat(c.m_fVerticalBandMin, ""))) &&
              (minor < 3 || s.SerializeBool(c.m_bIgnoreOwnEntity, "")) && (minor < 14 || s.SerializeBool(lineOfSight, "")) &&
              (minor < 13 || s.SerializeBool(ignoreRadius, "")) && (minor < 4 || s.SerializeInt(kind, "")) &&
              (minor < 6 || s.SerializeObject(p3, "")) && (minor < 7 || s.SerializeObject(p4, "")) &&
              (minor < 9 || (s.SerializeFloat(f1, "") && s.SerializeFloat(f2, ""))) &&
              (minor < 10 || (s.SerializeObject(dropped, "") && s.SerializeObject(dropped, ""))) &&
              (minor < 11 || (SerializeVector(s, c.m_oGpnFilter.m_viFirstIds) &&
                              SerializeVector(s, c.m_oGpnFilter.m_viSecondIds)));
    // Objects are made only after a complete read, so a failed load leaves the query list empty,
    // as Clear left it.
    if (!ok || !reading)
        return ok;
    c.m_oUseVerticalBand.m_oDefault = qCEntityValueUnion(useBand);
    c.m_oOldLineOfSight.m_oDefault = qCEntityValueUnion(lineOfSight);
    qIEntityGpnTraverserSettings* made = nullptr;
    switch (kind)
    {
    // Files below minor 4 store no kind, so the local stays 0 and they load as an around-position
    // query.
    case 0:
    {
        auto* around = new qCEntityGpnAroundPositionTraverserSettings();
        around->m_oMinRadius = p1, around->m_oMaxRadius = p2;
        made = around;
        break;
    }
    case 1:
    {
        auto* cone = new qCEntityGpnInConeTraverserSettings();
        cone->m_oMinDistance = p1, cone->m_oMaxDistance = p2, cone->m_oAngle = p3;
        made = cone;
        break;
    }
    case 2:
    {
        auto* line = new qCEntityGpnInLineTraverserSettings();
        line->m_oWidth = p2, line->m_oLength = p4;
        made = line;
        break;
    }
    case 3:
    {
        auto* closest = new qCEntityGpnClosestTraverserSettings();
        closest->m_oMaxDistance = p2;
        made = closest;
        break;
    }
    // Takes kind 4 and also any value outside 0 to 3, so made is never null after the switch.
    default:
    {
        auto* facing = new qCEntityGpnBestFacingTraverserSettings();
        facing->m_oMaxDistance = p2, facing->m_oAngle = p3, facing->m_fDistanceWeight = f1, facing->m_fAngleWeight = f2;
        made = facing;
        break;
    }
    }
    made->m_bIgnoreGpnRadius = ignoreRadius;
    m_vpTraversers.Append(made);
    return true;
}

bool qCEntityCpntGpnTraverserSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // The base is asked only when the record was not renamed from the former class name.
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
    // Owners are set before resources are loaded, first on the common settings and then on each
    // query and filter.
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
    // The base is unloaded last, the reverse of LoadResources.
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------
// Component

qCEntityCpntGpnTraverser::~qCEntityCpntGpnTraverser()
{
    DeleteTraversers();
}

// Keeps the index rule that GetTraverser relies on: the first two go to the inline array and the
// rest to the vector. With a count of 2, the third traverser lands at vector index 0, which
// GetTraverser(2) finds as 2 - 2. The count must grow only after the slot is chosen.
void qCEntityCpntGpnTraverser::AddTraverser(qIEntityGpnTraverser* traverser)
{
    if (m_uTraverserCount < kInlineTraversers)
        m_apTraversers[m_uTraverserCount] = traverser;
    else
        m_vpMoreTraversers.Append(traverser);
    ++m_uTraverserCount;
}

// Unbinds each traverser and filter before deleting it, then resets the storage and the count. A
// repeated call finds nothing to delete, so ResolveLinks, UnresolveLinks and the destructor can
// all call it in any sequence.
void qCEntityCpntGpnTraverser::DeleteTraversers()
{
    for (u32 i = 0; i < m_uTraverserCount; ++i)
    {
        qIEntityGpnTraverser* traverser = GetTraverser(i);
        traverser->Unbind();
        delete traverser;
    }
    for (qIEntityGpnTraverser*& traverser : m_apTraversers)
        traverser = nullptr;
    m_vpMoreTraversers.Clear();
    m_uTraverserCount = 0;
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
    // Resolving again rebuilds everything from the settings, so earlier objects go first and the
    // remembered own node is forgotten, as it may belong to the previous links.
    DeleteTraversers();
    m_pOwnGpn = nullptr;
    m_pOwnGpnSettings = nullptr;
    const qCEntityCpntGpnTraverserSettings* settings = GetTraverserSettings();
    if (!settings)
        return;
    for (const qIEntityGpnTraverserSettings* traverserSettings : settings->m_vpTraversers)
    {
        // A null setting, or one that creates no traverser, is skipped, so run indices can differ
        // from settings indices. The delegate set below carries this component as its context and
        // must be in place before the traverser runs.
        qIEntityGpnTraverser* traverser =
            traverserSettings ? traverserSettings->CreateTraverser(m_pEntity, &settings->m_oCommon) : nullptr;
        if (!traverser)
            continue;
        *traverser->GetAcceptDelegate() = {this, &qCEntityCpntGpnTraverser::Accept};
        AddTraverser(traverser);
    }
    // Null filters are never stored, which lets TraverseGpn and AcceptGpn use the entries without
    // a test.
    for (const qIEntityGpnFilterSettings* filterSettings : settings->m_vpFilters)
        if (qIEntityGpnFilter* filter = filterSettings ? filterSettings->CreateFilter(m_pEntity) : nullptr)
            m_vpFilters.Append(filter);
}

void qCEntityCpntGpnTraverser::UnresolveLinks()
{
    DeleteTraversers();
    m_pOwnGpn = nullptr;
    m_pOwnGpnSettings = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntGpnTraverser::OnActivate()
{
    for (u32 i = 0; i < m_uTraverserCount; ++i)
        GetTraverser(i)->AttachToWorld();
}

void qCEntityCpntGpnTraverser::OnDeactivate()
{
    for (u32 i = 0; i < m_uTraverserCount; ++i)
        GetTraverser(i)->DetachFromWorld();
}

void qCEntityCpntGpnTraverser::TraverseGpn(qCTVector<qCGpn*>& out)
{
    // Not re-entrant: a caller inside a traversal gets nothing.
    if (m_pOutput)
        return;
    // Publishing the list lets AcceptGpn spot duplicates, including nodes the caller had already
    // put in it. Filters are reset once per call and not per query, so any state they keep spans
    // all the queries.
    m_pOutput = &out;
    for (qIEntityGpnFilter* filter : m_vpFilters)
        filter->Reset();
    for (u32 i = 0; i < m_uTraverserCount; ++i)
    {
        m_iCurrent = i32(i);
        GetTraverser(i)->TraverseIfEnabled(out);
    }
    // Both members return to their idle values. If m_pOutput stayed set, every later call would
    // return at the guard above.
    m_iCurrent = -1;
    m_pOutput = nullptr;
}

// Plain function form needed by the delegate; context is the component stored in ResolveLinks. The
// call goes on to the virtual AcceptGpn, so an override takes effect.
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
    if (owner && settings && settings->m_oCommon.m_bIgnoreOwnEntity && node->m_pOwnerEntity == m_pEntity)
    {
        // Every query meets the entity's own node: remembering its component's settings (shared,
        // so warm) saves reading the component itself (cold in a large scene) each time.
        if (owner != m_pOwnGpn)
        {
            m_pOwnGpn = owner;
            m_pOwnGpnSettings = static_cast<const qCEntityCpntGpnSettings*>(owner->GetSettings());
        }
        if (!m_pOwnGpnSettings || !m_pOwnGpnSettings->m_bFindableByOwnEntity)
            return false;
    }
    // If the first query has added a node, a second query reaching it is refused here. A node
    // refused by a filter is not in the list, so a later query can put it through the filters
    // again. Outside a traversal there is no list and the test is skipped.
    if (m_pOutput && m_pOutput->Contains(const_cast<qCGpn*>(node)))
        return false;
    // Filters need a node component to examine, so a node without one is accepted unfiltered.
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
    // Only the first query supplies the matrix. With none, the result is whatever the default
    // constructor gives.
    if (m_uTraverserCount > 0)
        m_apTraversers[0]->ComputeLocatorMatrix(m);
    return m;
}

u32 qCEntityCpntGpnTraverser::GetDebugDrawFlagId() const
{
    const qCEntityCpntGpnTraverserSettings* settings = GetTraverserSettings();
    return settings ? u32(settings->m_oCommon.m_oGpnFilter.m_iValue) : 0u;
}

void qCEntityCpntGpnTraverser::DebugDrawTraversals(qCImRenderer* renderer, const qCColor& color)
{
    const qCEntityCpntGpnTraverserSettings* settings = GetTraverserSettings();
    if (!renderer || !settings)
        return;
    // A banded query shows the band's bottom and top.
    for (u32 i = 0; i < m_uTraverserCount; ++i)
    {
        qIEntityGpnTraverser* traverser = GetTraverser(i);
        if (!traverser)
            continue;
        if (traverser->IsVerticalBandEnabled())
            for (f32 height : {settings->m_oCommon.m_fVerticalBandMin, settings->m_oCommon.m_fVerticalBandMax})
            {
                qCVec3 offset(0.0f, height, 0.0f);
                traverser->DebugDraw(renderer, color, offset);
            }
        else
        {
            qCVec3 offset(0.0f, 0.0f, 0.0f);
            traverser->DebugDraw(renderer, color, offset);
        }
    }
    // Filters are drawn once, without a height offset, even when the queries are drawn at both
    // band limits.
    for (qIEntityGpnFilter* filter : m_vpFilters)
        if (filter)
            filter->DebugDraw(renderer, color, qCVec3(0.0f, 0.0f, 0.0f));
}

void qCEntityCpntGpnTraverser::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    const qCEntityCpntGpnTraverserSettings* settings = GetTraverserSettings();
    if (settings && (settings->m_bDebugDraw || (params && params->IsRequested())))
        DebugDrawTraversals(renderer, qCColor(0.0f, 0.0f, 1.0f, 1.0f));
}
