/*
 * Chooses at random a component to activate or a number to publish, using a generator state held
 * in each component. The settings' FillPersistentData puts a new seed in the persistent entry,
 * BindPersistentData turns that seed into the state, and later draws advance it. ResolveLinks
 * connects the pickers and target components that the draws use, and UnresolveLinks drops them
 * again. The three persistent data kinds differ in type but share the seed templates below, which
 * check the type before they touch the seed.
 */
#include "entity/EntityCpntRandom.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/EntitySettings.h"
#include "entity/gameplay/StoredLayout.h"
#include "game_framework/CheckReport.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

namespace
{
// Shared part of the registrations. The major version is the literal 1 here, so a class whose
// kVersionMajor changes needs this function changed as well.
template <class T>
void FillRandomClass(qIMetaClass* meta, const char* label, u16 minor, bool settings)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(1, minor);
    if (settings)
        AddCategory(meta, MetaCategoryRandom());
    (void)sizeof(T);
}

void FillBasicData(qIMetaClass* meta)
{
    FillRandomClass<qCEntityCpntBasicRandomPersistentData>(meta, "Entity Cpnt BasicRandom Persistent Data", 0, false);
    Q_META_ATTRIBUTE(meta, qCEntityCpntBasicRandomPersistentData, m_uRandomSeed, NextMemberId());
}
void FillRangedData(qIMetaClass* meta)
{
    FillRandomClass<qCEntityCpntRangedRandomPersistentData>(meta, "Entity Cpnt RangedRandom Persistent Data", 0, false);
    Q_META_ATTRIBUTE(meta, qCEntityCpntRangedRandomPersistentData, m_uRandomSeed, NextMemberId());
}
void FillWeightedData(qIMetaClass* meta)
{
    FillRandomClass<qCEntityCpntWeightedRandomPersistentData>(meta, "Entity Cpnt WeightedRandom Persistent Data", 0,
                                                              false);
    Q_META_ATTRIBUTE(meta, qCEntityCpntWeightedRandomPersistentData, m_uRandomSeed, NextMemberId());
}
void FillBasicSettings(qIMetaClass* meta)
{
    FillRandomClass<qCEntityCpntBasicRandomSettings>(meta, "Basic Random", qCEntityCpntBasicRandomSettings::kVersionMinor,
                                                     true);
}
void FillRangedSettings(qIMetaClass* meta)
{
    FillRandomClass<qCEntityCpntRangedRandomSettings>(meta, "Ranged Random",
                                                      qCEntityCpntRangedRandomSettings::kVersionMinor, true);
}
void FillWeightedSettings(qIMetaClass* meta)
{
    FillRandomClass<qCEntityCpntWeightedRandomSettings>(meta, "Weighted Random",
                                                        qCEntityCpntWeightedRandomSettings::kVersionMinor, true);
    static_cast<qCMetaClass*>(meta)->SetDescription(
        "On activation, activates a cpnt in a weighted list, then auto-deactivates.\n"
        "The more the weight is high, the more a cpnt has chance to be drawn."_qs);
}
void FillWeightedPicker(qIMetaClass* meta)
{
    FillRandomClass<qCWeightedRandomPicker>(meta, "Weighted Random Picker", qCWeightedRandomPicker::kVersionMinor, false);
}

// Builds a default that holds an Int, for the pickers whose value is later read with GetInt.
qCEntityValueUnion IntValue(i32 value)
{
    qCEntityValueUnion result;
    result.SetInt(value);
    return result;
}

// Checked downcast: null for a null entry, an entry without a meta class, or one of another kind.
// The callers treat null as "no seed here" rather than as an error.
template <class TData>
TData* AsData(qCEntityCpntPersistentData* data)
{
    if (!data || !data->GetMetaClass() || !data->GetMetaClass()->IsKindOf(TData::s_pMetaClass))
        return nullptr;
    return static_cast<TData*>(data);
}

template <class TData>
bool SerializeSeedData(qISerializer& s, qCEntityCpntPersistentData& base, TData& data)
{
    // The qualified name bypasses virtual dispatch. base and data are the same object, so a plain
    // base.Serialize(s) would come back into the derived Serialize and recurse without end.
    return base.qCEntityCpntPersistentData::Serialize(s) && s.SerializeUInt(data.m_uRandomSeed, "");
}

template <class TData>
void CopySeed(TData& to, const qCEntityCpntPersistentData& from)
{
    // The const_cast just lets AsData serve both uses; the source is read and not changed. A
    // source of another kind leaves the seed of the target as it was.
    if (const TData* source = AsData<TData>(const_cast<qCEntityCpntPersistentData*>(&from)))
        to.m_uRandomSeed = source->m_uRandomSeed;
}

template <class TData>
void FillSeed(qCEntityCpntPersistentData& data)
{
    // Does nothing for an entry of another kind. SeedState makes the same type test, so the kind
    // filled here is the kind it reads.
    if (TData* typed = AsData<TData>(&data))
        typed->m_uRandomSeed = qRand();
}

// The generator's start from the component's own data, else from the process generator; every
// binding to the same data restarts the same sequence.
template <class TData>
u32 SeedState(qCEntityCpntPersistentData* data)
{
    const TData* typed = AsData<TData>(data);
    const u32 seed = typed ? typed->m_uRandomSeed : qRand();
    // Scrambles the seed by one multiply and add, wrapping in 32 bits. A seed of 0 therefore
    // starts at kRandomIncrement and not at 0.
    return seed * kRandomMultiplier + kRandomIncrement;
}

// The name an entry's picker shows: the alternative when it stands in for the main name.
qCTString<qChar> PickerName(const qCEntityCpntPicker& picker)
{
    const u32 id = picker.GetEffectiveId();
    if (id == 0)
        return qCTString<qChar>("<None>"_qs);
    // The effective id differs from the main one just when the alternative has taken its place, so
    // the comparison tells which name to show.
    if (id != picker.m_oMainId.GetId())
        return picker.m_oAlternativeId.GetNameString();
    return picker.m_oMainId.GetNameString();
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntBasicRandomPersistentData, qCEntityCpntPersistentData, MetaClassOption_None, &FillBasicData)
Q_META_CLASS_REGISTER(qCEntityCpntRangedRandomPersistentData, qCEntityCpntPersistentData, MetaClassOption_None, &FillRangedData)
Q_META_CLASS_REGISTER(qCEntityCpntWeightedRandomPersistentData, qCEntityCpntPersistentData, MetaClassOption_None,
                      &FillWeightedData)
Q_META_CLASS_REGISTER(qCEntityCpntBasicRandomSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillBasicSettings)
Q_META_CLASS_REGISTER(qCEntityCpntBasicRandom, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntRangedRandomSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillRangedSettings)
Q_META_CLASS_REGISTER(qCEntityCpntRangedRandom, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCWeightedRandomPicker, qISerializable, MetaClassOption_None, &FillWeightedPicker)
Q_META_CLASS_REGISTER(qCEntityCpntWeightedRandomSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillWeightedSettings)
Q_META_CLASS_REGISTER(qCEntityCpntWeightedRandom, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCEntityCpntBasicRandomPersistentData::Serialize(qISerializer& s) { return SerializeSeedData(s, *this, *this); }
bool qCEntityCpntRangedRandomPersistentData::Serialize(qISerializer& s) { return SerializeSeedData(s, *this, *this); }
bool qCEntityCpntWeightedRandomPersistentData::Serialize(qISerializer& s) { return SerializeSeedData(s, *this, *this); }

void qCEntityCpntBasicRandomPersistentData::GetPayload(u8 (&out)[kPayloadSize]) const
{
    // The seed fills the first 4 bytes and the other 12 stay zero. The ranged and weighted kinds
    // pack theirs the same way.
    PackPayload(out, m_uRandomSeed);
}

void qCEntityCpntBasicRandomPersistentData::CopyFrom(const qCEntityCpntPersistentData& other)
{
    // The base copies name and flag whatever the kind of the other entry; the seed follows just
    // when the kinds match. The other two kinds do the same.
    qCEntityCpntPersistentData::CopyFrom(other);
    CopySeed(*this, other);
}
void qCEntityCpntRangedRandomPersistentData::GetPayload(u8 (&out)[kPayloadSize]) const
{
    PackPayload(out, m_uRandomSeed);
}

void qCEntityCpntRangedRandomPersistentData::CopyFrom(const qCEntityCpntPersistentData& other)
{
    qCEntityCpntPersistentData::CopyFrom(other);
    CopySeed(*this, other);
}
void qCEntityCpntWeightedRandomPersistentData::GetPayload(u8 (&out)[kPayloadSize]) const
{
    PackPayload(out, m_uRandomSeed);
}

void qCEntityCpntWeightedRandomPersistentData::CopyFrom(const qCEntityCpntPersistentData& other)
{
    qCEntityCpntPersistentData::CopyFrom(other);
    CopySeed(*this, other);
}

// ---------------------------------------------------------------------------------------------
// Basic random

qCEntityCpntBasicRandomSettings::qCEntityCpntBasicRandomSettings()
    : m_oProbability(this, qCEntityValueUnion(0.5f), true), m_oFirst(this), m_oSecond(this)
{
}

bool qCEntityCpntBasicRandomSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // Two layouts can be read. Minor 0 holds the float, first, second; minor 1 holds first,
    // second, the probability picker. Saving writes the latter.
    if (!saving && minor == 0)
    {
        f32 probability = 0.0f;
        if (!s.SerializeFloat(probability, ""))
            return false;
        // The old plain number becomes the default of the picker, which is how a fixed probability
        // is expressed now.
        m_oProbability.m_oDefault.SetFloat(probability);
    }
    if (!s.SerializeObject(m_oFirst, "") || !s.SerializeObject(m_oSecond, ""))
        return false;
    // Data of minor 0 ends after the second component, so reading a picker here would run into
    // whatever follows it.
    return (!saving && minor < 1) || s.SerializeObject(m_oProbability, "");
}

const qIMetaClass* qCEntityCpntBasicRandomSettings::GetCpntMetaClass() const
{
    return qCEntityCpntBasicRandom::s_pMetaClass;
}

qCEntityCpntPersistentData* qCEntityCpntBasicRandomSettings::CreatePersistentData() const
{
    // Must be the type that FillSeed and SeedState name for this component. With another type the
    // seed would be neither filled nor read, and each binding would start from qRand instead.
    return new qCEntityCpntBasicRandomPersistentData();
}

void qCEntityCpntBasicRandomSettings::FillPersistentData(qCEntityCpntPersistentData& data) const
{
    qIEntityCpntSettings::FillPersistentData(data);
    FillSeed<qCEntityCpntBasicRandomPersistentData>(data);
}

void qCEntityCpntBasicRandom::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntBasicRandomSettings*>(m_pSettings);
    if (!settings)
        return;
    m_oProbability.Bind(m_pEntity, settings->m_oProbability);
    // Either pick may be null; OnActivate tests the chosen one before using it.
    m_pFirst = settings->m_oFirst.Pick(m_pEntity);
    m_pSecond = settings->m_oSecond.Pick(m_pEntity);
}

void qCEntityCpntBasicRandom::UnresolveLinks()
{
    // Own links go first and the base last, the reverse of ResolveLinks. Clearing the two pointers
    // keeps a later activation from reaching a component through a stale link.
    m_oProbability.Unbind();
    m_pFirst = nullptr;
    m_pSecond = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntBasicRandom::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    // Binding resets the state, dropping the progress of earlier draws. Without an entry of the
    // right kind the seed comes from qRand, so a new binding does not replay the old sequence.
    m_uRandomState = SeedState<qCEntityCpntBasicRandomPersistentData>(m_pPersistentData);
}

void qCEntityCpntBasicRandom::OnActivate()
{
    // The draw is made before the choice, so the generator advances even when the chosen side is
    // null.
    const f32 draw = RandomUnit(m_uRandomState);
    // A tie goes to the first component: with a probability of 0.25, a draw of 0.25 picks the
    // first and 0.3 the second.
    qIEntityCpnt* chosen = draw <= m_oProbability.GetValue().GetFloat() ? m_pFirst : m_pSecond;
    if (chosen)
        chosen->Activate();
}

// ---------------------------------------------------------------------------------------------
// Ranged random

qCEntityCpntRangedRandomSettings::qCEntityCpntRangedRandomSettings()
    : m_oFloatMin(this, qCEntityValueUnion(0.0f), true)
    , m_oFloatMax(this, qCEntityValueUnion(1.0f), true)
    , m_oIntMin(this, IntValue(0), true)
    , m_oIntMax(this, IntValue(1), true)
{
}

bool qCEntityCpntRangedRandomSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    // Unlike the basic settings, the layout follows StoredMinor when saving too, which is why the
    // old-layout branch below also handles writing.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    // Minor 0 has no value type; m_iValueType then keeps its value, which is 0 (Float) in new
    // settings.
    if (minor >= 1 && !s.SerializeInt(m_iValueType, ""))
        return false;
    if (minor <= 1)
    {
        // Bounds were plain values (none before minor 1); written back from the pickers' defaults.
        f32 floatMin = saving ? m_oFloatMin.m_oDefault.GetFloat() : 0.0f;
        f32 floatMax = saving ? m_oFloatMax.m_oDefault.GetFloat() : 0.0f;
        i32 intMin = saving ? m_oIntMin.m_oDefault.GetInt() : 0;
        i32 intMax = saving ? m_oIntMax.m_oDefault.GetInt() : 0;
        // For minor 0 this test is skipped and nothing more is read. A load then puts 0 in all
        // four defaults, replacing the upper bounds of 1 set by the constructor.
        if (minor == 1 && (!s.SerializeFloat(floatMin, "") || !s.SerializeFloat(floatMax, "") ||
                           !s.SerializeInt(intMin, "") || !s.SerializeInt(intMax, "")))
            return false;
        // When saving, the locals were copied from the pickers, so there is nothing to put back.
        if (!saving)
        {
            m_oFloatMin.m_oDefault.SetFloat(floatMin);
            m_oFloatMax.m_oDefault.SetFloat(floatMax);
            m_oIntMin.m_oDefault.SetInt(intMin);
            m_oIntMax.m_oDefault.SetInt(intMax);
        }
        return true;
    }
    return s.SerializeObject(m_oFloatMin, "") && s.SerializeObject(m_oFloatMax, "") &&
           s.SerializeObject(m_oIntMin, "") && s.SerializeObject(m_oIntMax, "");
}

const qIMetaClass* qCEntityCpntRangedRandomSettings::GetCpntMetaClass() const
{
    return qCEntityCpntRangedRandom::s_pMetaClass;
}

qCEntityCpntPersistentData* qCEntityCpntRangedRandomSettings::CreatePersistentData() const
{
    return new qCEntityCpntRangedRandomPersistentData();
}

void qCEntityCpntRangedRandomSettings::FillPersistentData(qCEntityCpntPersistentData& data) const
{
    qIEntityCpntSettings::FillPersistentData(data);
    FillSeed<qCEntityCpntRangedRandomPersistentData>(data);
}

const qCEntityCpntRangedRandomSettings* qCEntityCpntRangedRandom::GetRangedSettings() const
{
    return static_cast<const qCEntityCpntRangedRandomSettings*>(m_pSettings);
}

void qCEntityCpntRangedRandom::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntRangedRandomSettings* settings = GetRangedSettings();
    if (!settings)
        return;
    // The same rule as in DrawAndPublish: 0 is Float, anything else Int. The two must agree, or
    // the value would be drawn as a type other than the one prepared here.
    const auto type = settings->m_iValueType == 0 ? qCEntityValueUnion::Type_Float : qCEntityValueUnion::Type_Int;
    if (m_oValue.GetType() != type)
    {
        // Resources are released while the value still has its old type and loaded again under the
        // new one. They are reloaded just when they were loaded before, so the load state is
        // unchanged.
        const bool loaded = m_oValue.AreResourcesLoaded();
        m_oValue.UnloadResources();
        m_oValue.SetType(type);
        if (loaded)
            m_oValue.LoadResources();
    }
    // All four bounds are bound whatever the type; DrawAndPublish reads the pair that matches it.
    m_oFloatMin.Bind(m_pEntity, settings->m_oFloatMin);
    m_oFloatMax.Bind(m_pEntity, settings->m_oFloatMax);
    m_oIntMin.Bind(m_pEntity, settings->m_oIntMin);
    m_oIntMax.Bind(m_pEntity, settings->m_oIntMax);
}

void qCEntityCpntRangedRandom::UnresolveLinks()
{
    m_oFloatMin.Unbind();
    m_oFloatMax.Unbind();
    m_oIntMin.Unbind();
    m_oIntMax.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntRangedRandom::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    m_uRandomState = SeedState<qCEntityCpntRangedRandomPersistentData>(m_pPersistentData);
    // Gives listeners and GetValue a drawn number without waiting for an activation. It uses up
    // the first draw of the sequence, so the first activation publishes the second. The bounds
    // come from the pickers that ResolveLinks binds.
    DrawAndPublish();
}

qCEntityValueListeners* qCEntityCpntRangedRandom::GetValueListeners(u32 valueId)
{
    const qCEntityCpntRangedRandomSettings* settings = GetRangedSettings();
    // The id moves with the value type: type 0 answers to 0x0FD2C964 and type 1 to 0x0FD2C965. A
    // request for the other type goes to the base class. Missing settings count as Float, as they
    // do in DrawAndPublish.
    const u32 typedId = 0x0FD2C964u + static_cast<u32>(settings ? settings->m_iValueType : 0);
    if (valueId == typedId)
        return &m_vListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}

void qCEntityCpntRangedRandom::OnActivate()
{
    DrawAndPublish();
}

i32 qCEntityCpntRangedRandom::DrawInt(u32& state, i32 a, i32 b)
{
    // Bounds may come in either order. After the swap the span is at least 1, so the modulus
    // cannot be 0, and equal bounds return that bound.
    if (b < a)
        std::swap(a, b);
    // In 64 bits: the span of the full i32 range does not fit an i32.
    const i64 span = static_cast<i64>(b) - a + 1;
    // With bounds 5 and 2, a becomes 2, b 5 and the span 4; a step of 10 gives 10 % 4 = 2, so the
    // result is 4.
    return static_cast<i32>(a + static_cast<i64>(RandomStep(state)) % span);
}

f32 qCEntityCpntRangedRandom::DrawFloat(u32& state, f32 a, f32 b)
{
    const f32 lo = std::min(a, b);
    const f32 hi = std::max(a, b);
    // The step is taken even when both bounds are equal, so the sequence advances by one per draw
    // whatever the bounds are.
    const u32 r = RandomStep(state);
    // The rounded product can miss the top of the range by an ulp: the top draw is the bound.
    if (r == 0x7FFFu)
        return hi;
    return static_cast<f32>(r) * kRandomUnitScale * (hi - lo) + lo;
}

void qCEntityCpntRangedRandom::DrawAndPublish()
{
    const qCEntityCpntRangedRandomSettings* settings = GetRangedSettings();
    // One generator step is used for either type. The result is stored before publishing, so a
    // listener that calls GetValue sees the number it is being told about.
    if (settings && settings->m_iValueType != 0)
        m_oValue.SetInt(DrawInt(m_uRandomState, m_oIntMin.GetValue().GetInt(), m_oIntMax.GetValue().GetInt()));
    else
        m_oValue.SetFloat(DrawFloat(m_uRandomState, m_oFloatMin.GetValue().GetFloat(), m_oFloatMax.GetValue().GetFloat()));
    PublishEntityValue(m_vListeners, qCEntityValueUnionArg(m_oValue));
}

// ---------------------------------------------------------------------------------------------
// Weighted random

qCWeightedRandomPicker::qCWeightedRandomPicker() : m_oWeight(nullptr, IntValue(1), false)
{
}

bool qCWeightedRandomPicker::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s) || !s.SerializeObject(m_oCpnt, ""))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // Minor 0 stored the weight as a plain number. It becomes the default of the picker, and the
    // early return keeps the load from looking for a picker that this layout does not hold.
    if (!saving && minor == 0)
    {
        u32 weight = 0;
        if (!s.SerializeUInt(weight, ""))
            return false;
        m_oWeight.m_oDefault.SetInt(static_cast<i32>(weight));
        return true;
    }
    return s.SerializeObject(m_oWeight, "");
}

void qCWeightedRandomPicker::GetClassLabel(qCTString<qChar>& out) const
{
    qCTString<qChar> weight;
    // A weight without a source shows its number, otherwise the name of the component that
    // supplies it. An entry with no component and a fixed weight of 1 reads "<None> (w : 1)".
    if (m_oWeight.m_iValueId == qCEntityCpntValuePicker::kNoValue)
        FormatText(weight, "{}", m_oWeight.m_oDefault.GetInt());
    else
        weight = m_oWeight.m_oCpntName.GetNameString();
    out.Clear();
    FormatText(out, "{} (w : {})", PickerName(m_oCpnt), weight);
}

bool qCEntityCpntWeightedRandomSettings::Serialize(qISerializer& s)
{
    // Entries carry their own class version, so a change in the layout of one entry is handled in
    // qCWeightedRandomPicker::Serialize and not here.
    return qIEntityCpntSettings::Serialize(s) && SerializeVector(s, m_vEntries);
}

const qIMetaClass* qCEntityCpntWeightedRandomSettings::GetCpntMetaClass() const
{
    return qCEntityCpntWeightedRandom::s_pMetaClass;
}

void qCEntityCpntWeightedRandomSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    // Entries live in a vector that may move: their pickers are handled here, not in the
    // settings' value-picker list.
    for (qCWeightedRandomPicker& entry : m_vEntries)
    {
        // The weight picker is constructed with a null owner, so both owners are set here, before
        // the weight acquires its resources.
        entry.m_oCpnt.m_pOwner = this;
        entry.m_oWeight.m_pOwner = this;
        entry.m_oWeight.AcquireValueResources();
    }
}

void qCEntityCpntWeightedRandomSettings::UnloadResources()
{
    // Matches the acquire in LoadResources and runs before the base unloads, the reverse of the
    // loading order. An entry added between the two calls would be released without having been
    // acquired.
    for (qCWeightedRandomPicker& entry : m_vEntries)
        entry.m_oWeight.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

void qCEntityCpntWeightedRandomSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    qIEntityCpntSettings::Check(pass, report, owner);
    // Without an owner the warnings are still added, with a null subject.
    const qIBase* subject = owner ? owner->GetOwnerGo() : nullptr;
    const u32 count = m_vEntries.GetCount();
    // Starting j at i + 1 visits each pair once and skips comparing an entry with itself. Three
    // entries with one component give three warnings: (0,1), (0,2) and (1,2).
    for (u32 i = 0; i < count; ++i)
        for (u32 j = i + 1; j < count; ++j)
        {
            // Effective ids are compared, so a main name and an alternative that lead to the same
            // id count as the same component. Two entries with no component match as well and are
            // reported as "<None>".
            if (m_vEntries[i].m_oCpnt.GetEffectiveId() != m_vEntries[j].m_oCpnt.GetEffectiveId())
                continue;
            qCTString<qChar> message;
            FormatText(message, "Weighted Random ({}) : {} cpnt is already set", m_oName.GetNameString(),
                       PickerName(m_vEntries[i].m_oCpnt));
            report.AddWarning(message, subject);
        }
}

qCEntityCpntPersistentData* qCEntityCpntWeightedRandomSettings::CreatePersistentData() const
{
    return new qCEntityCpntWeightedRandomPersistentData();
}

void qCEntityCpntWeightedRandomSettings::FillPersistentData(qCEntityCpntPersistentData& data) const
{
    qIEntityCpntSettings::FillPersistentData(data);
    FillSeed<qCEntityCpntWeightedRandomPersistentData>(data);
}

// The runtime weights are owned, so the copy allocates its own; sharing the pointers would make
// both destructors delete them. The component pointers are not owned and are copied as they are.
qCEntityCpntWeightedRandom::qCEntityCpntWeightedRandom(const qCEntityCpntWeightedRandom& other)
    : qIEntityCpnt(other), m_uRandomState(other.m_uRandomState), m_vpCpnts(other.m_vpCpnts)
{
    for (const qCEntityCpntValuePickerRt* weight : other.m_vpWeights)
        m_vpWeights.Append(new qCEntityCpntValuePickerRt(*weight));
}

qCEntityCpntWeightedRandom::~qCEntityCpntWeightedRandom()
{
    // Covers destruction while the links are still resolved. After UnresolveLinks the list is
    // empty and this loop does nothing.
    for (qCEntityCpntValuePickerRt* weight : m_vpWeights)
        delete weight;
}

void qCEntityCpntWeightedRandom::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntWeightedRandomSettings*>(m_pSettings);
    if (!settings)
        return;
    // Appends to both lists without clearing them first, so a second call needs an UnresolveLinks
    // before it, or the entries would be listed twice.
    for (const qCWeightedRandomPicker& entry : settings->m_vEntries)
    {
        auto* weight = new qCEntityCpntValuePickerRt();
        weight->Bind(m_pEntity, entry.m_oWeight);
        m_vpWeights.Append(weight);
        // Appended even when the pick is null: OnActivate uses one index for both lists, and
        // skipping an entry would pair later components with the wrong weights.
        m_vpCpnts.Append(entry.m_oCpnt.Pick(m_pEntity));
    }
}

void qCEntityCpntWeightedRandom::UnresolveLinks()
{
    for (qCEntityCpntValuePickerRt* weight : m_vpWeights)
        delete weight;
    // The list must be emptied once its pickers are deleted, or the destructor would delete them
    // again.
    m_vpWeights.Clear();
    m_vpCpnts.Clear();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntWeightedRandom::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    m_uRandomState = SeedState<qCEntityCpntWeightedRandomPersistentData>(m_pPersistentData);
}

void qCEntityCpntWeightedRandom::OnActivate()
{
    const u32 count = m_vpCpnts.GetCount();
    // Leaves before drawing, so an empty list does not advance the generator.
    if (count == 0)
        return;
    // Negative weights count as 0: the modulus below stays above 0.
    i64 sum = 0;
    for (const qCEntityCpntValuePickerRt* weight : m_vpWeights)
        sum += std::max(weight->GetValue().GetInt(), 0);
    // t runs from 0 to sum inclusive. With weights 1 and 3 the sum is 4: a step of 7 gives 7 % 5 =
    // 2, which the first weight lowers to 1 and the second to -2, so the second entry wins. A t of
    // 0 or 1 stops at the first. If all weights are 0, t is 0 and the first entry wins.
    i64 t = static_cast<i64>(RandomStep(m_uRandomState)) % (sum + 1);
    for (u32 i = 0; i < count; ++i)
    {
        // Needs the same clamp as the sum above. As t starts no higher than the sum, the
        // subtractions then bring it to 0 or below by the last entry, so some entry is chosen.
        t -= std::max(m_vpWeights[i]->GetValue().GetInt(), 0);
        if (t <= 0)
        {
            // A chosen entry without a component activates nothing, and no other entry is tried in
            // its place.
            if (m_vpCpnts[i])
                m_vpCpnts[i]->Activate();
            return;
        }
    }
}
