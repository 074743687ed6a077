/*
 * Reads, writes, samples and edits keyframed bone motion. An animation holds named tracks, and
 * each track holds two parallel arrays, key times and key transforms, that must stay equal in
 * length and in time order. Loading runs from the file through the animation to its tracks, which
 * check these rules before the keys are accepted; sampling then finds the two keys around a time
 * and blends them. Tracks are matched to bones by name, either in full or by the part after the
 * last colon. The editing methods change both arrays together, but most leave the animation's
 * duration and box for the caller to update.
 */
#include "animation/Animation.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/RangeQuantizer.h"
#include "maths/Scalar.h"
#include "meta/MetaClass.h"
#include "meta/ResourceRefMetaClass.h"
#include "meta/Serializable.h"
#include "resources/ResourceDatabase.h"
#include "render/Skeleton.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{
void FillTrack(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCAnimationTrack::kVersionMajor, qCAnimationTrack::kVersionMinor);
}

void FillAnimation(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Animation"_qs);
    metaClass->SetVersion(qCAnimation::kVersionMajor, qCAnimation::kVersionMinor);
    metaClass->AddFileFilter("*.anim.ot"_qs);
}

qCTLibrary<qCAnimation> gAnimationLibrary;

// "rig:arm:hand" gives "hand"; a name without a colon comes back whole, and one ending in a colon
// gives an empty text. The result points into the name passed in, so it lives no longer than that
// text.
qCTStringRef<> AfterLastColon(const qCTStringRef<>& name)
{
    const i32 at = name.LastIndexOf(':');
    if (at < 0)
        return name;
    return qCTStringRef<>(name.GetData() + at + 1, name.GetLength() - u32(at) - 1);
}

// Keys stored with more than this many are refused: a count beyond it is damage, not content.
constexpr u32 kMaxQuantizedKeys = 1000000;
// Each code is written as two bytes, so none may exceed 65535. The time range passes this number
// to Set, while the other channels pass one more to Init; changing either alters how stored keys
// are encoded.
constexpr u32 kQuantizedMaxCode = 65534;

// Splits a rotation into a unit axis and an angle from -pi up to, but not including, pi. With w =
// 0.5 the angle is 120 degrees; with w = -0.5 it is first 240, then -120. The decoder in
// SerializeQuantized reverses that last step.
void ToAxisAngle(const qCQuaternion& q, qCVec3& axis, f32& angle)
{
    const f32 sq = q.m_fX * q.m_fX + q.m_fY * q.m_fY + q.m_fZ * q.m_fZ;
    // A vector part this short has no dependable direction and dividing by its length would
    // magnify noise, so the rotation counts as none and gets a fixed axis.
    if (sq > 3e-6f)
    {
        axis = qCVec3{q.m_fX, q.m_fY, q.m_fZ} * (1.0f / std::sqrt(sq));
        // Rounding can push w slightly outside -1 to 1, where acos returns NaN.
        const f32 w = q.m_fW < -1.0f ? -1.0f : (q.m_fW > 1.0f ? 1.0f : q.m_fW);
        angle = 2.0f * std::acos(w);
        if (angle >= kPi)
            angle -= kTwoPi;
    }
    else
    {
        axis = {0.0f, 0.0f, 1.0f};
        angle = 0.0f;
    }
}

// Only reports the refusal, with the stream and track names; the caller must still clear the keys
// and return false.
void RefuseTrack(qISerializer& s, const qCAnimationTrack& track, const char* reason)
{
    qCTString<qChar> stream;
    s.GetStreamName(stream);
    qLogError("Animation %s: track %s: %s; refused", stream.CStr(), track.m_sName.CStr(), reason);
}
} // namespace

Q_META_CLASS_REGISTER(qCAnimationTrack, qISerializable, MetaClassOption_None, &FillTrack)
Q_META_CLASS_REGISTER(qCAnimation, qIResource, MetaClassOption_NoCopy, &FillAnimation)
Q_META_CLASS_REGISTER(qISkeletonProcessor, qCNullClass, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIAnimationProcessor, qCNullClass, MetaClassOption_Abstract, nullptr)
Q_META_RESOURCE_REF_INSTANCE(qCTResourceRef<qCAnimation>)

qCTLibrary<qCAnimation>& GetAnimationLibrary()
{
    return gAnimationLibrary;
}

// ---- qCAnimationTrack

bool qCAnimationTrack::Serialize(qISerializer& s)
{
    // Saving uses the newest layout, while reading follows the version found in the stream. The
    // tests below must stay in stream order, because each one decides whether a field's bytes are
    // present.
    const u32 version = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // Streams below minor version 2 hold no storage mode and their keys are always plain, so the
    // mode is set here without reading anything.
    if (!s.IsSaving() && version < 2)
        m_uStorageMode = kStoragePlain;
    else if (!s.SerializeUInt(m_uStorageMode, nullptr))
        return false;
    if (!s.SerializeString(m_sName, nullptr))
        return false;
    // Below version 4 the flag is absent from the stream and the track keeps the value it already
    // has.
    if ((s.IsSaving() || version >= 4) && !s.SerializeBool(m_bNormalizedInterpolation, nullptr))
        return false;
    // The offset is not stored, so it has to be worked out again from the name just read.
    if (!s.IsSaving())
        UpdateShortName();

    if (m_uStorageMode != kStoragePlain)
    {
        if (!SerializeQuantized(s))
            return false;
    }
    else
    {
        if (!SerializeVector(s, m_vTimes))
            return false;
        // Version 0 stored a full matrix per key. Each one is split into rotation, translation and
        // scale here, so the rest of the code sees one key form.
        if (!s.IsSaving() && version == 0)
        {
            qCTVector<qCMatrix4> matrices;
            if (!SerializeVector(s, matrices))
                return false;
            m_vKeys.Resize(matrices.GetCount());
            for (u32 i = 0; i < matrices.GetCount(); ++i)
                m_vKeys[i].SetFromMatrix(matrices[i]);
        }
        else
        {
            // Versions 1 and 2 carry rotation and translation only; reading a scale from them
            // would consume bytes of the next key.
            const bool withScale = s.IsSaving() || version >= 3;
            const bool ok = SerializeVectorWith(s, m_vKeys, [withScale](qISerializer& ser, qSBoneTransform& key, const char*) {
                if (!::Serialize(ser, key.m_qRotation) || !::Serialize(ser, key.m_v3Translation))
                    return false;
                return !withScale || ::Serialize(ser, key.m_v3Scale);
            });
            if (!ok)
                return false;
        }
    }

    // Both storage forms pass through this check. Equal neighbouring times are accepted, since the
    // segment search steps past them, but decreasing times would break its bisection and a NaN
    // would defeat its comparisons. A refused track ends up empty instead of partly usable.
    if (!s.IsSaving())
    {
        const char* fault = nullptr;
        if (m_vTimes.GetCount() != m_vKeys.GetCount())
            fault = "key times and keys differ in count";
        for (u32 i = 0; !fault && i < m_vTimes.GetCount(); ++i)
            if (!std::isfinite(m_vTimes[i]) || (i > 0 && m_vTimes[i] < m_vTimes[i - 1]))
                fault = "key times decrease or are not finite";
        if (fault)
        {
            RefuseTrack(s, *this, fault);
            ClearKeys();
            return false;
        }
    }
    return true;
}

// Stores the key count, a reserved number, the four value ranges and then one block of 16 bytes
// per key. Scale has no place in this form. Saving needs a time for every key, because times are
// indexed by key number.
bool qCAnimationTrack::SerializeQuantized(qISerializer& s)
{
    u32 count = m_vKeys.GetCount();
    if (!s.SerializeUInt(count, nullptr))
        return false;
    // An empty track ends after its count: no ranges or block follow, and a reader must not look
    // for them.
    if (count == 0)
    {
        if (!s.IsSaving())
            ClearKeys();
        return true;
    }
    // Tested before the block is read, so a damaged count cannot ask for a huge buffer; the
    // largest accepted count needs 16,000,000 bytes.
    if (!s.IsSaving() && count > kMaxQuantizedKeys)
    {
        RefuseTrack(s, *this, "more than 1,000,000 quantised keys");
        ClearKeys();
        return false;
    }
    // Written as 0 and ignored on reading, but it still has to be read to reach the ranges behind
    // it.
    u32 reserved = 0;
    if (!s.SerializeUInt(reserved, nullptr))
        return false;

    qSRangeQuantizer time;
    qSRangeQuantizer3 translation;
    qSRangeQuantizer3 axis;
    qSRangeQuantizer angle;
    qCTVector<u8> bytes;
    if (s.IsSaving())
    {
        time.Set(0.0f, GetLastKeyTime(), kQuantizedMaxCode);
        qCTVector<qCVec3> axes;
        qCTVector<f32> angles;
        axes.Resize(count);
        angles.Resize(count);
        qSRange3 translationRange;
        qSRange3 axisRange;
        qSRange angleRange;
        // A first pass over all keys finds the ranges, because no code can be computed until the
        // smallest and largest values of its channel are known. The axes and angles are kept for
        // the second pass.
        for (u32 i = 0; i < count; ++i)
        {
            ToAxisAngle(m_vKeys[i].m_qRotation, axes[i], angles[i]);
            translationRange.Include(&m_vKeys[i].m_v3Translation.m_fX);
            axisRange.Include(&axes[i].m_fX);
            angleRange.Include(angles[i]);
        }
        translation.Init(translationRange, kQuantizedMaxCode + 1);
        axis.Init(axisRange, kQuantizedMaxCode + 1);
        angle.Init(angleRange, kQuantizedMaxCode + 1);
        bytes.Resize(count * u32(sizeof(qSF2A1Key)));
        for (u32 i = 0; i < count; ++i)
        {
            const qCVec3& t = m_vKeys[i].m_v3Translation;
            // The order is time, translation x, y, z, angle, axis x, y, z. The decoding loop below
            // picks codes by the same positions, so both must change together.
            const u32 codes[8] = {time.Quantize(m_vTimes[i]),           translation.m_a[0].Quantize(t.m_fX),
                                  translation.m_a[1].Quantize(t.m_fY),  translation.m_a[2].Quantize(t.m_fZ),
                                  angle.Quantize(angles[i]),            axis.m_a[0].Quantize(axes[i].m_fX),
                                  axis.m_a[1].Quantize(axes[i].m_fY),   axis.m_a[2].Quantize(axes[i].m_fZ)};
            // The low byte goes first whatever the machine's own byte order: code 0x1234 is stored
            // as 0x34, 0x12.
            for (u32 c = 0; c < 8; ++c)
            {
                bytes[i * 16 + c * 2] = u8(codes[c] & 0xFF);
                bytes[i * 16 + c * 2 + 1] = u8(codes[c] >> 8);
            }
        }
    }
    // The ranges come before the block in the stream, since the codes mean nothing without them.
    // When saving they were filled above; when reading they are filled here.
    if (!time.Serialize(s) || !translation.Serialize(s) || !axis.Serialize(s) || !angle.Serialize(s))
        return false;
    if (!s.SerializeDataBlock(bytes, count * u32(sizeof(qSF2A1Key)), "vF2A1Keys"))
    {
        if (!s.IsSaving())
        {
            RefuseTrack(s, *this, "the quantised key block is not 16 bytes per key");
            ClearKeys();
        }
        return false;
    }
    if (s.IsSaving())
        return true;

    // Keys already held keep their scale; new ones start as identity.
    m_vTimes.Resize(count);
    const u32 held = m_vKeys.GetCount();
    m_vKeys.Resize(count);
    for (u32 i = held; i < count; ++i)
        m_vKeys[i].SetIdentity();
    for (u32 i = 0; i < count; ++i)
    {
        u16 codes[8];
        for (u32 c = 0; c < 8; ++c)
            codes[c] = u16(bytes[i * 16 + c * 2] | (u32(bytes[i * 16 + c * 2 + 1]) << 8));
        m_vTimes[i] = time.Dequantize(codes[0]);
        qSBoneTransform& key = m_vKeys[i];
        key.m_v3Translation = {translation.m_a[0].Dequantize(codes[1]), translation.m_a[1].Dequantize(codes[2]),
                               translation.m_a[2].Dequantize(codes[3])};
        // Brings a negative angle back to its value before ToAxisAngle wrapped it: -120 degrees
        // becomes 240, whose half is 120, so w is -0.5 again. Without this the quaternion would
        // come back with all signs flipped, which is the same rotation but can send a blend
        // between neighbouring keys the long way round.
        f32 a = angle.Dequantize(codes[4]);
        if (a < 0.0f)
            a += kTwoPi;
        const f32 half = a * 0.5f;
        const f32 sh = std::sin(half);
        key.m_qRotation.Set(axis.m_a[0].Dequantize(codes[5]) * sh, axis.m_a[1].Dequantize(codes[6]) * sh,
                            axis.m_a[2].Dequantize(codes[7]) * sh, std::cos(half));
    }
    return true;
}

// Returns false only when there is no key with a time, leaving out untouched so that callers can
// fall back to a bind pose. Otherwise the time is wrapped if looping, then the keys around it are
// blended.
bool qCAnimationTrack::Sample(f32 t, qSBoneTransform& out, bool loop) const
{
    // Keys and times of unequal counts: the keys that have a time.
    const u32 n = std::min(m_vKeys.GetCount(), m_vTimes.GetCount());
    if (n == 0)
        return false;
    const f32 last = m_vTimes[n - 1];
    // Written as a negated comparison so that a NaN time also takes the first key. Times at or
    // before the first key are held there even when looping, and a last time of 0 leaves no period
    // to wrap by.
    if (n == 1 || !(t > m_vTimes[0]) || last == 0.0f)
    {
        out = m_vKeys[0];
        return true;
    }
    // The period is the last key's time. With a last time of 2, a time of 5 becomes 3, then 1,
    // while 4 becomes 2 and stays on the last key, because only times strictly beyond the end are
    // wrapped.
    if (loop && t > last)
    {
        // Subtraction stops moving a time far beyond the period: wrap those with fmod instead.
        u32 rounds = 0;
        do
        {
            t -= last;
        } while (t > last && ++rounds < 64);
        if (t > last)
        {
            // A remainder of 0 is moved to the end, so that exact multiples of the period give the
            // last key just as the subtraction above does.
            t = std::fmod(t, last);
            if (t == 0.0f)
                t = last;
        }
    }
    if (t < last)
    {
        const u32 i = FindKeySegment(t);
        if (i + 1 >= n)
        {
            out = m_vKeys[n - 1];
            return true;
        }
        // The share of the way from key i to the next: with times 1 and 3, a time of 1.5 gives
        // 0.25. Where several keys have the same time, the search settles on the last of them, so
        // the divisor is not zero.
        const f32 c = (t - m_vTimes[i]) / (m_vTimes[i + 1] - m_vTimes[i]);
        if (m_bNormalizedInterpolation)
            qSBoneTransform::Blend(out, m_vKeys[i], m_vKeys[i + 1], c);
        else
            qSBoneTransform::BlendSlerp(out, m_vKeys[i], m_vKeys[i + 1], c);
        return true;
    }
    // Reached at the last key's time, or past it without looping: the final pose is held.
    out = m_vKeys[n - 1];
    return true;
}

// Bisects for the last key whose time is not after t. With times 0, 1, 2, 3, 4 and t = 2.5 it
// tries key 2, then key 3, and returns 2. A time before the first key gives 0, and one at or past
// the last key gives the last index. Times must not decrease.
u32 qCAnimationTrack::FindKeySegment(f32 t) const
{
    const u32 n = std::min(m_vKeys.GetCount(), m_vTimes.GetCount());
    if (n == 0)
        return 0;
    u32 high = n - 1;
    u32 middle = 0;
    if (high >= 2)
        for (u32 low = 0;;)
        {
            middle = (low + high) / 2;
            if (t < m_vTimes[middle])
            {
                // The key at middle is too late, so it becomes the upper bound and middle falls
                // back to the lower one, which is not after t.
                high = middle;
                middle = low;
            }
            if (high - middle < 2)
                break;
            low = middle;
        }
    // The loop never compares t with the upper bound's starting value, the last key, so that is
    // settled here. With one or two keys the loop is skipped and this line decides alone.
    return m_vTimes[high] <= t ? high : middle;
}

// Appends without checking the order, so time must not be below the last key's; InsertKey finds
// the right place for any other time.
void qCAnimationTrack::AddKey(f32 time, const qSBoneTransform& key)
{
    m_vTimes.Append(time);
    m_vKeys.Append(key);
}

void qCAnimationTrack::SetName(const qCTStringRef<>& name)
{
    m_sName = name;
    UpdateShortName();
}

void qCAnimationTrack::UpdateShortName()
{
    // LastIndexOf gives -1 when there is no colon, so the offset becomes 0 and the short name is
    // the full one. For "rig:arm" it is 4.
    m_uShortNameOffset = u32(m_sName.LastIndexOf(':') + 1);
}

qCTStringRef<> qCAnimationTrack::GetShortName() const
{
    // The name can be changed without SetName, leaving an offset beyond its end; limiting it then
    // gives an empty text instead of a read past the buffer.
    const u32 start = m_uShortNameOffset <= m_sName.GetLength() ? m_uShortNameOffset : m_sName.GetLength();
    return qCTStringRef<>(m_sName.GetData() + start, m_sName.GetLength() - start);
}

u64 qCAnimationTrack::GetMemorySize() const
{
    // A key is ten floats, 40 bytes: four for rotation, three for translation and three for scale.
    // Reserved capacity is counted, not only the keys in use, and in 64 bits so that the products
    // cannot overflow.
    return u64(m_sName.GetCapacity()) + 1 + 40ull * m_vKeys.GetCapacity() + 4ull * m_vTimes.GetCapacity();
}

// Without looping the time is clamped between 0 and the last key's time. With looping and a last
// time of 2, a time of 5 drops two periods to 1, 4 drops one and stays at 2, and -0.5 gains one to
// become 1.5. Negative times are wrapped here, whereas Sample holds them on the first key.
f32 qCAnimationTrack::WrapTime(f32 time, bool loop) const
{
    const f32 last = GetLastKeyTime();
    if (m_vKeys.IsEmpty() || last == 0.0f)
        return 0.0f;
    if (!loop)
        return time < 0.0f ? 0.0f : (time > last ? last : time);
    // Whole periods at once (a long play time would take as many steps), then single ones: a time
    // on a multiple of the period stays on the period's end, not its start.
    if (time > last)
        time -= std::ceil(time / last - 1.0f) * last;
    else if (time < 0.0f)
        time += std::ceil(-time / last) * last;
    // The division above can round to one period too few, so these loops take the last step when
    // needed.
    while (time > last)
        time -= last;
    while (time < 0.0f)
        time += last;
    return time;
}

// The bone's sampling lives with the tracks: the skeleton does not know the animation code.
void qCBone::SampleLocalTransform(const qCAnimationTrack& track, f32 time, bool loop, qSBoneTransform& out) const
{
    // Sampling fails only for a track without usable keys; the bone then keeps its bind pose.
    if (!track.Sample(time, out, loop))
        out = m_oLocalBindTransform;
}

void qCBone::SampleLocalMatrix(const qCAnimationTrack& track, f32 time, bool loop, qCMatrix4& out) const
{
    qSBoneTransform sampled;
    if (track.Sample(time, sampled, loop))
        sampled.GetMatrix(out);
    else
        out = m_mLocalBind;
}

void qCAnimationTrack::ComputeBox(qCBox3& out) const
{
    // Without keys the caller's box is left as it was. Otherwise it is rebuilt from the key
    // translations alone, so it covers the bone's origin at the keys and not the mesh around it.
    if (m_vKeys.IsEmpty())
        return;
    out = qCBox3::Empty;
    for (const qSBoneTransform& key : m_vKeys)
        out.ExtendByPoint(key.m_v3Translation);
}

// Keeps the keys in time order. A time after the last key is appended, and this is tested first,
// so it adds a key even when it lies within tolerance of the last one. Otherwise the first key
// within tolerance has its transform replaced and keeps its own time; failing that, a new key is
// inserted.
void qCAnimationTrack::InsertKey(f32 time, const qSBoneTransform& key, f32 tolerance)
{
    if (m_vTimes.IsEmpty() || time > GetLastKeyTime())
    {
        AddKey(time, key);
        return;
    }
    for (u32 i = 0; i < m_vTimes.GetCount(); ++i)
        if (std::fabs(m_vTimes[i] - time) <= tolerance)
        {
            m_vKeys[i] = key;
            return;
        }
    // The new key goes before the first later one. Both arrays get their element at the same
    // index, each built in the slot that InsertAt returns, so times and keys stay paired.
    for (u32 i = 0; i < m_vTimes.GetCount(); ++i)
        if (m_vTimes[i] > time)
        {
            ::new (static_cast<void*>(m_vTimes.InsertAt(i))) f32(time);
            ::new (static_cast<void*>(m_vKeys.InsertAt(i))) qSBoneTransform(key);
            return;
        }
}

// Leaves at least two keys, otherwise nothing changes and the result is false. The remaining times
// are shifted so that the new first key is at 0: times 0, 1, 3 become 0, 2. The track gets
// shorter, but the animation's duration is not updated here.
bool qCAnimationTrack::DropFirstKey()
{
    if (m_vKeys.GetCount() < 3)
        return false;
    m_vTimes.RemoveAt(0);
    m_vKeys.RemoveAt(0);
    const f32 first = m_vTimes[0];
    for (f32& t : m_vTimes)
        t -= first;
    return true;
}

// Removes the first key within tolerance and leaves the other times alone; false means that none
// matched. It may remove the track's last remaining key.
bool qCAnimationTrack::RemoveKey(f32 time, f32 tolerance)
{
    for (u32 i = 0; i < m_vTimes.GetCount(); ++i)
        if (std::fabs(m_vTimes[i] - time) <= tolerance)
        {
            m_vTimes.RemoveAt(i);
            m_vKeys.RemoveAt(i);
            return true;
        }
    return false;
}

void qCAnimationTrack::SetLastKeyTime(f32 time)
{
    // The new time must not be below that of the key before it, as the order is not checked.
    if (!m_vTimes.IsEmpty())
        m_vTimes[m_vTimes.GetCount() - 1] = time;
}

void qCAnimationTrack::Assign(const qCTVector<f32>& times, const qCTVector<qSBoneTransform>& keys)
{
    // The two arrays should be equal in length and ordered in time; neither is checked here, and
    // Sample ignores whatever has no partner.
    m_vTimes = times;
    m_vKeys = keys;
}

void qCAnimationTrack::ClearKeys()
{
    m_vTimes.Clear();
    m_vKeys.Clear();
}

namespace
{
// A tolerance of 0 asks for exact equality of that part. Otherwise the distance may equal p,
// compared as squares to spare a root, while the angle must be below r. Scale is not compared.
bool SimilarKeys(const qSBoneTransform& a, const qSBoneTransform& b, f32 p, f32 r)
{
    const bool position = p > 0.0f ? a.m_v3Translation.GetSquaredDistance(b.m_v3Translation) <= p * p
                                   : a.m_v3Translation == b.m_v3Translation;
    if (!position)
        return false;
    return r > 0.0f ? qCQuaternion::AngleTo(a.m_qRotation, b.m_qRotation) < r : a.m_qRotation == b.m_qRotation;
}
} // namespace

// Drops inner keys that resemble both neighbours; the first and last keys always stay, so the
// track keeps its length in time. Two zero tolerances turn the reduction off.
void qCAnimationTrack::ReduceKeys(f32 positionTolerance, f32 rotationTolerance)
{
    if ((positionTolerance == 0.0f && rotationTolerance == 0.0f) || m_vKeys.GetCount() < 3)
        return;
    u32 i = 1;
    while (i + 1 < m_vKeys.GetCount())
    {
        // After a removal i stays put, so the next key is compared with the last one kept and slow
        // drift is not lost. With tolerance 0.1, equal rotations and positions 0, 0.06, 0.12,
        // 0.18, the second key goes, but the third is then 0.12 from the first and stays.
        if (SimilarKeys(m_vKeys[i], m_vKeys[i - 1], positionTolerance, rotationTolerance) &&
            SimilarKeys(m_vKeys[i], m_vKeys[i + 1], positionTolerance, rotationTolerance))
        {
            m_vKeys.RemoveAt(i);
            m_vTimes.RemoveAt(i);
        }
        else
            ++i;
    }
}

// ---- qSAnimImportSettings

bool qSAnimImportSettings::Serialize(qISerializer& s)
{
    // These settings carry their own version number in the stream, apart from any class version.
    // Fields that an older version lacks keep the values they had before the call.
    u32 version = s.IsSaving() ? kVersion : 0;
    if (!s.SerializeUInt(version, nullptr))
        return false;
    // The order of this table is the stored order, so it must not be rearranged.
    f32* floats[5] = {&m_fStartTime, &m_fEndTime, &m_fSpeedRatio, &m_fPositionTolerance, &m_fRotationTolerance};
    for (f32* f : floats)
        if (!s.SerializeFloat(*f, nullptr))
            return false;
    if (!s.SerializeFloat(m_v3EvalScale.m_fX, nullptr) || !s.SerializeFloat(m_v3EvalScale.m_fY, nullptr) ||
        !s.SerializeFloat(m_v3EvalScale.m_fZ, nullptr))
        return false;
    if (!s.SerializeBool(m_bScaleActivation, nullptr) || !s.SerializeBool(m_bIgnoreLocalScale, nullptr) ||
        !s.SerializeBool(m_bAllowUseMeshTransform, nullptr) || !s.SerializeBool(m_bUsesAllNodes, nullptr))
        return false;
    if (version >= 1 && !s.SerializeBool(m_bUseNLerp, nullptr))
        return false;
    if (version >= 2 && !s.SerializeBool(m_bAdditive, nullptr))
        return false;
    return true;
}

void qSAnimImportSettings::Describe(qCTString<>& out, const qCTStringRef<>& prefix) const
{
    char line[160];
    // Puts the prefix before every line, so a caller can indent the whole block.
    auto add = [&](const char* text) {
        out.Append(prefix);
        out.Append(qCTStringRef<>(text, u32(std::strlen(text))));
    };
    auto flag = [](bool b) { return b ? "true" : "false"; };
    std::snprintf(line, sizeof(line), "AnimStartTime %g s\n", double(m_fStartTime));
    add(line);
    std::snprintf(line, sizeof(line), "AnimEndTime %g s\n", double(m_fEndTime));
    add(line);
    std::snprintf(line, sizeof(line), "AnimSpeedRatio %g\n", double(m_fSpeedRatio));
    add(line);
    std::snprintf(line, sizeof(line), "OptimPositionTolerance %g\n", double(m_fPositionTolerance));
    add(line);
    // The tolerance is held in radians and shown in degrees: 0.01 prints as about 0.573.
    std::snprintf(line, sizeof(line), "OptimRotationTolerance %g degrees\n", double(m_fRotationTolerance * 57.29578f));
    add(line);
    std::snprintf(line, sizeof(line), "AnimEvalScale [%g|%g|%g]\n", double(m_v3EvalScale.m_fX),
                  double(m_v3EvalScale.m_fY), double(m_v3EvalScale.m_fZ));
    add(line);
    std::snprintf(line, sizeof(line), "AnimScaleActivation %s\n", flag(m_bScaleActivation));
    add(line);
    std::snprintf(line, sizeof(line), "IgnoreLocalScale %s\n", flag(m_bIgnoreLocalScale));
    add(line);
    std::snprintf(line, sizeof(line), "AllowUseMeshTransform %s\n", flag(m_bAllowUseMeshTransform));
    add(line);
    std::snprintf(line, sizeof(line), "AnimUsesAllNodes %s\n", flag(m_bUsesAllNodes));
    add(line);
    std::snprintf(line, sizeof(line), "AnimUseNLerp %s\n", flag(m_bUseNLerp));
    add(line);
    std::snprintf(line, sizeof(line), "Additive %s\n", flag(m_bAdditive));
    add(line);
}

// ---- qCAnimation

bool qCAnimation::Serialize(qISerializer& s)
{
    if (!qIResource::Serialize(s))
        return false;
    const u32 version = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!s.SerializeString(m_sLabel, nullptr))
        return false;
    if (!SerializeVector(s, m_vTracks))
    {
        // Nothing half-built is kept.
        if (!s.IsSaving())
            m_vTracks.Clear();
        return false;
    }
    if (!s.SerializeFloat(m_fDuration, nullptr))
        return false;
    if ((s.IsSaving() || version >= 1) && !::Serialize(s, m_oBox))
        return false;
    if (s.IsSaving() || version >= 2)
    {
        // The animation keeps no import settings: saving writes a default set, and reading takes
        // them in only to move past their bytes.
        qSAnimImportSettings settings;
        if (!settings.Serialize(s))
            return false;
    }
    return true;
}

void qCAnimation::Reset()
{
    m_vTracks.Clear();
    m_fDuration = 0.0f;
    qIResource::Reset();
}

bool qCAnimation::Load()
{
    qCTString<> path;
    GetReadPath(path);
    // An empty path fails without a log entry, unlike a file that cannot be read.
    if (path.IsEmpty())
        return false;
    if (LoadObjectFromFile(this, path, false))
        return true;
    qLogError("Animation %s cannot be read; it stays empty", path.CStr());
    // A failed read may have stopped after some tracks were filled, so the animation is emptied
    // before false is returned.
    m_vTracks.Clear();
    m_fDuration = 0.0f;
    return false;
}

void qCAnimation::GetMemoryUsage(u64& ram, u64& vram) const
{
    qIResource::GetMemoryUsage(ram, vram);
    ram += sizeof(*this);
    for (const qCAnimationTrack& track : m_vTracks)
        ram += track.GetMemorySize();
}

void qCAnimation::GetInfo(qCTString<>& out) const
{
    char text[64];
    std::snprintf(text, sizeof(text), "%uTr x %gs", m_vTracks.GetCount(), double(m_fDuration));
    out = qCTStringRef<>(text, u32(std::strlen(text)));
}

qCAnimationTrack& qCAnimation::AddTrack(const qCTStringRef<>& name, bool normalizedInterpolation)
{
    // The reference points into the track array, so finish with it before adding another track.
    // Neither the duration nor the box follows tracks added here.
    qCAnimationTrack& track = *m_vTracks.AppendDefault();
    track.SetName(name);
    track.m_bNormalizedInterpolation = normalizedInterpolation;
    return track;
}

i32 qCAnimation::FindTrack(const qCTStringRef<>& name) const
{
    // Compares full names, any prefix before a colon included, and returns the first match.
    for (u32 i = 0; i < m_vTracks.GetCount(); ++i)
        if (qCTStringRef<>(m_vTracks[i].m_sName) == name)
            return i32(i);
    return -1;
}

i32 qCAnimation::FindTrackByShortName(const qCTStringRef<>& name) const
{
    // Prefixes are dropped on both sides, so "a:hip" finds a track named "b:hip". If several
    // tracks share a short name, the first one wins.
    const qCTStringRef<> wanted = AfterLastColon(name);
    for (u32 i = 0; i < m_vTracks.GetCount(); ++i)
        if (m_vTracks[i].GetShortName() == wanted)
            return i32(i);
    return -1;
}

void qCAnimation::SetStorageMode(u32 mode)
{
    // Affects only how the next save writes the keys; those in memory do not change. Any mode
    // other than plain stores no scale.
    for (qCAnimationTrack& track : m_vTracks)
        track.m_uStorageMode = mode;
}

const qCAnimationTrack* qCAnimation::FindRootTrack(const qCSkeleton& skeleton) const
{
    const i32 root = skeleton.GetRootBoneIndex();
    if (root < 0)
        return nullptr;
    // The root bone's full name must equal the track's, prefix included. The pointer returned is
    // into the track array and lasts only while that array is unchanged.
    const i32 track = FindTrack(qCTStringRef<>(skeleton.m_vBones[u32(root)].m_sName));
    return track < 0 ? nullptr : &m_vTracks[u32(track)];
}

bool qCAnimation::GetRootMatrixAtStart(const qCSkeleton& skeleton, qCMatrix4& out) const
{
    const qCAnimationTrack* track = FindRootTrack(skeleton);
    if (!track)
        return false;
    qSBoneTransform t;
    track->Sample(0.0f, t, true);
    t.GetMatrix(out);
    return true;
}

void qCAnimation::CopyFrom(const qCAnimation& other)
{
    // Copying from itself would clear the source tracks before they were read.
    if (&other == this)
        return;
    m_vTracks.Clear();
    f32 duration = 0.0f;
    for (const qCAnimationTrack& from : other.m_vTracks)
    {
        qCAnimationTrack& track = *m_vTracks.AppendDefault();
        track.m_sName = from.m_sName;
        track.m_uShortNameOffset = from.m_uShortNameOffset;
        track.m_bNormalizedInterpolation = from.m_bNormalizedInterpolation;
        track.m_vTimes = from.m_vTimes;
        track.m_vKeys = from.m_vKeys;
        // The duration is taken from the copied keys, not from the other animation: tracks ending
        // at 1.5 and 2 give 2, whatever duration the source states. The storage mode is not copied
        // either.
        duration = track.GetLastKeyTime() > duration ? track.GetLastKeyTime() : duration;
    }
    m_fDuration = duration;
    m_sLabel = other.m_sLabel;
    m_oBox = other.m_oBox;
}

// Plays the other animation's keys after this one's, joining tracks by short name. Tracks with no
// partner here are skipped, not added. Appending to itself is ignored, since the loop would be
// reading the arrays it extends.
void qCAnimation::Append(const qCAnimation& other)
{
    if (&other == this)
        return;
    // Taken before the duration grows, because it is the offset for every added key.
    const f32 before = m_fDuration;
    m_fDuration += other.m_fDuration;
    m_oBox.ExtendByBox(other.m_oBox);
    for (const qCAnimationTrack& from : other.m_vTracks)
    {
        const i32 t = FindTrackByShortName(qCTStringRef<>(from.m_sName));
        if (t < 0)
            continue;
        qCAnimationTrack& track = m_vTracks[u32(t)];
        // A key at time 0 would fall on the moment this animation ends, so it is left out. With a
        // duration of 2, keys at 0, 0.5 and 1 add keys at 2.5 and 3.
        for (u32 k = 0; k < from.m_vKeys.GetCount(); ++k)
            if (from.m_vTimes[k] != 0.0f)
                track.AddKey(from.m_vTimes[k] + before, from.m_vKeys[k]);
    }
}
