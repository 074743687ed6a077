/*
 * Plays randomly picked animations together with their timelines and keeps the two in step. The
 * player finds a group by index, id or reference, the group picks an alternate by weight, and the
 * blender hands its animation to the blend node and restarts its timeline. On update the node's
 * time drives the timeline, and the node's event returns to the player, which picks again from the
 * group while looping. A set owns its internal groups, borrows external ones, and keeps one list
 * of timelines whose raw storage the cinematics point into, so a change to that list must be
 * followed by a rebind.
 */
#include "animation/Animatics.h"

#include "game_framework/EventTrack.h"
#include "kernel/serialize/Serializer.h"

#include <algorithm>
#include <cmath>
#include "maths/Random.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/Units.h"

namespace
{
// Serialize compares a file's minor version with fixed numbers, so a change to the stored fields
// needs a higher kVersionMinor and a matching branch there.
void FillAnimatic(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCAnimatic::kVersionMajor, qCAnimatic::kVersionMinor);
    meta->SetLabel("Animatic"_qs);
    qCAnimatic::_RegisterMembers(meta);
}

void FillAlternate(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCAlternateAnimatic::kVersionMajor, qCAlternateAnimatic::kVersionMinor);
    meta->SetLabel("Animatic"_qs);
    qCAlternateAnimatic::_RegisterMembers(meta);
}

void FillGroup(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCAnimaticsGroup::kVersionMajor, qCAnimaticsGroup::kVersionMinor);
    meta->SetLabel("Animatic group"_qs);
    qCAnimaticsGroup::_RegisterMembers(meta);
}

void FillExternalGroup(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCExternalAnimaticsGroup::kVersionMajor,
                                                qCExternalAnimaticsGroup::kVersionMinor);
    meta->SetLabel("External Animatic group"_qs);
}

void FillProbabilities(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCAnimaticsGroupProbabilities::kVersionMajor,
                                                qCAnimaticsGroupProbabilities::kVersionMinor);
    qCAnimaticsGroupProbabilities::_RegisterMembers(meta);
}

void FillAnimaticsSet(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Animatic set"_qs);
    static_cast<qCMetaClass*>(meta)->SetVersion(qCAnimaticsSet::kVersionMajor, qCAnimaticsSet::kVersionMinor);
    RegisterMetaAttribute<qCAnimaticsSet, &qCAnimaticsSet::m_vpInternalGroups>(meta, 0x07258D7Eu,
                                                                              "m_vpInternalGroups"_qs,
                                                                              "Internal groups"_qs);
}

// Takes out one entry at most: an equal entry further on stays, and false means that nothing
// matched.
template <class T>
bool RemoveFirst(qCTVector<T>& vector, const T& value)
{
    for (u32 i = 0; i < vector.GetCount(); ++i)
        if (vector[i] == value)
        {
            vector.RemoveAt(i);
            return true;
        }
    return false;
}

// The player has a fill of its own that sets no label.
void FillAnimaticsPlayer(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetUserData<u32>(MetaUserData_SyncMode, 2u);
    RegisterMetaAttribute<qCAnimaticsPlayer, &qCAnimaticsPlayer::m_oAnimaticSet>(meta, 0x0725761Au,
                                                                                "m_oAnimaticSet"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCAnimatic, qISerializable, MetaClassOption_NoCopy, &FillAnimatic)
Q_META_CLASS_REGISTER(qCAlternateAnimatic, qCAnimatic, MetaClassOption_None, &FillAlternate)
Q_META_CLASS_REGISTER(qCAnimaticsGroup, qISerializable, MetaClassOption_None, &FillGroup)
Q_META_CLASS_REGISTER(qCExternalAnimaticsGroup, qCAnimaticsGroup, MetaClassOption_None, &FillExternalGroup)
Q_META_CLASS_REGISTER(qCAnimaticsGroupProbabilities, qISerializable, MetaClassOption_NoCopy, &FillProbabilities)
Q_META_CLASS_REGISTER(qCAnimaticsSet, qISerializable, MetaClassOption_NoCopy, &FillAnimaticsSet)
Q_META_CLASS_REGISTER(qCAnimaticsPlayer, qISerializable, MetaClassOption_NoCopy, &FillAnimaticsPlayer)
// Tools list, insert and remove alternates and groups through these.
Q_META_COLLECTION_INSTANCE(qCAlternateAnimatic*)
Q_META_COLLECTION_INSTANCE(qCAnimaticsGroup*)

// ---------------------------------------------------------------------------------------------
// qCAnimatic

void qCAnimatic::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCAnimatic;
    if (auto* speed = RegisterMetaAttribute<C, &C::m_fPlaySpeed>(meta, 0x084936E8u, "m_fPlaySpeed"_qs))
    {
        // The lower bound keeps an edited speed above zero; playing backwards is the job of
        // m_bRevertAnimation, which the blender turns into a negative speed.
        speed->AddConstraint(new qCTMinMetaConstraint<f32>(0.01f));
        speed->SetUnit(qUnits::RatioUnit);
    }
    RegisterMetaAttribute<C, &C::m_bRevertAnimation>(meta, 0x0BB158F4u, "m_bRevertAnimation"_qs);
    RegisterMetaAttribute<C, &C::m_oCinematic>(meta, 0x06DCC784u, "m_oCinematic"_qs);
}

qCAnimatic::qCAnimatic(const qCTStringRef<>& folder, const qCTStringRef<>& file)
{
    if (!folder.IsEmpty() || !file.IsEmpty())
        m_oAnimation.Set(folder, file);
}

qCAnimatic& qCAnimatic::operator=(const qCAnimatic& other)
{
    if (this == &other)
        return *this;
    m_oAnimation = other.m_oAnimation;
    m_oCinematic.CopyFrom(other.m_oCinematic);
    m_fPlaySpeed = other.m_fPlaySpeed;
    m_bRevertAnimation = other.m_bRevertAnimation;
    return *this;
}

// The order of the reads is the file layout and must not change. A version 1.2 file, for example,
// yields the animation, the event track to drop and the cinematic, while speed and direction keep
// the values the object already has. Saving writes no event track, so kVersionMinor has to stay
// above 4 or files written here would be read back with one.
bool qCAnimatic::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!m_oAnimation.Serialize(s))
        return false;
    if (!saving && minor <= 4)
    {
        // Timelines replaced the event track those files embed: read and dropped.
        qCEventTrack dropped;
        const bool read = s.SerializeObject(dropped, "");
        // Runs before the result is tested, so the keys are handed back after a failed read as
        // well.
        dropped.HandBackKeys(s);
        if (!read)
            return false;
    }
    if ((saving || minor >= 1) && !s.SerializeObject(m_oCinematic, ""))
        return false;
    if ((saving || minor >= 3) && !s.SerializeFloat(m_fPlaySpeed, ""))
        return false;
    return !(saving || minor >= 4) || s.SerializeBool(m_bRevertAnimation, "");
}

bool qCAnimatic::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    const bool renamed = RenameLoadedClass(record, "qCAnimRefWithEvents"_qs, GetMetaClass()->GetName());
    // The base is called first so that the short-circuit cannot skip it when the rename already
    // succeeded.
    return qISerializable::UpgradeClassInfo(record) || renamed;
}

qCTString<qChar> qCAnimatic::GetFileName() const
{
    qCTStringRef<> name;
    m_oAnimation.GetFileName(name);
    return qCTString<qChar>(name);
}

void qCAnimatic::GetClassLabel(qCTString<qChar>& out) const
{
    out = GetFileName();
}

void qCAnimatic::AppendDisplayName(qCTString<qChar>& out) const
{
    out.Append(GetFileName());
}

// An animation that is not loaded counts as 0 seconds, which is why the blender checks for a
// loaded animation before it mirrors a start time.
f32 qCAnimatic::GetDuration() const
{
    const qCAnimation* animation = m_oAnimation.Get();
    return animation ? animation->GetDuration() : 0.0f;
}

// The timeline is activated even when there is no animation to load. True means that a reference
// was there to resolve, not that the load succeeded.
bool qCAnimatic::Acquire(const u32* flags)
{
    m_oCinematic.Activate();
    if (m_oAnimation.IsEmpty())
        return false;
    m_oAnimation.Resolve(flags);
    return true;
}

void qCAnimatic::Release()
{
    m_oAnimation.Release();
    m_oCinematic.Deactivate();
}

// Swaps the reference and reloads only if the old animation was loaded; otherwise the new path
// just waits for the next Acquire. The flags have to be read before Release, while the old
// animation is still held. Release and Acquire also take the timeline through a deactivation and a
// new activation.
void qCAnimatic::SetAnimationPath(const qSResourcePath& path)
{
    const qCAnimation* animation = m_oAnimation.Get();
    const bool held = animation != nullptr;
    // The new animation loads as the one it replaces was loaded.
    const u32 flags = held ? animation->GetLoadFlags() : 0;
    if (held)
        Release();
    static_cast<qCResourceRef&>(m_oAnimation) = path;
    m_oAnimation.SetResourceClass(qCAnimation::s_pMetaClass);
    if (held)
        Acquire(&flags);
}

// ---------------------------------------------------------------------------------------------
// qCAlternateAnimatic

void qCAlternateAnimatic::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCAlternateAnimatic;
    // The weight is edited as a property because its value lives in the group's list, at the
    // alternate's index, and not in the alternate itself.
    if (auto* weight = RegisterMetaProperty<C>(meta, 0x06DCC785u, "Probability"_qs, &C::_Ui_GetDefaultProbability,
                                               &C::_Ui_SetDefaultProbability))
        weight->AddConstraint(new qCTMinMetaConstraint<f32>(0.0f));
}

// m_pGroup is left alone: the target stays a member of its own group whatever the source belongs
// to.
qCAlternateAnimatic& qCAlternateAnimatic::operator=(const qCAlternateAnimatic& other)
{
    qCAnimatic::operator=(other);
    m_fProbability = other.m_fProbability;
    return *this;
}

// The weight is stored with the alternate as well as in the group's list; the group falls back on
// this one for version 1.0 files and for lists of the wrong length.
bool qCAlternateAnimatic::Serialize(qISerializer& s)
{
    return qCAnimatic::Serialize(s) && s.SerializeFloat(m_fProbability, "");
}

// Appends the group's name with the file in brackets, as in "Walk(step)" for group "Walk" and file
// "step". Without a group only "(step)" is appended.
void qCAlternateAnimatic::GetClassLabel(qCTString<qChar>& out) const
{
    if (m_pGroup)
        out.Append(m_pGroup->m_sName);
    out.Append("("_qs);
    out.Append(GetFileName());
    out.Append(")"_qs);
}

// Uses a colon where the class label uses brackets, as in "Walk:step", and drops the colon along
// with the name when there is no group.
void qCAlternateAnimatic::AppendDisplayName(qCTString<qChar>& out) const
{
    if (m_pGroup)
    {
        out.Append(m_pGroup->m_sName);
        out.Append(":"_qs);
    }
    out.Append(GetFileName());
}

f32 qCAlternateAnimatic::_Ui_GetDefaultProbability() const
{
    // A missing group is folded into kNotFound, so the next test returns before m_pGroup is
    // dereferenced.
    const u32 index = m_pGroup ? m_pGroup->IndexOfAlternate(this) : qCAnimaticsGroup::kNotFound;
    if (index == qCAnimaticsGroup::kNotFound || index >= m_pGroup->m_vfDefaultProbabilities.GetCount())
        return 0.0f;
    return m_pGroup->m_vfDefaultProbabilities[index];
}

// Changes the default weight only. PickAlternateIndex reads m_vfProbabilities, so a pick sees the
// new value once the defaults have been copied there, as Serialize does after loading. An
// alternate without a group, or without an entry in the list, ignores the call.
void qCAlternateAnimatic::_Ui_SetDefaultProbability(f32 value)
{
    const u32 index = m_pGroup ? m_pGroup->IndexOfAlternate(this) : qCAnimaticsGroup::kNotFound;
    if (index != qCAnimaticsGroup::kNotFound && index < m_pGroup->m_vfDefaultProbabilities.GetCount())
        m_pGroup->m_vfDefaultProbabilities[index] = value;
}

// ---------------------------------------------------------------------------------------------
// qCAnimaticsGroup

void qCAnimaticsGroup::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCAnimaticsGroup;
    if (auto* blend = RegisterMetaAttribute<C, &C::m_fBlendInDuration>(meta, 0x072519A6u, "m_fBlendInDuration"_qs))
        blend->SetUnit(qUnits::Seconds);
    RegisterMetaAttribute<C, &C::m_vpAlternates>(meta, 0x072519A7u, "m_vpAlternates"_qs);
}

// Deactivate comes first and clears m_bActive, so Clear deletes the alternates without releasing
// them a second time. The attached overrides are not owned; their back pointer is reset so that a
// later Detach or Apply does not reach into the dead group.
qCAnimaticsGroup::~qCAnimaticsGroup()
{
    if (m_bActive)
        Deactivate();
    Clear();
    for (qCAnimaticsGroupProbabilities* override : m_vpProbabilityOverrides)
        if (override)
            override->m_pGroup = nullptr;
}

qCAnimaticsGroup& qCAnimaticsGroup::operator=(const qCAnimaticsGroup& other)
{
    if (this == &other)
        return *this;
    CopyFrom(other);
    m_sName = other.m_sName;
    m_fBlendInDuration = other.m_fBlendInDuration;
    return *this;
}

// Loading replaces the whole content. After the read the three lists are brought to the same
// length, index for index, and this happens even when the read failed part way, so the other
// methods can rely on it.
bool qCAnimaticsGroup::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // A releasing walk only hands back the alternates the loader made: nothing is deleted.
    if (!saving && !s.IsReleasing())
        Clear();
    const bool read = s.SerializeString(m_sName, "") && SerializeVector(s, m_vpAlternates) &&
                      s.SerializeFloat(m_fBlendInDuration, "") &&
                      (!(saving || minor >= 1) || SerializeVector(s, m_vfDefaultProbabilities));
    if (saving || s.IsReleasing())
        return read;
    // A null entry is no alternate: dropped, so that the weights match the alternates.
    for (u32 i = m_vpAlternates.GetCount(); i-- > 0;)
        if (!m_vpAlternates[i])
            m_vpAlternates.RemoveAt(i);
    for (qCAlternateAnimatic* alternate : m_vpAlternates)
        alternate->m_pGroup = this;
    // Dropping a null entry can cause the mismatch: three entries with one null and three weights
    // leave 2 against 3, and the weights are then taken from the alternates that remain.
    if (minor == 0 || m_vfDefaultProbabilities.GetCount() != m_vpAlternates.GetCount())
    {
        // Version 1.0 keeps the weights with the alternates; a list of another length is not
        // trusted either.
        m_vfDefaultProbabilities.Resize(m_vpAlternates.GetCount());
        for (u32 i = 0; i < m_vpAlternates.GetCount(); ++i)
            m_vfDefaultProbabilities[i] = m_vpAlternates[i]->m_fProbability;
    }
    // Picks start from the defaults after a load; an override that was applied before has to be
    // applied again.
    m_vfProbabilities = m_vfDefaultProbabilities;
    return read;
}

void qCAnimaticsGroup::ActivateAlternate(qCAlternateAnimatic& alternate, const u32* flags)
{
    alternate.m_oCinematic.Activate();
    if (!alternate.m_oAnimation.IsEmpty())
        alternate.m_oAnimation.Resolve(flags);
}

// The three lists grow together, with weight 1 for the newcomer. In an active group the alternate
// is activated at once, since Activate has already passed over the others.
qCAlternateAnimatic* qCAnimaticsGroup::AddAlternate()
{
    auto* alternate = new qCAlternateAnimatic;
    alternate->m_pGroup = this;
    m_vpAlternates.Append(alternate);
    m_vfDefaultProbabilities.Append(1.0f);
    m_vfProbabilities.Append(1.0f);
    if (m_bActive)
        ActivateAlternate(*alternate, nullptr);
    return alternate;
}

// The copy goes right behind its source, with both weights at the same place in their lists. An
// index past the end gives null and changes nothing.
qCAlternateAnimatic* qCAnimaticsGroup::DuplicateAlternateAt(u32 index)
{
    if (index >= m_vpAlternates.GetCount())
        return nullptr;
    const qCAlternateAnimatic& source = *m_vpAlternates[index];
    auto* copy = new qCAlternateAnimatic;
    copy->m_pGroup = this;
    static_cast<qCResourceRef&>(copy->m_oAnimation) = source.m_oAnimation;
    copy->m_oCinematic.CopyFrom(source.m_oCinematic);
    copy->m_fPlaySpeed = source.m_fPlaySpeed;
    copy->m_bRevertAnimation = source.m_bRevertAnimation;
    copy->m_fProbability = source.m_fProbability;
    *m_vpAlternates.InsertAt(index + 1) = copy;
    // Both weights are read into locals before the inserts, which may move the storage they are
    // read from. The source reference above is not affected, as it refers to the alternate and not
    // to its slot in the list.
    const f32 stored = m_vfDefaultProbabilities[index];
    const f32 current = m_vfProbabilities[index];
    *m_vfDefaultProbabilities.InsertAt(index + 1) = stored;
    *m_vfProbabilities.InsertAt(index + 1) = current;
    if (m_bActive)
        ActivateAlternate(*copy, nullptr);
    return copy;
}

// An alternate of an active group is released before it is deleted, and its entry leaves all three
// lists, so the later alternates keep their own weights.
void qCAnimaticsGroup::RemoveAlternateAt(u32 index)
{
    if (index >= m_vpAlternates.GetCount())
        return;
    qCAlternateAnimatic* alternate = m_vpAlternates[index];
    if (m_bActive)
        alternate->Release();
    delete alternate;
    m_vpAlternates.RemoveAt(index);
    m_vfDefaultProbabilities.RemoveAt(index);
    m_vfProbabilities.RemoveAt(index);
}

void qCAnimaticsGroup::Clear()
{
    for (qCAlternateAnimatic* alternate : m_vpAlternates)
    {
        // The null test matters here: Serialize calls this on whatever the list holds, and
        // deleting null is harmless while releasing it is not.
        if (m_bActive && alternate)
            alternate->Release();
        delete alternate;
    }
    m_vpAlternates.Clear();
    m_vfDefaultProbabilities.Clear();
    m_vfProbabilities.Clear();
}

// Deep copy of the alternates: each gets a new object with this group as its owner. Name and blend
// duration are not touched; the assignment operator adds those.
void qCAnimaticsGroup::CopyFrom(const qCAnimaticsGroup& other, const u32* flags)
{
    if (this == &other)
        return;
    Clear();
    for (const qCAlternateAnimatic* source : other.m_vpAlternates)
    {
        qCAlternateAnimatic* copy = AddAlternate();
        static_cast<qCResourceRef&>(copy->m_oAnimation) = source->m_oAnimation;
        // Drops any hold that came along with the reference, so that loading is left to the
        // activation below and its flags.
        copy->m_oAnimation.Release();
        copy->m_oCinematic.CopyFrom(source->m_oCinematic);
        copy->m_fPlaySpeed = source->m_fPlaySpeed;
        copy->m_bRevertAnimation = source->m_bRevertAnimation;
        copy->m_fProbability = source->m_fProbability;
    }
    // This pass is needed although AddAlternate also activates: at that moment the alternate had
    // not been given its animation reference yet. Here the animations are resolved with the
    // caller's flags.
    if (m_bActive)
        for (qCAlternateAnimatic* alternate : m_vpAlternates)
            ActivateAlternate(*alternate, flags);
}

void qCAnimaticsGroup::Activate()
{
    m_bActive = true;
    for (qCAlternateAnimatic* alternate : m_vpAlternates)
        ActivateAlternate(*alternate, nullptr);
}

// Undoes Activate: Release drops the animation and then deactivates the timeline of each
// alternate. The alternates and their weights stay, so the group can be activated again.
void qCAnimaticsGroup::Deactivate()
{
    m_bActive = false;
    for (qCAlternateAnimatic* alternate : m_vpAlternates)
        alternate->Release();
}

// Weighted random choice over m_vfProbabilities. An empty group also gives 0, so the caller has to
// make sure that there is an alternate, as PickAndPlay does. A weight missing from a short list
// counts as 0.
u32 qCAnimaticsGroup::PickAlternateIndex() const
{
    const u32 n = m_vpAlternates.GetCount();
    if (n <= 1)
        return 0;
    f32 sum = 0.0f;
    for (u32 i = 0; i < n && i < m_vfProbabilities.GetCount(); ++i)
        sum += m_vfProbabilities[i];
    const u32 r = qRand();
    // Weights that add up to nothing would give the first alternate every time, so the choice is
    // then even among all of them.
    if (sum <= 1e-7f)
        return r % n;
    // Scales the draw to the sum and uses the weights up one after the other. With weights 1 and 3
    // and a remainder of 600, b is 2.4; taking off 1 leaves 1.4, so index 0 is passed over and
    // index 1 is returned. With a remainder of 100, b is 0.4, drops to -0.6 and index 0 is
    // returned.
    f32 b = f32(r % 1000u) * 0.001f * sum;
    for (u32 i = 0; i + 1 < n; ++i)
    {
        b -= i < m_vfProbabilities.GetCount() ? m_vfProbabilities[i] : 0.0f;
        if (b <= 0.0f)
            return i;
    }
    // The last weight is never subtracted: whatever is left over, rounding included, belongs to
    // the last alternate.
    return n - 1;
}

u32 qCAnimaticsGroup::IndexOfAlternate(const qCAlternateAnimatic* alternate) const
{
    for (u32 i = 0; i < m_vpAlternates.GetCount(); ++i)
        if (m_vpAlternates[i] == alternate)
            return i;
    return kNotFound;
}

// Compares the stored reference and not the loaded animation, so this works on a group that was
// never activated.
qCAlternateAnimatic* qCAnimaticsGroup::FindAlternateByReference(const qSResourcePath& path) const
{
    for (qCAlternateAnimatic* alternate : m_vpAlternates)
        if (static_cast<const qCResourceRef&>(alternate->m_oAnimation) == path)
            return alternate;
    return nullptr;
}

qCAlternateAnimatic* qCAnimaticsGroup::FindAlternateByAnimation(const qCAnimation* animation) const
{
    // A null animation must match nothing; without the test it would equal the null of the first
    // alternate that is not loaded.
    for (qCAlternateAnimatic* alternate : m_vpAlternates)
        if (animation && alternate->m_oAnimation.Get() == animation)
            return alternate;
    return nullptr;
}

qCAlternateAnimatic* qCAnimaticsGroup::FindAlternateByCinematic(const qCCinematic* cinematic) const
{
    // Compares addresses: the cinematic has to be the member of one of the alternates, and an
    // equal copy is not found.
    for (qCAlternateAnimatic* alternate : m_vpAlternates)
        if (&alternate->m_oCinematic == cinematic)
            return alternate;
    return nullptr;
}

bool qCExternalAnimaticsGroup::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // Only records of version 1.0 and 1.1 are turned into this class; others are left as they are.
    if (record.m_uFileMajor != 1 || record.m_uFileMinor > 1)
        return false;
    // The stored group answers its own version queries; the loader passes over the base.
    return ReplaceLoadedClass(record, "qCAnimaticsGroup"_qs, "qCExternalAnimaticsGroup"_qs, false);
}

// ---------------------------------------------------------------------------------------------
// qCAnimaticsGroupProbabilities

void qCAnimaticsGroupProbabilities::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCAnimaticsGroupProbabilities;
    RegisterMetaAttribute<C, &C::m_vfValues>(meta, 0x07883D1Bu, "Probabilities"_qs);
}

// The values come before the paths in the file, so the two calls must keep their order.
bool qCAnimaticsGroupProbabilities::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && SerializeVector(s, m_vfValues) &&
           SerializeVectorWith(s, m_voPaths, [](qISerializer& ser, qSResourcePath& path, const char*) {
               return path.Serialize(ser);
           });
}

// Registers with the group so that its destructor can reset m_pGroup. The old group is not left
// here: an override that is attached elsewhere needs Detach first, or that group keeps a pointer
// to it. Null only clears the link.
void qCAnimaticsGroupProbabilities::Attach(qCAnimaticsGroup* group)
{
    m_pGroup = group;
    if (group)
        group->m_vpProbabilityOverrides.Append(this);
}

// Starts from the group's default weights, so applying it unedited gives the picks their defaults
// back. With a null group the values stay as they were.
void qCAnimaticsGroupProbabilities::AttachAndInit(qCAnimaticsGroup* group)
{
    Attach(group);
    if (group)
        m_vfValues = group->m_vfDefaultProbabilities;
}

// Does nothing when not attached, so it may be called twice. The values are kept and can be used
// with another group.
void qCAnimaticsGroupProbabilities::Detach()
{
    if (!m_pGroup)
        return;
    qCTVector<qCAnimaticsGroupProbabilities*>& overrides = m_pGroup->m_vpProbabilityOverrides;
    for (u32 i = 0; i < overrides.GetCount(); ++i)
        if (overrides[i] == this)
        {
            overrides.RemoveAt(i);
            break;
        }
    m_pGroup = nullptr;
}

// Overwrites the weights used for picking and leaves the defaults alone. The values are copied as
// they are, whatever their number, and PickAlternateIndex copes with a list shorter than the
// alternates.
void qCAnimaticsGroupProbabilities::Apply() const
{
    if (m_pGroup)
        m_pGroup->m_vfProbabilities = m_vfValues;
}

f32 qCAnimaticsGroupProbabilities::GetSum() const
{
    f32 sum = 0.0f;
    for (f32 value : m_vfValues)
        sum += value;
    return sum;
}

// Gives the share of the sum: with values 1 and 3, index 1 yields 3 / 4 = 0.75. Values that add up
// to nothing count as equal shares, matching the even choice in PickAlternateIndex, so four zeros
// give 0.25. Otherwise an index past the end yields 0.
f32 qCAnimaticsGroupProbabilities::GetProbability(u32 index) const
{
    const f32 sum = GetSum();
    if (sum < 1e-7f)
        return m_vfValues.IsEmpty() ? 0.0f : 1.0f / f32(m_vfValues.GetCount());
    return index < m_vfValues.GetCount() ? m_vfValues[index] / sum : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// qCAnimaticsSet

qCAnimaticsSet::~qCAnimaticsSet()
{
    DeleteAllInternalGroups();
}

bool qCAnimaticsSet::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    // A releasing walk only hands back the groups the loader made: nothing is deleted.
    if (!s.IsSaving() && !s.IsReleasing())
        DeleteAllInternalGroups();
    const bool read = SerializeVector(s, m_vpInternalGroups);
    if (!s.IsSaving() && !s.IsReleasing())
        for (u32 i = m_vpInternalGroups.GetCount(); i-- > 0;)
            if (!m_vpInternalGroups[i])
                m_vpInternalGroups.RemoveAt(i);
    return read;
}

// The back pointers are not in the file and are set once loading is done.
void qCAnimaticsSet::PostLoad(qISerializerPostLoad&)
{
    for (qCAnimaticsGroup* group : m_vpInternalGroups)
        if (group)
            group->m_pSet = this;
}

void qCAnimaticsSet::OnNamedEvent(const qCGameNamedEvent& event)
{
    if (m_oNamedEventHandler.IsBound())
        m_oNamedEventHandler(event);
}

// The flag is set before the groups activate. The timelines are listed and bound to the context
// first, so they already know their siblings and receiver when they are activated.
void qCAnimaticsSet::Activate()
{
    m_bActive = true;
    RebuildCinematicList();
    for (qCAnimaticsGroup* group : m_vpInternalGroups)
        group->Activate();
}

void qCAnimaticsSet::Deactivate()
{
    // The list is emptied and the cinematics are rebound before the groups go down, so they see a
    // sibling count of 0 while they are deactivated.
    m_vpCinematics.Clear();
    RebindCinematics();
    m_bActive = false;
    for (qCAnimaticsGroup* group : m_vpInternalGroups)
        group->Deactivate();
}

// On an inactive set the context is only remembered; Activate hands it to the timelines when it
// rebuilds the list.
void qCAnimaticsSet::SetContext(qIGameScene* context, void* data)
{
    m_pContext = context;
    m_pContextData = data;
    if (m_bActive)
        RebindCinematics();
}

// The new group comes with one alternate, so a pick finds something in it. An index past the end
// means append: 9 in a set of two groups becomes 2.
qCAnimaticsGroup* qCAnimaticsSet::InsertGroup(u32 index)
{
    auto* group = new qCAnimaticsGroup;
    group->m_pSet = this;
    group->AddAlternate();
    if (index > m_vpInternalGroups.GetCount())
        index = m_vpInternalGroups.GetCount();
    *m_vpInternalGroups.InsertAt(index) = group;
    if (m_pContext)
        RebindCinematics();
    return group;
}

// Has to run while the group still has its alternates, because membership is tested against them.
// The rebind is needed since the remaining cinematics hold the count and address of the list that
// has just shrunk.
void qCAnimaticsSet::ForgetCinematicsOf(const qCAnimaticsGroup& group)
{
    bool removed = false;
    for (u32 i = m_vpCinematics.GetCount(); i-- > 0;)
        if (group.ContainsCinematic(m_vpCinematics[i]))
        {
            m_vpCinematics.RemoveAt(i);
            removed = true;
        }
    if (removed)
        RebindCinematics();
}

// The order matters: the group leaves the list first, so that the rebind does not treat it as a
// member, then its timelines leave the shared list while they still exist, and only then is it
// deactivated and deleted.
void qCAnimaticsSet::DeleteGroupAt(u32 index)
{
    if (index >= m_vpInternalGroups.GetCount())
        return;
    qCAnimaticsGroup* group = m_vpInternalGroups[index];
    m_vpInternalGroups.RemoveAt(index);
    if (!group)
        return;
    ForgetCinematicsOf(*group);
    if (group->IsActive())
        group->Deactivate();
    group->m_pSet = nullptr;
    delete group;
}

void qCAnimaticsSet::DeleteGroup(qCAnimaticsGroup* group)
{
    for (u32 i = 0; i < m_vpInternalGroups.GetCount(); ++i)
        if (m_vpInternalGroups[i] == group)
        {
            DeleteGroupAt(i);
            return;
        }
}

// Grows at the end with groups of one alternate each and shrinks from the end, so the indices of
// the groups that stay do not change.
void qCAnimaticsSet::SetGroupCount(u32 count)
{
    if (count > m_vpInternalGroups.GetCount())
    {
        while (m_vpInternalGroups.GetCount() < count)
        {
            auto* group = new qCAnimaticsGroup;
            group->m_pSet = this;
            group->AddAlternate();
            m_vpInternalGroups.Append(group);
        }
        if (m_pContext)
            RebindCinematics();
        return;
    }
    while (m_vpInternalGroups.GetCount() > count)
        DeleteGroupAt(m_vpInternalGroups.GetCount() - 1);
}

// Internal groups are deleted, external ones are only struck from the lists because the set does
// not own them. m_iNextExternalId is not reset, so an id given out earlier is not given to another
// group.
void qCAnimaticsSet::DeleteAllInternalGroups()
{
    while (!m_vpInternalGroups.IsEmpty())
        DeleteGroupAt(m_vpInternalGroups.GetCount() - 1);
    m_vpExternalGroups.Clear();
    m_viExternalIds.Clear();
}

// Ids count downwards, one per group: GetGroup takes numbers from 0 up as internal indices and
// negative ones as external ids. An id stays with its group when others are removed, which a
// position in the list would not. Null gives kNoGroup and uses up no id.
i32 qCAnimaticsSet::AddExternalGroup(qCExternalAnimaticsGroup* group)
{
    if (!group)
        return kNoGroup;
    const i32 id = m_iNextExternalId--;
    m_vpExternalGroups.Append(group);
    m_viExternalIds.Append(id);
    for (qCAlternateAnimatic* alternate : group->m_vpAlternates)
        m_vpCinematics.Append(&alternate->m_oCinematic);
    // Appending can move the storage of the list, so all the timelines need its new address and
    // count.
    RebindCinematics();
    group->m_pSet = this;
    return id;
}

// The group is taken off the list but not deleted; it stays with its owner. An unknown group
// changes nothing.
void qCAnimaticsSet::RemoveExternalGroup(qCExternalAnimaticsGroup* group)
{
    for (u32 i = 0; i < m_vpExternalGroups.GetCount(); ++i)
        if (m_vpExternalGroups[i] == group)
        {
            m_vpExternalGroups.RemoveAt(i);
            m_viExternalIds.RemoveAt(i);
            for (qCAlternateAnimatic* alternate : group->m_vpAlternates)
                RemoveFirst(m_vpCinematics, &alternate->m_oCinematic);
            RebindCinematics();
            group->m_pSet = nullptr;
            return;
        }
}

qCExternalAnimaticsGroup* qCAnimaticsSet::GetExternalGroup(i32 id) const
{
    for (u32 i = 0; i < m_viExternalIds.GetCount(); ++i)
        if (m_viExternalIds[i] == id)
            return m_vpExternalGroups[i];
    return nullptr;
}

qCAnimaticsGroup* qCAnimaticsSet::GetGroup(i32 index) const
{
    if (index >= 0)
        return u32(index) < m_vpInternalGroups.GetCount() ? m_vpInternalGroups[u32(index)] : nullptr;
    return GetExternalGroup(index);
}

// Reverse of GetGroup: a position for an internal group, the id for an external one, kNoGroup for
// a stranger.
i32 qCAnimaticsSet::GetGroupIndex(const qCAnimaticsGroup* group) const
{
    for (u32 i = 0; i < m_vpInternalGroups.GetCount(); ++i)
        if (m_vpInternalGroups[i] == group)
            return i32(i);
    for (u32 i = 0; i < m_vpExternalGroups.GetCount(); ++i)
        if (m_vpExternalGroups[i] == group)
            return m_viExternalIds[i];
    return kNoGroup;
}

qCAnimaticsGroup* qCAnimaticsSet::FindGroupOfAlternate(const qCAlternateAnimatic* alternate) const
{
    qCAnimaticsGroup* found = nullptr;
    ForEachGroup([&](qCAnimaticsGroup& group) {
        // The walk cannot be broken off from inside the callback, so the test keeps the first
        // match from being replaced by a later one.
        if (!found && group.ContainsAlternate(alternate))
            found = &group;
    });
    return found;
}

// The index is written only on success and keeps its old value otherwise; it may be null when only
// the answer matters.
bool qCAnimaticsSet::FindGroupIndexOfAlternate(const qCAlternateAnimatic* alternate, i32* index) const
{
    const qCAnimaticsGroup* group = FindGroupOfAlternate(alternate);
    if (group && index)
        *index = GetGroupIndex(group);
    return group != nullptr;
}

qCAlternateAnimatic* qCAnimaticsSet::FindAlternateByReference(const qSResourcePath& path) const
{
    qCAlternateAnimatic* found = nullptr;
    ForEachGroup([&](qCAnimaticsGroup& group) {
        if (!found)
            found = group.FindAlternateByReference(path);
    });
    return found;
}

qCAlternateAnimatic* qCAnimaticsSet::FindAlternateByAnimation(const qCAnimation* animation) const
{
    qCAlternateAnimatic* found = nullptr;
    ForEachGroup([&](qCAnimaticsGroup& group) {
        if (!found)
            found = group.FindAlternateByAnimation(animation);
    });
    return found;
}

qCAlternateAnimatic* qCAnimaticsSet::FindAlternateByCinematic(const qCCinematic* cinematic) const
{
    qCAlternateAnimatic* found = nullptr;
    ForEachGroup([&](qCAnimaticsGroup& group) {
        if (!found)
            found = group.FindAlternateByCinematic(cinematic);
    });
    return found;
}

// Gives the timelines the context, the event receiver and the raw address and length of
// m_vpCinematics. These are copies of the list's state, so each method that adds to, removes from
// or clears the list calls this afterwards; otherwise the cinematics would go on using freed
// storage or an old count.
void qCAnimaticsSet::RebindCinematics()
{
    ForEachGroup([this](qCAnimaticsGroup& group) {
        for (qCAlternateAnimatic* alternate : group.m_vpAlternates)
        {
            qCCinematic& cinematic = alternate->m_oCinematic;
            cinematic.m_pContextObject = m_pContext;
            cinematic.m_pContextData = m_pContextData;
            cinematic.m_uSiblingCount = m_vpCinematics.GetCount();
            cinematic.m_ppSiblings = m_vpCinematics.GetData();
            cinematic.m_pEventReceiver = this;
        }
    });
}

void qCAnimaticsSet::RebuildCinematicList()
{
    m_vpCinematics.Clear();
    ForEachGroup([this](qCAnimaticsGroup& group) {
        for (qCAlternateAnimatic* alternate : group.m_vpAlternates)
            m_vpCinematics.Append(&alternate->m_oCinematic);
    });
    RebindCinematics();
}

void qCAnimaticsSet::ClearCinematicList()
{
    m_vpCinematics.Clear();
    RebindCinematics();
}

// Reaches only the timelines in the shared list, so it has no effect after Deactivate or
// ClearCinematicList has emptied it.
void qCAnimaticsSet::SetCinematicsTransform(const qCMatrix4& transform)
{
    for (qCCinematic* cinematic : m_vpCinematics)
        cinematic->m_mTransform = transform;
}

// ---------------------------------------------------------------------------------------------
// qCAnimaticBlender

qSAnimaticRequest MakePlayRequest(const qSAnimaticPlayParams& params, qCAnimatic* animatic)
{
    // The speed is the product of the caller's and the animatic's own: 1.5 times 0.5 plays at
    // 0.75. Without an animatic the caller's speed is used as it is.
    qSAnimaticRequest request;
    request.m_oRequest = qSAnimPlayRequest(params.m_bLoop, params.m_eRootMotion, params.m_fStartTime,
                                           params.m_fSpeed * (animatic ? animatic->m_fPlaySpeed : 1.0f),
                                           params.m_fEventTime);
    request.m_pAnimatic = animatic;
    return request;
}

// Stops the outgoing timeline and shifts current to previous. The same animatic may be passed
// again: its timeline is then stopped like another's, and the caller restarts it.
void qCAnimaticBlender::Switch(qCAnimatic* animatic)
{
    if (m_pCurrent)
        m_pCurrent->m_oCinematic.GetPlayer().Stop();
    m_pPrevious = m_pCurrent;
    m_pCurrent = animatic;
}

void qCAnimaticBlender::RestartCinematic(qCAnimatic& animatic, f32 time, bool loop)
{
    qCCinematic& cinematic = animatic.m_oCinematic;
    qCCinematicPlayer& player = cinematic.GetPlayer();
    // The start is announced in the cinematic's context object, so the set must have bound its
    // context before something is played.
    player.AnnounceStartOnceIn(cinematic.m_pContextObject);
    if (player.m_bIsPlaying)
        player.Stop();
    // The state is written after Stop, so whatever Stop leaves behind does not override the start
    // time or the flags.
    player.m_fCurTime = time;
    player.m_bIsPlaying = true;
    player.m_bIsPaused = false;
    player.m_bIsLooping = loop;
}

void qCAnimaticBlender::Play(const qSAnimaticRequest& request, f32 blendTime)
{
    qCAnimatic* animatic = request.m_pAnimatic;
    // A looping request for the animatic that is already current is ignored and lets it run on.
    // This is what keeps the loop smooth when the player's event picks the same alternate again. A
    // request without loop starts it afresh.
    if (!animatic || (animatic == m_pCurrent && request.m_oRequest.m_bLoop))
        return;
    Switch(animatic);
    qSAnimPlayRequest play(request.m_oRequest, animatic->m_oAnimation.GetPointer());
    if (animatic->m_bRevertAnimation && animatic->m_oAnimation.Get())
    {
        // Reversed play starts from the mirrored time: asked for 0.5 in a clip of 3 seconds at
        // speed 1, the node starts at 2.5 with speed -1. The timeline below still gets 0.5, since
        // it runs forwards in both cases.
        play.m_fSpeed = -play.m_fSpeed;
        play.m_fStartTime = animatic->GetDuration() - play.m_fStartTime;
    }
    m_oNode.Play(play, blendTime);
    RestartCinematic(*animatic, request.m_oRequest.m_fStartTime, request.m_oRequest.m_bLoop);
}

// Like Play, but blends from a snapshot of the pose, which is returned by reference for the caller
// to shift. A looping request for the current animatic is not skipped here, and a null animatic
// goes through with an empty animation pointer, so there is a snapshot to return in that case too.
qSLocalPose& qCAnimaticBlender::PlayRebased(const qSAnimaticRequest& request, f32 blendTime)
{
    qCAnimatic* animatic = request.m_pAnimatic;
    Switch(animatic);
    // A rebased start follows the ordinary one: reversed animatics run backwards from where asked.
    qSAnimPlayRequest play(request.m_oRequest, animatic ? animatic->m_oAnimation.GetPointer() : qCAnimationPtr());
    if (animatic && animatic->m_bRevertAnimation && animatic->m_oAnimation.Get())
    {
        play.m_fSpeed = -play.m_fSpeed;
        play.m_fStartTime = animatic->GetDuration() - play.m_fStartTime;
    }
    qSLocalPose& snapshot = m_oNode.BlendFromSnapshot(play, blendTime);
    if (animatic)
        RestartCinematic(*animatic, request.m_oRequest.m_fStartTime, request.m_oRequest.m_bLoop);
    return snapshot;
}

void qCAnimaticBlender::Jump(const qSAnimaticRequest& request)
{
    qCAnimatic* animatic = request.m_pAnimatic;
    if (!animatic)
        return;
    // Jumping within the current animatic moves its timeline without stopping it.
    if (animatic != m_pCurrent)
        Switch(animatic);
    else
        m_pPrevious = m_pCurrent;
    qSAnimPlayRequest play(request.m_oRequest, animatic->m_oAnimation.GetPointer());
    if (animatic->m_bRevertAnimation && animatic->m_oAnimation.Get())
    {
        play.m_fSpeed = -play.m_fSpeed;
        play.m_fStartTime = animatic->GetDuration() - play.m_fStartTime;
    }
    // No blend: the pose changes at once. Only the timeline's time is set, so its playing and
    // paused flags stay as they are.
    m_oNode.Play(play, 0.0f);
    animatic->m_oCinematic.GetPlayer().m_fCurTime = request.m_oRequest.m_fStartTime;
}

void qCAnimaticBlender::Start(const qSAnimaticRequest& request)
{
    qCAnimatic* animatic = request.m_pAnimatic;
    if (!animatic)
        return;
    Switch(animatic);
    m_oNode.Play(qSAnimPlayRequest(request.m_oRequest, animatic->m_oAnimation.GetPointer()), 0.0f);
    RestartCinematic(*animatic, 0.0f, request.m_oRequest.m_bLoop);
}

void qCAnimaticBlender::Stop()
{
    if (!m_pCurrent)
        return;
    // Remembered because both pointers are cleared before the node stops; the timeline is stopped
    // last through this copy.
    qCAnimatic* former = m_pCurrent;
    m_pPrevious = m_pCurrent = nullptr;
    m_oNode.Stop();
    former->m_oCinematic.GetPlayer().Stop();
}

// Gives the time as the caller counts it, from the start of the play. For a reversed clip of 3
// seconds whose node stands at 2.5 this is 0.5.
f32 qCAnimaticBlender::GetCurrentTime() const
{
    if (!m_pCurrent)
        return 0.0f;
    const f32 time = m_oNode.m_fCurrentTime;
    return m_pCurrent->m_bRevertAnimation ? m_pCurrent->GetDuration() - time : time;
}

bool qCAnimaticBlender::IsFinished(f32 elapsed) const
{
    if (!m_pCurrent || !m_pCurrent->m_oAnimation.Get() || !m_oNode.m_oCurrentState.m_pAnimation.Get())
        return false;
    const f32 speed = m_oNode.m_oCurrentState.m_fSpeed;
    const f32 t = speed * elapsed + m_oNode.m_fCurrentTime;
    return speed < 0.0f ? t <= 0.0f : t >= m_pCurrent->GetDuration();
}

void qCAnimaticBlender::Update(const qSTime& time)
{
    i32 wraps = 0;
    if (!m_pCurrent)
    {
        // The node is advanced without a current animatic as well; there is just no timeline to
        // carry along.
        m_oNode.Advance(time, wraps);
        return;
    }
    qCAnimatic* animatic = m_pCurrent;
    const qCAnimation* animation = animatic->m_oAnimation.Get();
    if (!animation)
        return;
    const f32 duration = animation->GetDuration();
    qCCinematicPlayer& player = animatic->m_oCinematic.GetPlayer();
    // Read before the node advances, because the event raised in there can restart this very
    // timeline.
    const f32 before = player.m_fCurTime;
    m_oNode.Advance(time, wraps);
    // The event may have started another animatic: its timeline runs from its own start.
    if (m_pCurrent != animatic)
        return;
    const f32 a = m_oNode.GetAnimationTime(animation);
    // The node's time is held between 0 and the duration, then mirrored for reversed play, so e is
    // the point where the timeline should stand.
    f32 e = a > 0.0f ? std::min(duration, a) : 0.0f;
    if (animatic->m_bRevertAnimation)
        e = duration - e;
    const bool running = player.m_bIsPlaying && !player.m_bIsPaused;
    // A stuck timeline advances by 0 inside Advance.
    if (wraps != 0)
    {
        // On a wrap the timeline first runs out to its end, so the keys near the end are not lost,
        // and then starts again. With a duration of 2, a timeline at 1.9 and a node now at 0.1, it
        // advances by 0.1, goes back to 0 and advances by 0.1.
        if (running)
            player.Advance(std::max(0.0f, duration - before));
        RestartCinematic(*animatic, 0.0f, player.m_bIsLooping);
        player.Advance(e);
    }
    else if (running)
        player.Advance(std::max(0.0f, e - before));
}

// ---------------------------------------------------------------------------------------------
// qCAnimaticsPlayer

qCAnimaticsPlayer::qCAnimaticsPlayer()
{
    // The delegate holds the address of this player, so the player must not be moved in memory
    // while the node can raise events.
    m_oBlender.m_oNode.m_oEventDelegate =
        qCAnimBlendNode::EventDelegate::FromMember<&qCAnimaticsPlayer::_OnAnimationEvent>(this);
}

// Only the set is stored; the current group, the parameters and the pending root motion are
// run-time state.
bool qCAnimaticsPlayer::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && s.SerializeObject(m_oAnimaticSet, "");
}

// The id is noted in the group too, so that PlayGroup and RemoveExternalGroup can compare it with
// the current group without a search.
i32 qCAnimaticsPlayer::AddExternalGroup(qCExternalAnimaticsGroup* group)
{
    const i32 id = m_oAnimaticSet.AddExternalGroup(group);
    if (group)
        group->m_iExternalId = id;
    return id;
}

void qCAnimaticsPlayer::RemoveExternalGroup(qCExternalAnimaticsGroup* group)
{
    if (!group)
        return;
    // The blender points at an alternate of the group, so it is stopped before the group goes,
    // after which the owner may delete it.
    if (group->m_iExternalId == m_iCurrentGroup && m_oBlender.m_pCurrent)
        m_oBlender.Stop();
    m_oAnimaticSet.RemoveExternalGroup(group);
    group->m_iExternalId = -1;
}

void qCAnimaticsPlayer::RemoveAllExternalGroups()
{
    // Takes the front entry each time, since the removal shortens the list; the loop ends when it
    // is empty.
    while (!m_oAnimaticSet.m_vpExternalGroups.IsEmpty())
    {
        qCExternalAnimaticsGroup* group = m_oAnimaticSet.m_vpExternalGroups[0];
        m_oAnimaticSet.RemoveExternalGroup(group);
        group->m_pSet = nullptr;
        group->m_iExternalId = -1;
    }
}

i32 qCAnimaticsPlayer::RootBone() const
{
    const qCSkeleton* skeleton = m_oBlender.m_oNode.m_pSkeleton.Get();
    return skeleton ? skeleton->GetRootBoneIndex() : -1;
}

// Stores the parameters for the next play. When root motion is switched on during play, it also
// notes where the root bone stands now, so that PlayAnimatic can take that displacement out of the
// pose and report it.
void qCAnimaticsPlayer::SetPlayParams(const qSAnimaticPlayParams& params)
{
    if (m_iCurrentGroup != qCAnimaticsSet::kNoGroup && m_oParams.m_eRootMotion == qSRootMotion::None &&
        params.m_eRootMotion != qSRootMotion::None)
    {
        const i32 root = RootBone();
        const qSLocalPose& output = m_oBlender.m_oNode.GetOutput();
        if (root >= 0 && u32(root) < output.GetCount())
        {
            const qSBoneTransform& bone = output.m_vTransforms[u32(root)];
            // The height is left out and stays in the pose: a root at (3, 1, 4) is noted as (3, 0,
            // 4).
            m_v3RootTranslation = qCVec3(bone.m_v3Translation.m_fX, 0.0f, bone.m_v3Translation.m_fZ);
            if (params.m_eRootMotion == qSRootMotion(1))
            {
                const qCQuaternion& q = bone.m_qRotation;
                // Extracts the turn about the Y axis from the bone's rotation. For a quarter turn,
                // q = (0, 0.7071, 0, 0.7071), n is 1 and d is 0, so yaw is 1.5708 and the
                // quaternion built from half of it is the same quarter turn again. Tilt about the
                // other axes stays in the pose.
                const f32 n = 2.0f * (q.m_fX * q.m_fZ + q.m_fY * q.m_fW);
                const f32 d = 1.0f - 2.0f * (q.m_fX * q.m_fX + q.m_fY * q.m_fY);
                f32 yaw = std::atan2(n, d);
                // With d close to zero the angle is set to plus or minus a quarter turn by the
                // sign of n alone.
                if (std::fabs(d) < 1e-6f)
                    yaw = n >= 0.0f ? 1.5707964f : -1.5707964f;
                m_qRootRotation = qCQuaternion(0.0f, std::sin(yaw * 0.5f), 0.0f, std::cos(yaw * 0.5f));
            }
        }
    }
    // Assigned last, because the test above compares the old root motion mode with the new one.
    m_oParams = params;
}

// The common end of the play methods, except for the jump and the start without blend. It uses
// m_oParams, so SetPlayParams has to come first. Without a pending root displacement it plays
// plainly; otherwise it rebases the pose and reports the displacement.
void qCAnimaticsPlayer::PlayAnimatic(qCAlternateAnimatic* alternate, f32 blendTime)
{
    if (!alternate)
        return;
    // kGroupBlend stands for the blend time of the alternate's own group, or 0 if it has none.
    if (blendTime == kGroupBlend)
        blendTime = alternate->GetGroup() ? alternate->GetGroup()->m_fBlendInDuration : 0.0f;
    // The blend time, negated and limited to the length of the clip: a blend of 0.3 gives -0.3,
    // but in a clip of 0.2 seconds it gives -0.2.
    m_oParams.m_fEventTime = -std::min(alternate->GetDuration(), blendTime);
    m_v3RootTranslation = m_v3RootTranslation + m_oParams.m_v3Offset;
    // The offset is used once: it has moved into the pending translation and must not be added
    // again when the event starts the next alternate.
    m_oParams.m_v3Offset = qCVec3(0.0f, 0.0f, 0.0f);
    const qSAnimaticRequest request = MakePlayRequest(m_oParams, alternate);
    const qCQuaternion identity;
    // An exact comparison is enough, as the values are reset to exactly these when they have been
    // used.
    if (m_v3RootTranslation == qCVec3(0.0f, 0.0f, 0.0f) && m_qRootRotation.m_fX == identity.m_fX &&
        m_qRootRotation.m_fY == identity.m_fY && m_qRootRotation.m_fZ == identity.m_fZ &&
        m_qRootRotation.m_fW == identity.m_fW)
    {
        m_oBlender.Play(request, blendTime);
        return;
    }
    qSLocalPose& snapshot = m_oBlender.PlayRebased(request, blendTime);
    const i32 root = RootBone();
    if (root >= 0 && u32(root) < snapshot.GetCount())
    {
        qSBoneTransform& bone = snapshot.m_vTransforms[u32(root)];
        // Takes out of the snapshot what the handler is given below, so pose and owner together
        // stay in place: a root at (3, 1, 4) with (3, 0, 4) pending becomes (0, 1, 0).
        bone.m_v3Translation = bone.m_v3Translation - m_v3RootTranslation;
        qCQuaternion rotation;
        rotation.SetConjugateProduct(bone.m_qRotation, m_qRootRotation);
        bone.m_qRotation = rotation;
    }
    if (m_oRootMotionHandler.IsBound())
        m_oRootMotionHandler(m_v3RootTranslation, m_qRootRotation);
    // The displacement is used up; left standing, it would be subtracted and reported again at the
    // next play.
    m_v3RootTranslation = qCVec3(0.0f, 0.0f, 0.0f);
    m_qRootRotation = qCQuaternion();
}

// A null or empty group gives null and leaves the blender playing what it played.
qCAlternateAnimatic* qCAnimaticsPlayer::PickAndPlay(qCAnimaticsGroup* group, f32 blendTime)
{
    if (!group || group->m_vpAlternates.IsEmpty())
        return nullptr;
    qCAlternateAnimatic* alternate = group->PickAlternate();
    PlayAnimatic(alternate, blendTime);
    return alternate;
}

qCAlternateAnimatic* qCAnimaticsPlayer::PlayFromGroup(qCAnimaticsGroup* group, f32 blendTime)
{
    return PickAndPlay(group, blendTime);
}

qCAlternateAnimatic* qCAnimaticsPlayer::PlayGroup(qCExternalAnimaticsGroup* group, const qSAnimaticPlayParams& params,
                                                  f32 blendTime)
{
    // Must precede the change of m_iCurrentGroup: SetPlayParams takes the old value as the sign
    // that something is playing and that its root position counts. The other play methods keep the
    // same order.
    SetPlayParams(params);
    m_iCurrentGroup = group ? group->m_iExternalId : qCAnimaticsSet::kNoGroup;
    return PickAndPlay(group, blendTime);
}

qCAlternateAnimatic* qCAnimaticsPlayer::PlayExternalGroupById(i32 id, const qSAnimaticPlayParams& params)
{
    SetPlayParams(params);
    m_iCurrentGroup = id;
    return PickAndPlay(m_oAnimaticSet.GetExternalGroup(id), kGroupBlend);
}

qCAlternateAnimatic* qCAnimaticsPlayer::PlayGroupIndex(i32 index, const qSAnimaticPlayParams& params, f32 blendTime)
{
    SetPlayParams(params);
    m_iCurrentGroup = index;
    return PickAndPlay(m_oAnimaticSet.GetGroup(index), blendTime);
}

// Tests before it touches anything: PlayGroupIndex would store the parameters and the index even
// if there is nothing to play.
qCAlternateAnimatic* qCAnimaticsPlayer::PlayGroupIndexIfNotEmpty(i32 index, const qSAnimaticPlayParams& params,
                                                                 f32 blendTime)
{
    const qCAnimaticsGroup* group = m_oAnimaticSet.GetGroup(index);
    if (!group || group->m_vpAlternates.IsEmpty())
        return nullptr;
    return PlayGroupIndex(index, params, blendTime);
}

qCAlternateAnimatic* qCAnimaticsPlayer::PlayCurrentGroup(f32 blendTime)
{
    return PickAndPlay(m_oAnimaticSet.GetGroup(m_iCurrentGroup), blendTime);
}

qCAlternateAnimatic* qCAnimaticsPlayer::PlayCurrentGroupWith(const qSAnimaticPlayParams& params, f32 blendTime)
{
    SetPlayParams(params);
    return PlayCurrentGroup(blendTime);
}

void qCAnimaticsPlayer::PlayAlternate(qCAlternateAnimatic* alternate, const qSAnimaticPlayParams& params)
{
    SetPlayParams(params);
    // An alternate that belongs to no group of the set is played all the same, and the current
    // group stays, so a looping play continues with that group.
    i32 index = m_iCurrentGroup;
    if (m_oAnimaticSet.FindGroupIndexOfAlternate(alternate, &index))
        m_iCurrentGroup = index;
    PlayAnimatic(alternate, kGroupBlend);
}

// The search comes first, so an unknown path returns null with parameters and current group
// unchanged.
qCAlternateAnimatic* qCAnimaticsPlayer::PlayByReference(const qSResourcePath& path, const qSAnimaticPlayParams& params)
{
    qCAlternateAnimatic* alternate = m_oAnimaticSet.FindAlternateByReference(path);
    if (!alternate)
        return nullptr;
    SetPlayParams(params);
    m_iCurrentGroup = m_oAnimaticSet.GetGroupIndex(alternate->GetGroup());
    PlayAnimatic(alternate, kGroupBlend);
    return alternate;
}

void qCAnimaticsPlayer::JumpToAnimatic(qCAlternateAnimatic* alternate, const qSAnimaticPlayParams& params)
{
    SetPlayParams(params);
    m_iCurrentGroup = alternate ? m_oAnimaticSet.GetGroupIndex(alternate->GetGroup()) : qCAnimaticsSet::kNoGroup;
    m_oBlender.Jump(MakePlayRequest(params, alternate));
    // Updates at once, so that the node is advanced at the new place without waiting for the next
    // frame.
    m_oBlender.Update(qSTime());
}

// Starts without a blend and without the group's blend time. A null alternate leaves the blender
// as it is but clears the current group.
void qCAnimaticsPlayer::StartAnimatic(qCAlternateAnimatic* alternate, const qSAnimaticPlayParams& params)
{
    SetPlayParams(params);
    m_iCurrentGroup = alternate ? m_oAnimaticSet.GetGroupIndex(alternate->GetGroup()) : qCAnimaticsSet::kNoGroup;
    m_oBlender.Start(MakePlayRequest(params, alternate));
}

void qCAnimaticsPlayer::Stop()
{
    if (m_iCurrentGroup == qCAnimaticsSet::kNoGroup)
        return;
    // Cleared before the blender stops, so an event raised meanwhile finds no current group and
    // starts nothing new.
    m_iCurrentGroup = qCAnimaticsSet::kNoGroup;
    m_oBlender.Stop();
}

void qCAnimaticsPlayer::SetSpeed(f32 speed)
{
    // Kept in the parameters as well, so the alternates picked later in a loop start at this speed
    // too.
    m_oParams.m_fSpeed = speed;
    m_oBlender.SetSpeed(speed);
}

void qCAnimaticsPlayer::SetCurrentCinematicTransform(const qCMatrix4& transform)
{
    if (m_oBlender.m_pCurrent)
        m_oBlender.m_pCurrent->m_oCinematic.m_mTransform = transform;
}

// Tells the handler first and then, while looping, picks the next alternate of the group. If the
// pick falls on the alternate already playing, Play ignores it and the clip simply loops on,
// unless a root displacement is pending.
void qCAnimaticsPlayer::_OnAnimationEvent(qCAnimation* animation, f32)
{
    const i32 index = m_iCurrentGroup;
    qCAnimaticsGroup* group = m_oAnimaticSet.GetGroup(index);
    if (m_oEventHandler.IsBound())
        m_oEventHandler(group, animation);
    // The handler may have stopped the player or started another group; the index then differs
    // from the one noted above and the handler's choice stands.
    if (m_iCurrentGroup == index && m_oParams.m_bLoop && group)
        PickAndPlay(group, kGroupBlend);
}
