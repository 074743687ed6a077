/*
 * Keeps the settings an entity is created from: owned component settings, plus models, which are
 * pointers to other settings objects whose components, required flags, spawn order and creation
 * filters are inherited. The game object holding the settings drives them: on scene entry it sets
 * the owner, lets models resolve and components load, and sets the pool size last. Own and
 * inherited components are merged into cached lists, rebuilt on the next request after a change
 * marks them dirty. Validity passes from a model to the settings using it through listeners,
 * connected when the model resolves and removed before it is let go.
 */
#include "entity/EntitySettings.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntitySceneContext.h"
#include "entity/SpawnData.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameScene.h"
#include "game_objects/BuiltinGameCallsGo.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <string>

namespace
{
// Keeps the first of entries naming the same object.
template <class T>
void RemoveRepeats(qCTVector<T*>& entries)
{
    // The index moves on only when an entry is kept, because a removal puts an entry not yet
    // tested at the same place. With A, B, A, A the entry at index 2 is removed twice in a row and
    // A, B remain.
    for (u32 i = 1; i < entries.GetCount();)
    {
        bool seen = false;
        for (u32 j = 0; j < i && !seen; ++j)
            seen = entries[j] == entries[i];
        if (seen)
            entries.RemoveAt(i);
        else
            ++i;
    }
}

void FillEntitySettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Entity Settings"_qs);
    metaClass->SetVersion(qCEntitySettings::kVersionMajor, qCEntitySettings::kVersionMinor);
}

void FillEntitySettingsGo(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Entity Settings"_qs);
    metaClass->SetVersion(qCEntitySettingsGo::kVersionMajor, qCEntitySettingsGo::kVersionMinor);
    AddCategory(meta, MetaCategoryGameEntity());
}

void FillEntitySettingsGoPtr(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Pointer to entity settings GO"_qs);
    metaClass->SetVersion(1, 0);
}

// The stored form of a required flag set (the object flags manager's form; it reads no state of
// the manager).
bool SerializeRequiredFlags(qISerializer& s, qCObjectFlagSet& flags)
{
    static qCObjectFlagsMgr s_FormMgr;
    return s_FormMgr.SerializeFlagSet(s, flags, "typeof(_qCTFlagSet)");
}

qCTString<qChar> ClassLabelOf(const qISerializable& object)
{
    qCTString<qChar> label;
    object.GetClassLabel(label);
    return label;
}

// An id of 0 accepts every name and a null class accepts every class; when both are given, both
// must hold. Settings without a class of their own fail only when a class is asked for.
bool Matches(const qIEntityCpntSettings* settings, u32 id, const qIMetaClass* meta)
{
    if (id != 0 && settings->GetName().GetId() != id)
        return false;
    const qIMetaClass* own = settings->GetMetaClass();
    return !meta || (own && own->IsKindOf(meta));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntitySettings, qCSpawnableSettings, MetaClassOption_NoCopy, &FillEntitySettings)
Q_META_CLASS_REGISTER(qCEntitySettingsGo, qCPosRotGo, MetaClassOption_NoCopy, &FillEntitySettingsGo)
Q_META_CLASS_REGISTER(qCEntitySettingsGoPtr, qISerializable, MetaClassOption_NoCopy, &FillEntitySettingsGoPtr)

// ---------------------------------------------------------------------------------------------
// qCEntitySettings

qCEntitySettings::~qCEntitySettings()
{
    // Pooled entities still reach these settings while they are destroyed.
    ReleasePool();
    _DeleteOwned();
}

void qCEntitySettings::_DeleteOwned()
{
    for (qCEntitySettingsGoPtr* model : m_vpModels)
        delete model;
    m_vpModels.Clear();
    for (qIEntityCpntSettings* cpnt : m_vpCpnts)
        delete cpnt;
    m_vpCpnts.Clear();
    // These lists only borrow their entries, which are either the components just deleted or
    // components that belong to models. They are emptied without a delete, so that no list keeps a
    // dangling pointer.
    m_vpModelCpnts.Clear();
    m_vpAllCpnts.Clear();
    m_vpPersistentCpnts.Clear();
    MarkDirty();
}

bool qCEntitySettings::Serialize(qISerializer& s)
{
    if (!qCSpawnableSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    // Saving writes every field. Loading skips the fields that are newer than the stored minor
    // version, and they keep the values they had: data of minor version 2 brings the flag and the
    // required flags but leaves the spawn order alone.
    const u32 version = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // Loading replaces the owned entries, so the old ones are freed before the lists are read
    // over.
    if (!saving && !s.IsReleasing())
        _DeleteOwned();
    // What a cut list read is owned all the same: it goes through the checks below.
    const bool read = SerializeVector(s, m_vpModels) && SerializeVector(s, m_vpCpnts);
    // Kept apart from the read result so that a failure in either still lets the whole clean-up
    // below run; both are tested only after the lists are in order.
    bool taken = true;
    if (!saving)
    {
        // A file may hold null entries, or name one object twice: neither is kept (the settings
        // own their entries and free each once).
        while (m_vpCpnts.Remove(nullptr))
            ;
        while (m_vpModels.Remove(nullptr))
            ;
        RemoveRepeats(m_vpCpnts);
        RemoveRepeats(m_vpModels);
        for (u32 i = 0; i < m_vpCpnts.GetCount();)
        {
            qIEntityCpntSettings* cpnt = m_vpCpnts[i];
            // The first settings to read a component mark it as theirs. If a second one also kept
            // it, both would delete it in _DeleteOwned, so the entry is dropped here with an error
            // while the rest of the read goes on.
            if (cpnt->m_pReadBy && cpnt->m_pReadBy != this)
            {
                qLogError("Entity settings: the component settings '%s' already belong to other entity settings; "
                          "not taken twice",
                          cpnt->GetName().GetNameString().CStr());
                m_vpCpnts.RemoveAt(i);
                continue;
            }
            cpnt->m_pReadBy = this;
            ++i;
        }
        taken = TakeOwnedReferences(s, m_vpModels, "entity settings' models");
        // The call stands to the left of the && so that the components are taken even when the
        // models failed.
        taken = TakeOwnedReferences(s, m_vpCpnts, "entity settings' components") && taken;
        for (qCEntitySettingsGoPtr* model : m_vpModels)
            model->SetRelayTarget(GetRelayTarget());
        for (qIEntityCpntSettings* cpnt : m_vpCpnts)
            cpnt->SetRelayGo(m_pOwner);
        // The order in the data is not relied upon. Sorting also marks the merged lists dirty,
        // even if no entry moves.
        _SortCpnts();
    }
    if (!read || !taken)
        return false;
    if ((saving || version >= 1) && !s.SerializeBool(m_bFlag, ""))
        return false;
    if ((saving || version >= 2) && !SerializeRequiredFlags(s, m_oRequiredFlags))
        return false;
    if (saving || version >= 3)
        if (!s.SerializeInt(m_iSpawnOrder, "") || !s.SerializeBool(m_bOwnSpawnOrder, ""))
            return false;
    return true;
}

// Builds a short summary: with three models, the first labelled X, and two components it reads
// "X&2M+2Cpnt". Without models it starts with "NoModel", and without components the last part is
// left out.
void qCEntitySettings::GetClassLabel(qCTString<qChar>& out) const
{
    out.Clear();
    if (m_vpModels.IsEmpty())
        out.Append("NoModel"_qs);
    else
    {
        out.Append(ClassLabelOf(*m_vpModels[0]));
        if (m_vpModels.GetCount() > 1)
            FormatText(out, "&{}M", m_vpModels.GetCount() - 1);
    }
    if (!m_vpCpnts.IsEmpty())
        FormatText(out, "+{}Cpnt", m_vpCpnts.GetCount());
}

// Entries loaded earlier were given the owner known at that time, so a new owner has to be handed
// on to every model and component.
void qCEntitySettings::SetOwner(qCGameObject* owner)
{
    qCSpawnableSettings::SetOwner(owner);
    for (qCEntitySettingsGoPtr* model : m_vpModels)
        model->SetRelayTarget(owner);
    for (qIEntityCpntSettings* cpnt : m_vpCpnts)
        cpnt->SetRelayGo(owner);
}

// Gives null while there is no owner, or when the owner's scene has no entity context; the entity
// itself is made by that context.
qCSpawnable* qCEntitySettings::CreateSpawnable()
{
    qCEntitySceneContext* context = m_pOwner ? GetEntitySceneContext(m_pOwner->GetScene()) : nullptr;
    return context ? context->CreateEntity(this) : nullptr;
}

qCSpawnData* qCEntitySettings::CreateSpawnData()
{
    return new qCEntitySpawnData();
}

void qCEntitySettings::OnOwnerEnterScene()
{
    for (qCEntitySettingsGoPtr* model : m_vpModels)
    {
        // A model that does not resolve is passed over here, but if it has a path it keeps these
        // settings invalid in _ComputeValid.
        if (!model->Resolve())
            continue;
        MarkDirty();
        model->GetTarget()->GetSettings().GetValidityListeners()
            .ConnectMember<&qCEntitySettings::_OnModelValidityChanged>(this);
    }
    // Loading and post-loading are two separate passes, so every component has had its load call
    // before the first PostLoadResources runs.
    for (qIEntityCpntSettings* cpnt : m_vpCpnts)
        cpnt->LoadResources(this);
    for (qIEntityCpntSettings* cpnt : m_vpCpnts)
        cpnt->PostLoadResources();
    m_oEnterSceneListeners.InvokeNoCursor(this);
    MarkDirty();
    // Comes last because validity depends on which models and components are resolved by now.
    UpdateValidity();
}

void qCEntitySettings::OnOwnerSceneChanged()
{
    for (qCEntitySettingsGoPtr* model : m_vpModels)
    {
        // Read before Reresolve, which changes it. Only a model that goes from unresolved to
        // resolved is connected; one resolved earlier already has the listener and would otherwise
        // call it twice.
        const bool was = model->IsResolved();
        if (model->Reresolve() && !was)
            model->GetTarget()->GetSettings().GetValidityListeners()
                .ConnectMember<&qCEntitySettings::_OnModelValidityChanged>(this);
    }
    for (qIEntityCpntSettings* cpnt : m_vpCpnts)
        if (cpnt->GetOwner())
            cpnt->Reresolve();
    // A second pass, so that every owned component has been resolved again before the first one is
    // told it was added.
    for (qIEntityCpntSettings* cpnt : m_vpCpnts)
        if (cpnt->GetOwner())
            cpnt->OnAddedToSettings(this);
    MarkDirty();
    UpdateValidity();
}

void qCEntitySettings::OnOwnerExitScene()
{
    // Listeners hear of the loss first, while the models are still resolved and the component
    // resources still loaded.
    if (m_bValid)
        _SetValid(false);
    for (qCEntitySettingsGoPtr* model : m_vpModels)
    {
        // The listener sits in the model's settings, which are reached through the target, so it
        // has to be removed before Unresolve clears that target.
        if (model->IsResolved())
            model->GetTarget()->GetSettings().GetValidityListeners()
                .RemoveMember<&qCEntitySettings::_OnModelValidityChanged>(this);
        model->Unresolve();
    }
    for (qIEntityCpntSettings* cpnt : m_vpCpnts)
        cpnt->UnloadResources();
    MarkDirty();
}

// Own components are searched first, so one of them wins over a model's component that also
// matches. The models' part comes from the merged list, which leaves out components hidden by an
// equal name.
qIEntityCpntSettings* qCEntitySettings::FindCpntSettings(u32 id, const qIMetaClass* meta, bool includeModels)
{
    for (qIEntityCpntSettings* cpnt : m_vpCpnts)
        if (Matches(cpnt, id, meta))
            return cpnt;
    if (includeModels)
        for (qIEntityCpntSettings* cpnt : GetModelCpnts())
            if (Matches(cpnt, id, meta))
                return cpnt;
    return nullptr;
}

// Matches are appended to what the caller's list already holds; it is not cleared.
void qCEntitySettings::FindAllCpntSettings(qCTVector<qIEntityCpntSettings*>& out, u32 id, const qIMetaClass* meta,
                                           bool includeModels)
{
    for (qIEntityCpntSettings* cpnt : m_vpCpnts)
        if (Matches(cpnt, id, meta))
            out.Append(cpnt);
    if (includeModels)
        for (qIEntityCpntSettings* cpnt : GetModelCpnts())
            if (Matches(cpnt, id, meta))
                out.Append(cpnt);
}

// The reference is to the cached list itself, which a later rebuild clears and refills. Copy it,
// as Check does, if the walk could change the settings.
const qCTVector<qIEntityCpntSettings*>& qCEntitySettings::GetAllCpnts()
{
    if (m_bListsDirty)
        _RebuildLists();
    return m_vpAllCpnts;
}

const qCTVector<qIEntityCpntSettings*>& qCEntitySettings::GetPersistentCpnts()
{
    if (m_bListsDirty)
        _RebuildLists();
    return m_vpPersistentCpnts;
}

const qCTVector<qIEntityCpntSettings*>& qCEntitySettings::GetModelCpnts()
{
    if (m_bListsDirty)
        _RebuildLists();
    return m_vpModelCpnts;
}

// Gives null unless the model is resolved and its target is in a scene. The spawn order and
// creation filter searches do not use this and also accept a target outside a scene.
qCEntitySettings* qCEntitySettings::ModelSettings(const qCEntitySettingsGoPtr* model)
{
    qCEntitySettingsGo* target = model ? model->GetTarget() : nullptr;
    return target && target->IsInScene() ? &target->GetSettings() : nullptr;
}

void qCEntitySettings::_RebuildLists()
{
    m_vpModelCpnts.Clear();
    m_vpAllCpnts.Clear();
    m_vpPersistentCpnts.Clear();
    m_bListsDirty = false;
    // Depth first in model order; a model reached twice (or a cycle of models) counts once.
    qCTVector<const qCEntitySettings*> visited;
    visited.Append(this);
    auto visit = [&](auto& self, const qCEntitySettings& current) -> void {
        for (qIEntityCpntSettings* cpnt : current.m_vpCpnts)
        {
            // The first component of a name hides later ones, and since the walk starts with these
            // settings, an own component overrides a model's. With an own "Mesh" and a model
            // holding "Mesh" and "Light", the full list gets the own "Mesh" and "Light", and the
            // model list only "Light". Unnamed components, with id 0, are never hidden.
            if (cpnt->GetName().GetId() != 0 &&
                std::any_of(m_vpAllCpnts.begin(), m_vpAllCpnts.end(),
                            [cpnt](const qIEntityCpntSettings* held) { return held->HasSameName(*cpnt); }))
                continue;
            m_vpAllCpnts.Append(cpnt);
            if (&current != this)
                m_vpModelCpnts.Append(cpnt);
            if (cpnt->m_bKeepsPersistentData)
                m_vpPersistentCpnts.Append(cpnt);
        }
        for (const qCEntitySettingsGoPtr* model : current.m_vpModels)
        {
            const qCEntitySettings* settings = ModelSettings(model);
            if (!settings || visited.Contains(settings))
                continue;
            // Noted before descending, so that two models naming each other cannot recurse without
            // end.
            visited.Append(settings);
            self(self, *settings);
        }
    };
    visit(visit, *this);
}

// Higher priority comes first, then the higher type id, then the label in byte order; full ties
// keep their order. Priority and type pairs 10/3, 5/9, 10/7 end up as 10/7, 10/3, 5/9. Labels are
// built only when the first two keys are equal.
void qCEntitySettings::_SortCpnts()
{
    std::stable_sort(m_vpCpnts.begin(), m_vpCpnts.end(), [](const qIEntityCpntSettings* a, const qIEntityCpntSettings* b) {
        if (a->GetSortPriority() != b->GetSortPriority())
            return a->GetSortPriority() > b->GetSortPriority();
        if (a->GetTypeId() != b->GetTypeId())
            return a->GetTypeId() > b->GetTypeId();
        const qCTString<qChar> la = ClassLabelOf(*a);
        const qCTString<qChar> lb = ClassLabelOf(*b);
        return std::string(la.CStr(), la.GetLength()) < std::string(lb.CStr(), lb.GetLength());
    });
    m_bListsDirty = true;
}

void qCEntitySettings::AddCpntSettings(qIEntityCpntSettings* settings)
{
    if (!settings)
        return;
    // With an owner set, the newcomer catches up at once on the load steps the others got on scene
    // entry. Without one, OnOwnerEnterScene loads it later along with the rest.
    if (m_pOwner)
    {
        settings->SetRelayGo(m_pOwner);
        settings->LoadResources(this);
        settings->PostLoadResources();
        settings->OnAddedToSettings(this);
    }
    if (settings->GetName().GetNameString().GetLength() <= kMaxUniqueNameLength)
    {
        // This has to be a copy: MakeUniqueName clears the component's name before it uses the
        // wanted text. Names above the length limit skip this step and stay as they are.
        const qCTString<qChar> wanted = settings->GetName().GetNameString();
        MakeUniqueName(*settings, wanted);
    }
    m_vpCpnts.Append(settings);
    _SortCpnts();
    MarkDirty();
}

qIEntityCpntSettings* qCEntitySettings::CreateCpntSettings(const qIMetaClass* meta)
{
    // The class is tested up front because the new instance is cast to component settings without
    // a further check.
    if (!meta || !meta->IsKindOf(qIEntityCpntSettings::s_pMetaClass) || meta->IsAbstract())
    {
        qLogError("Entity settings: '%s' is not a component settings class",
                  meta ? meta->GetName().CStr() : "(null)");
        return nullptr;
    }
    auto* settings = static_cast<qIEntityCpntSettings*>(meta->CreateInstance());
    if (!settings)
        return nullptr;
    // The class defaults go in before the add, which loads the component straight away when there
    // is an owner.
    settings->m_bInitiallyActive = settings->GetDefaultActive();
    settings->m_bAutoDeactivate = settings->GetDefaultAutoDeactivate();
    settings->m_bKeepsPersistentData = settings->GetDefaultKeepsPersistentData();
    settings->m_oEditorColor = settings->GetDefaultColor();
    const qCTString<qChar> display = settings->GetDisplayName();
    if (display.GetLength() <= kMaxUniqueNameLength)
        MakeUniqueName(*settings, display);
    AddCpntSettings(settings);
    return settings;
}

// Refuses an unnamed component and one whose name is already used by an own component, returning
// null. Names in models are not looked at, so a copy can be added to override a model's component.
qIEntityCpntSettings* qCEntitySettings::AddCpntSettingsCopy(const qIEntityCpntSettings& settings)
{
    const u32 id = settings.GetName().GetId();
    if (id == 0 || FindCpntSettings(id, nullptr, false))
        return nullptr;
    qISerializable* copy = nullptr;
    if (!settings.DuplicateOne(copy) || !copy)
    {
        qLogError("Entity settings: the component '%s' could not be copied", settings.GetName().GetNameString().CStr());
        return nullptr;
    }
    auto* typed = static_cast<qIEntityCpntSettings*>(copy);
    // Whatever owner the duplicate came with is dropped before it is added here.
    typed->m_pOwner = nullptr;
    AddCpntSettings(typed);
    return typed;
}

// Counts up the number at the end of the wanted name until no component of the owner has it,
// keeping the width of leading zeros. If taken, "Door07" becomes "Door08", "Door99" becomes
// "Door100", and "Door" becomes "Door_1". An empty wanted name falls back to the display name.
void qCEntitySettings::MakeUniqueName(qIEntityCpntSettings& settings, const qCTStringRef<qChar>& wanted)
{
    // Cleared first, so that a component already in the list does not collide with its own old
    // name.
    settings.m_oName = qCHashId();
    const qCTString<qChar> base = wanted.IsEmpty() ? settings.GetDisplayName() : qCTString<qChar>(wanted);
    const std::string text(base.CStr(), base.GetLength());
    size_t split = text.size();
    while (split > 0 && text[split - 1] >= '0' && text[split - 1] <= '9')
        --split;
    const std::string prefix = text.substr(0, split);
    const std::string digits = text.substr(split);
    u64 number = 0;
    std::string separator;
    if (!digits.empty())
    {
        // Digits beyond 32 bits start the count at 0.
        for (char c : digits)
        {
            number = number * 10 + u64(c - '0');
            if (number > 0xFFFFFFFFull)
            {
                number = 0;
                break;
            }
        }
    }
    else if (!prefix.empty() && prefix.back() != '_')
        separator = "_";
    std::string candidate = text;
    // Without an owner there is nothing to compare with, and the wanted name is taken unchanged.
    if (qCEntitySettings* owner = settings.GetOwner())
    {
        auto taken = [owner](const std::string& name) {
            // Names are compared by hash id, as in the lookups, so a different text with the same
            // id also counts as taken.
            const u32 id = qCHashId(qCTStringRef<qChar>(name.data(), u32(name.size()))).GetId();
            return std::any_of(owner->m_vpCpnts.begin(), owner->m_vpCpnts.end(),
                               [id](const qIEntityCpntSettings* cpnt) { return cpnt->GetName().GetId() == id; });
        };
        while (taken(candidate))
        {
            ++number;
            std::string written = std::to_string(number);
            if (written.size() < digits.size())
                written.insert(0, digits.size() - written.size(), '0');
            candidate = prefix + separator + written;
        }
    }
    settings.m_oName.Assign(qCTStringRef<qChar>(candidate.data(), u32(candidate.size())), 0);
}

// The model is owned from here on and freed in _DeleteOwned. It is neither resolved nor listened
// to yet; that is done on scene entry or scene change.
void qCEntitySettings::AddModel(qCEntitySettingsGoPtr* model)
{
    if (!model)
        return;
    model->SetRelayTarget(GetRelayTarget());
    m_vpModels.Append(model);
    MarkDirty();
}

// Joins the own flags with those of all models in the scene, and through them of their models: own
// bits 0001 and a model's 0100 give 0101. The result is cached until the mask is marked dirty.
u64 qCEntitySettings::GetRequiredFlagMask()
{
    if (m_bMaskDirty)
    {
        // Clean before the models are asked: a cycle of models ends at this cached value.
        m_bMaskDirty = false;
        u64 mask = m_oRequiredFlags.m_uMask;
        for (const qCEntitySettingsGoPtr* model : m_vpModels)
            if (qCEntitySettings* settings = ModelSettings(model))
                mask |= settings->GetRequiredFlagMask();
        m_uRequiredMask = mask;
    }
    return m_uRequiredMask;
}

// An own order wins; otherwise the models are searched depth first and the first order found is
// used. If model A has none but its own model has 20, and the next model B has 10, the result is
// 20. kNoSpawnOrder means that none was found.
i32 qCEntitySettings::GetSpawnOrder()
{
    qCTVector<const qCEntitySettings*> visited;
    i32 order = kNoSpawnOrder;
    return _FindSpawnOrder(order, visited) ? order : kNoSpawnOrder;
}

bool qCEntitySettings::_FindSpawnOrder(i32& out, qCTVector<const qCEntitySettings*>& visited) const
{
    if (m_bOwnSpawnOrder)
    {
        out = m_iSpawnOrder;
        return true;
    }
    visited.Append(this);
    for (const qCEntitySettingsGoPtr* model : m_vpModels)
    {
        const qCEntitySettings* settings = model->GetTarget() ? &model->GetTarget()->GetSettings() : nullptr;
        if (settings && !visited.Contains(settings) && settings->_FindSpawnOrder(out, visited))
            return true;
    }
    return false;
}

// A single refusal is enough: the own filters are asked first, then those of each model, with
// every settings object visited once.
bool qCEntitySettings::PassesCreationFilters(qIEntityCpntSettings* settings, qCEntity* entity)
{
    qCTVector<const qCEntitySettings*> visited;
    return _PassesCreationFilters(settings, entity, visited);
}

bool qCEntitySettings::_PassesCreationFilters(qIEntityCpntSettings* settings, qCEntity* entity,
                                              qCTVector<const qCEntitySettings*>& visited)
{
    visited.Append(this);
    for (u32 i = 0; i < m_oCreationFilters.GetCount(); ++i)
    {
        // Starts as true, so a filter that leaves it untouched lets the component through.
        bool allow = true;
        CreationFilters::Delegate::Call(m_oCreationFilters[i], settings, entity, allow);
        if (!allow)
            return false;
    }
    for (qCEntitySettingsGoPtr* model : m_vpModels)
    {
        qCEntitySettings* modelSettings = model->GetTarget() ? &model->GetTarget()->GetSettings() : nullptr;
        if (modelSettings && !visited.Contains(modelSettings) &&
            !modelSettings->_PassesCreationFilters(settings, entity, visited))
            return false;
    }
    return true;
}

bool qCEntitySettings::_ComputeValid() const
{
    for (const qCEntitySettingsGoPtr* model : m_vpModels)
    {
        // A resolved model has to be valid itself. An unresolved one counts against these settings
        // only if it has a path; an empty pointer is ignored.
        if (model->IsResolved() ? !model->GetTarget()->GetSettings().IsValid() : model->HasPath())
            return false;
    }
    // True for an empty list, so settings without components depend on their models alone.
    return std::all_of(m_vpCpnts.begin(), m_vpCpnts.end(),
                       [](const qIEntityCpntSettings* cpnt) { return cpnt->IsResolved(); });
}

void qCEntitySettings::UpdateValidity()
{
    const bool valid = _ComputeValid();
    if (valid != m_bValid)
        _SetValid(valid);
}

// The flag is stored before the listeners run, so they already read the new state. There is no
// test for a change here; the callers make it, so that listeners are told only of real changes.
void qCEntitySettings::_SetValid(bool valid)
{
    m_bValid = valid;
    m_oValidityListeners.InvokeNoCursor(this, valid);
}

void qCEntitySettings::_OnModelValidityChanged(qCEntitySettings* model, bool valid)
{
    (void)model;
    MarkDirty();
    // One model becoming valid is not enough, since others may still be missing, so everything is
    // tested again. One becoming invalid settles the result without a test.
    if (valid)
        UpdateValidity();
    else if (m_bValid)
        _SetValid(false);
}

void qCEntitySettings::Check(u32 pass, qCCheckReport& report)
{
    // The component list is read directly further down, so it has to be brought up to date first.
    if (m_bListsDirty)
        _RebuildLists();
    if (pass == 0)
    {
        // Each clash is reported from both sides: two components of one name give two errors,
        // three give six. Components without a name share id 0 and are reported as well.
        for (const qIEntityCpntSettings* a : m_vpCpnts)
            for (const qIEntityCpntSettings* b : m_vpCpnts)
            {
                if (a == b || a->GetName().GetId() != b->GetName().GetId())
                    continue;
                qCTString<qChar> message("Another component found with the same name : "_qs);
                message.Append(a->GetName().GetNameString());
                report.AddError(message, m_pOwner);
            }
    }
    for (qCEntitySettingsGoPtr* model : m_vpModels)
        model->Check(pass, report, "Model");
    // A component's check may not change the list it is read from.
    const qCTVector<qIEntityCpntSettings*> all = m_vpAllCpnts;
    // The list includes the models' components, and each is checked with these settings as the
    // holder.
    for (qIEntityCpntSettings* cpnt : all)
        cpnt->Check(pass, report, this);
}

// ---------------------------------------------------------------------------------------------
// qCEntitySettingsGo

bool qCEntitySettingsGo::Serialize(qISerializer& s)
{
    if (!qCPosRotGo::Serialize(s) || !s.SerializeObject(m_oSettings, ""))
        return false;
    const bool saving = s.IsSaving();
    const u32 version = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // Data of minor version 0 ends after the settings, leaving the pool size and the flag as they
    // were.
    if (!(saving || version >= 1))
        return true;
    if (!s.SerializeUInt(m_uPoolSize, "") || !s.SerializeBool(m_bFlag, ""))
        return false;
    // A pool keeps its entities created: an absurd size from data would exhaust memory.
    if (!saving && m_uPoolSize > kMaxPoolSize)
    {
        qLogWarn("Entity settings '%s': pool size %u is above %u; %u is used", GetName().CStr(), m_uPoolSize,
                 kMaxPoolSize, kMaxPoolSize);
        m_uPoolSize = kMaxPoolSize;
    }
    return true;
}

void qCEntitySettingsGo::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    // The owner has to be set before the settings enter the scene, because it is passed on to the
    // models and components that resolve next. The pool size follows last, once the components are
    // loaded.
    m_oSettings.SetOwner(this);
    m_oSettings.OnOwnerEnterScene();
    m_oSettings.SetPoolSize(m_uPoolSize);
}

void qCEntitySettingsGo::OnSceneChanged()
{
    qCPosRotGo::OnSceneChanged();
    m_oSettings.OnOwnerSceneChanged();
}

void qCEntitySettingsGo::OnExitScene()
{
    // Release listeners run while the settings are still complete; only then are the models and
    // resources let go, and the base class leaves the scene last.
    m_oReleaseListeners.Invoke();
    m_oSettings.OnOwnerExitScene();
    m_oSettings.Release();
    qCPosRotGo::OnExitScene();
}

void qCEntitySettingsGo::Check(u32 pass, qCCheckReport& report)
{
    qCPosRotGo::Check(pass, report);
    m_oSettings.Check(pass, report);
}

void qCEntitySettingsGo::GetDebugBox(qCOBox3& out) const
{
    out = qCOBox3();
}

// ---------------------------------------------------------------------------------------------
// qCEntitySettingsGoPtr

void qCEntitySettingsGoPtr::GetClassLabel(qCTString<qChar>& out) const
{
    qISerializable::GetClassLabel(out);
    out.Append(m_oPtr.GetPath());
}

qCEntitySettingsGo* qCEntitySettingsGoPtr::Resolve()
{
    // A path may name an object of any class: only entity settings objects are taken.
    qCGameObject* found = m_oPtr.Get(GoPtrReason_Other);
    m_pTarget = dynamic_cast<qCEntitySettingsGo*>(found);
    // Finding no object just gives null without a message; only an object of the wrong class is
    // logged.
    if (found && !m_pTarget)
    {
        const qIMetaClass* meta = found->GetMetaClass();
        qLogError("Entity settings: '%s' names a %s, not entity settings", m_oPtr.GetPath().CStr(),
                  meta ? meta->GetName().CStr() : "game object of no class");
    }
    return m_pTarget;
}

// Goes through Resolve again so that the class test is repeated and the cached target matches the
// pointer.
qCEntitySettingsGo* qCEntitySettingsGoPtr::Reresolve()
{
    m_oPtr._Reresolve();
    return Resolve();
}

void qCEntitySettingsGoPtr::Unresolve()
{
    m_oPtr.Unresolve();
    // The target is cached apart from the pointer, so both have to be cleared together.
    m_pTarget = nullptr;
}

void qCEntitySettingsGoPtr::Check(u32 pass, qCCheckReport& report, const char* label)
{
    // The pointer is checked in the first pass only, so later passes do not report it again.
    if (pass != 0)
        return;
    const std::string holder = std::string(label ? label : "") + " Entity settings";
    CheckGoPtr(report, holder.c_str(), m_oPtr, dynamic_cast<const qIBase*>(GetRelayTarget()));
}

void qCEntitySettingsGoPtr::OnTargetUnresolved(u32 reason, qIGoPtr& pointer)
{
    (void)reason;
    (void)pointer;
    // Drops the cached target, so that it is not used after the pointer has lost its object.
    m_pTarget = nullptr;
}
