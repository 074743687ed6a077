// The collision volume's placement maths, local box, orthogonality check, contact queries and filter
// switches.
#include "entity/Entity.h"
#include "entity/EntitySettings.h"
#include "entity/EntitySpawnerGo.h"
#include "game_framework/CheckReport.h"
#include "game_objects/GameObject.h"
#include "kernel/text/Format.h"
#include "maths/ImRenderer.h"
#include "maths/ShapeRecords.h"
#include "meta/MetaClass.h"
#include "physics/CollisionVolume.h"

#include <algorithm>

namespace
{
// The table is static, so it outlives the call that hands it on. A new volume type needs its enum
// value before Count and a row here, since Count is passed as the number of rows.
void FillCollisionVolumeType(qIMetaClass* meta)
{
    // Each value's item is named "i"; the labels are what tools show.
    static const qSMetaEnumValueDesc kValues[] = {
        {qSCollisionVolumeType::ManualExtent, "i", "Manual extent"},
        {qSCollisionVolumeType::ShapeList, "i", "ShapeList"},
    };
    FillEnumMetaClass(meta, "qSCollisionVolumeType", "Collision volume type", kValues, qSCollisionVolumeType::Count);
}

// The member pointer lets normals and points share one mean. An empty list yields the zero vector,
// returned before the division by the count.
qCVec3 VolumeContactMean(const qCTVector<qSGhostContact>& contacts, qCVec3 qSGhostContact::*field)
{
    qCVec3 sum(0.0f, 0.0f, 0.0f);
    if (contacts.IsEmpty())
        return sum;
    for (const qSGhostContact& contact : contacts)
        sum = sum + contact.*field;
    return sum / f32(contacts.GetCount());
}

// A null object and an object without a metaclass both answer false. CheckOrthogonality relies on
// this test before it casts the object to a spawner.
bool IsSpawnerObject(const qCGameObject* object)
{
    const qIMetaClass* meta = object ? object->GetMetaClass() : nullptr;
    return meta && meta->IsKindOf(qCEntitySpawnerGo::GetStaticMetaClass());
}
} // namespace

Q_META_ENUM_REGISTER(qSCollisionVolumeType::EType, &FillCollisionVolumeType)

qCVec3 qSGhostContactGroup::GetAverageNormal() const
{
    // The mean is not normalised again: normals (1,0,0) and (0,1,0) give (0.5,0.5,0), about 0.71
    // long, and two opposite normals cancel to zero. Normalise the result before using it as a
    // direction, and allow for zero length.
    return VolumeContactMean(m_vContacts, &qSGhostContact::m_v3Normal);
}

qCVec3 qSGhostContactGroup::GetAveragePoint() const
{
    // An empty group gives the origin, which cannot be told from a real mean there, so test the
    // contact list first.
    return VolumeContactMean(m_vContacts, &qSGhostContact::m_v3Point);
}

// ---------------------------------------------------------------------------------------------
// Placement and box

bool qCEntityCpntCollisionVolume::ComputeGhostMatrix(qCMatrix4& matrix, qCVec3& scale) const
{
    // Starting from identity means a volume with neither a bound locator nor an entity is placed
    // unrotated at the origin. The entity fallback takes just the position, not the rotation.
    matrix = qCMatrix4::Identity;
    if (m_oLocator.IsBound())
        m_oLocator.ComputeMatrix(matrix, true);
    else if (m_pEntity)
        matrix.SetTranslation(m_pEntity->GetPosition());
    const bool normalised = matrix.NormalizeAxes(scale);
    // This test must follow NormalizeAxes, which writes the scale. Only three exact zeros are
    // replaced; a scale such as (0,1,1) is passed on as it is.
    if (scale.m_fX == 0.0f && scale.m_fY == 0.0f && scale.m_fZ == 0.0f)
        scale = qCVec3(kZeroScale, kZeroScale, kZeroScale);
    return normalised;
}

// The box is input as well as output: a manual extent keeps its centre, so the caller must set it
// beforehand. Without settings, or with a shape list whose mesh is absent, the box is left
// untouched. No scale from the placement is applied to a manual extent.
void qCEntityCpntCollisionVolume::GetLocalBox(qCBox3& box) const
{
    const qCEntityCpntCollisionVolumeSettings* settings = GetVolumeSettings();
    if (!settings)
        return;
    if (settings->m_eVolumeType != qSCollisionVolumeType::ManualExtent)
    {
        if (const qCCollisionMesh* mesh = settings->m_oCollisionMesh.Get())
            mesh->GetBoundingBox(box);
        return;
    }
    const qCExtentUnion& shape = settings->m_oShape;
    // The radius comes from the runtime picker, not straight from the settings, and is floored so
    // that a zero or negative value still gives a volume. The box kind does not use it.
    const f32 r = std::max(kMinRadius, m_oRadius.GetFloat());
    qCVec3 half;
    switch (shape.m_uKind)
    {
    case qEExtentKind_Box:
        half = shape.m_v3BoxHalfSize;
        break;
    case qEExtentKind_Sphere:
        half = qCVec3(r, r, r);
        break;
    case qEExtentKind_Cylinder:
        half = qCVec3(r, shape.m_fCylinderHalfHeight, r);
        break;
    // The capsule height covers just the straight part, so a cap is added at each end: radius 0.5
    // and height 2 give a half height of 2 * 0.5 + 0.5 = 1.5.
    default:
        // Every other kind (a cone too) is a capsule of the capsule fields.
        half = qCVec3(r, shape.m_fCapsuleHeight * 0.5f + r, r);
        break;
    }
    box.SetHalfSizeKeepCentre(half);
}

// The caller sets the centre of out.m_oBox before the call. The result is true in every case and
// does not tell whether GetLocalBox wrote the box.
bool qCEntityCpntCollisionVolume::GetShapeTransform(qSShapeTransform& out) const
{
    out.m_mWorld = GetVolumeMatrix();
    GetLocalBox(out.m_oBox);
    return true;
}

void qCEntityCpntCollisionVolume::DrawShape(qCImRenderer* renderer, const qSImDrawParams& params) const
{
    const qCEntityCpntCollisionVolumeSettings* settings = GetVolumeSettings();
    if (!renderer || !settings)
        return;
    const qCMatrix4 m = GetVolumeMatrix();
    const qCVec3 scale = m.GetAxisLengths();
    // The live object's group comes first because the filter switches change it without touching
    // the settings, whose group serves while there is no object.
    const qCColor colour = qSPhysicFlags::GetInstance().GetMaskColour(
        m_pObject ? m_pObject->GetFilter().m_uGroup : settings->m_oFilter.m_uGroup);
    const f32 r = std::max(kMinRadius, m_oRadius.GetFloat());
    const qCExtentUnion& shape = settings->m_oShape;
    for (const f32 alpha : {colour.m_fA, 0.25f})
    {
        qSImDrawParams p(params, qCColor(colour.m_fR, colour.m_fG, colour.m_fB, alpha));
        p.m_m4Transform = m;
        if (settings->m_eVolumeType != qSCollisionVolumeType::ManualExtent)
        {
            // The mesh shapes take the matrix with its scale still in it, so this branch leaves
            // the loop body before the scale is divided out below.
            if (const qCCollisionMesh* mesh = settings->m_oCollisionMesh.Get())
                mesh->GetShapes().Draw(*renderer, m, qSImDrawParams(params, p.m_oColor));
            continue;
        }
        // The matrix is drawn without its scale, which goes into the sizes instead.
        p.m_m4Transform.SetRow(0, p.m_m4Transform.GetRow(0) / std::max(scale.m_fX, kMinRadius));
        // The floor avoids a division by zero on a collapsed axis, whose zero row then stays zero.
        // An ordinary row (0,3,0) has length 3 and becomes (0,1,0).
        p.m_m4Transform.SetRow(1, p.m_m4Transform.GetRow(1) / std::max(scale.m_fY, kMinRadius));
        p.m_m4Transform.SetRow(2, p.m_m4Transform.GetRow(2) / std::max(scale.m_fZ, kMinRadius));
        switch (shape.m_uKind)
        {
        case qEExtentKind_Box:
        {
            const qCVec3 half(shape.m_v3BoxHalfSize.m_fX * scale.m_fX, shape.m_v3BoxHalfSize.m_fY * scale.m_fY,
                              shape.m_v3BoxHalfSize.m_fZ * scale.m_fZ);
            // The matrix goes in as its own argument, so the parameters are built afresh with the
            // colour instead of passing p, which already carries it.
            renderer->DrawBox(qCBox3(-half, half), p.m_m4Transform, qSImDrawParams(params, p.m_oColor));
            break;
        }
        case qEExtentKind_Sphere:
        {
            // A sphere has one radius, so only the X scale counts: radius 0.5 under scale (2,1,1)
            // is drawn with radius 1. The cylinder and capsule radii follow the same rule, with Y
            // scaling their heights.
            const f32 radius = r * scale.m_fX;
            renderer->DrawSphere(qSImSphere(qCVec3(), radius, radius * radius), p);
            break;
        }
        case qEExtentKind_Cylinder:
        {
            const f32 half = shape.m_fCylinderHalfHeight * scale.m_fY;
            renderer->DrawCylinder(qSImCylinder(qCVec3(), r * scale.m_fX, half, -half, true, 16, 4), p);
            break;
        }
        default:
            renderer->DrawCapsule(r * scale.m_fX, shape.m_fCapsuleHeight * scale.m_fY, p);
            break;
        }
    }
    const qCColor contactColour(colour.m_fR * 0.5f, colour.m_fG * 0.5f, colour.m_fB * 0.5f, colour.m_fA);
    // These parameters start again from the caller's, without the volume matrix used for the
    // shape. The contacts are those of the last refresh; drawing gathers none.
    qSImDrawParams p(params, contactColour);
    for (const qSGhostContact& contact : m_vContacts)
    {
        renderer->DrawSphere(qSImSphere(contact.m_v3Point, 0.05f, 0.05f * 0.05f, 16, 8), p);
        renderer->DrawArrow(contact.m_v3Point, contact.m_v3Point + contact.m_v3Normal, 0.3f, p);
        renderer->DrawArrow(contact.m_v3Point, contact.m_v3Point + contact.m_v3Offset, 0.1f, p);
    }
}

// ---------------------------------------------------------------------------------------------
// Orthogonality

bool qCEntityCpntCollisionVolume::CheckOrthogonal(qCTString<qChar>* message) const
{
    if (!m_pObject)
        return true;
    // The matrix is read back from the physics object, so the check judges the placement the
    // object holds, not one newly computed from the locator.
    qCMatrix4 matrix = qCMatrix4::Identity;
    m_pObject->GetTransform(matrix);
    if (matrix.IsOrthogonal())
        return true;
    // The text is built only after a failure and only on request, so callers that need just the
    // answer pass null.
    if (!message)
        return false;
    const qCEntityCpntCollisionVolumeSettings* settings = GetVolumeSettings();
    qCTString<qChar> path;
    if (settings)
    {
        // The path reads label\description\name, and an empty description drops out together with
        // its separator.
        if (const qCEntitySettings* owner = settings->GetOwner(); owner && owner->GetOwnerGo())
            owner->GetOwnerGo()->GetClassLabel(path);
        path.Append("\\"_qs);
        if (!settings->m_sDescription.IsEmpty())
        {
            path.Append(settings->m_sDescription);
            path.Append("\\"_qs);
        }
        path.Append(settings->GetName().GetNameString());
    }
    // The path above comes from the owner of the volume's settings, while this name comes from the
    // settings the entity was built from; the two owners may differ.
    const qCEntitySettings* built = m_pEntity ? m_pEntity->GetEntitySettings() : nullptr;
    const qCGameObject* holder = built ? built->GetOwnerGo() : nullptr;
    qCTString<qChar> debugName;
    if (holder)
        holder->GetDebugName(debugName);
    FormatText(*message,
               "The matrix is not orthogonal on the Collision Volume [{}] on the entity [{}/{}].\n"
               "A scale on the parent/spawner of the Collision Volume might break the orthogonality of its "
               "matrix, and collisions problems might occur (note : a uniform scale on the parent/spawner does "
               "not break orthogonality).",
               path, qCGameObject::GetNoteOf(holder), debugName);
    return false;
}

void qCEntityCpntCollisionVolumeSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    qIEntityCpntSettings::Check(pass, report, owner);
    // Limited to one pass so that later passes do not report the same volumes again.
    if (pass == 0)
        CheckOrthogonality(report, owner);
}

void qCEntityCpntCollisionVolumeSettings::CheckOrthogonality(qCCheckReport& report, qCEntitySettings* owner) const
{
    // The relay object is tried first, then the owner's object. The second test covers both
    // outcomes, so the cast below is reached only with a spawner.
    qCGameObject* spawnerObject = GetRelayGo();
    if (!IsSpawnerObject(spawnerObject))
        spawnerObject = owner ? owner->GetOwnerGo() : nullptr;
    if (!IsSpawnerObject(spawnerObject))
        return;
    const qCEntity* entity = static_cast<qCEntitySpawnerGo*>(spawnerObject)->GetEntity();
    if (!entity)
        return;
    qCTVector<qIEntityCpnt*> volumes;
    entity->GetCpntsOfType(volumes, qCEntityCpntCollisionVolume::GetStaticMetaClass());
    for (qIEntityCpnt* cpnt : volumes)
    {
        auto* volume = static_cast<const qCEntityCpntCollisionVolume*>(cpnt);
        // An entity can carry several collision volumes. Comparing the settings pointer keeps
        // those built on this one, so each volume is reported by its own settings.
        if (volume->GetVolumeSettings() != this || !volume->GetPhysicObject())
            continue;
        qCTString<qChar> message;
        if (!volume->CheckOrthogonal(&message))
            report.AddError(message, owner ? owner->GetOwnerGo() : nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Contacts

void qCEntityCpntCollisionVolume::GroupContactsByOwner(std::vector<qSGhostContactGroup>& groups) const
{
    // The groups are not cleared first, so calls on several volumes with the same vector gather
    // their contacts under shared owners.
    for (const qSGhostContact& contact : m_vContacts)
    {
        // Slot 0 of the other object's user pair is the owner, and slot 1 its metaclass.
        void* owner = contact.m_apOtherUser[0];
        if (!owner)
            continue;
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [owner](const qSGhostContactGroup& g) { return g.m_pOwner == owner; });
        if (group == groups.end())
        {
            groups.emplace_back();
            // Adding a group may move the vector's storage and invalidate the iterator, so it is
            // taken again from the end.
            group = groups.end() - 1;
            group->m_pOwner = owner;
            group->m_pOwnerClass = static_cast<const qIMetaClass*>(contact.m_apOtherUser[1]);
        }
        group->m_vContacts.Append(contact);
    }
}

void qCEntityCpntCollisionVolume::FilterContacts(const qCTVector<u64>& masks, qCTVector<const qSGhostContact*>& out) const
{
    // A contact in groups 0b11 tested against masks 0b01 and 0b10 is listed twice; a zero mask
    // matches nothing. The entries point into m_vContacts.
    out.Clear();
    for (const qSGhostContact& contact : m_vContacts)
        for (u64 mask : masks)
            if (contact.m_uGroup & mask)
                out.Append(&contact);
}

void qCEntityCpntCollisionVolume::FilterContacts(u64 mask, qCTVector<const qSGhostContact*>& out) const
{
    // With a single mask, each contact appears at most once in the result.
    qCTVector<u64> masks;
    masks.Append(mask);
    FilterContacts(masks, out);
}

void qCEntityCpntCollisionVolume::GetContacts(qCTVector<const qSGhostContact*>& out) const
{
    out.Clear();
    for (const qSGhostContact& contact : m_vContacts)
        out.Append(&contact);
}

// ---------------------------------------------------------------------------------------------
// Filter switches

void qCEntityCpntCollisionVolume::SetCollisionFilter(const qCPhysicFilter& filter)
{
    if (!m_pObject)
        return;
    const qCPhysicFilter current = m_pObject->GetFilter();
    // The preset takes no part in the comparison, so a filter that differs only in its preset
    // changes nothing.
    if (current.m_uGroup == filter.m_uGroup && current.m_uMask == filter.m_uMask)
        return;
    // Only the masks are taken: a switched filter is no preset.
    ApplyFilter(qCPhysicFilter(-1, filter.m_uGroup, filter.m_uMask));
}

void qCEntityCpntCollisionVolume::SetBelongsToGroup(u32 bit, bool on)
{
    if (!m_pObject)
        return;
    const qCPhysicFilter current = m_pObject->GetFilter();
    // The 1 is widened before the shift, because shifting a 32-bit value by 32 or more is
    // undefined. Bit 65 wraps to 1 and gives flag 2.
    const u64 flag = u64(1) << (bit % 64);
    // Starting from the object's current filter lets successive switches add up. Clearing bit 2 of
    // group 0b0101 leaves 0b0001, and the collision mask passes through unchanged.
    SetCollisionFilter(qCPhysicFilter(-1, on ? current.m_uGroup | flag : current.m_uGroup & ~flag, current.m_uMask));
}

void qCEntityCpntCollisionVolume::SetCollidesWithGroup(u32 bit, bool on)
{
    if (!m_pObject)
        return;
    const qCPhysicFilter current = m_pObject->GetFilter();
    const u64 flag = u64(1) << (bit % 64);
    // The mirror of SetBelongsToGroup: here the group passes through and the mask changes. Setting
    // a bit that is already set ends in SetCollisionFilter without reaching the object.
    SetCollisionFilter(qCPhysicFilter(-1, current.m_uGroup, on ? current.m_uMask | flag : current.m_uMask & ~flag));
}
