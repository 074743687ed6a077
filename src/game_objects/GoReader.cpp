/*
 * Reads one member of another game object, named by a path and a member id. Entering a scene
 * resolves the path and then looks the id up on the target's class; reading uses only that held
 * target and cached member, so it returns false before binding. The reader is itself the pointer's
 * owner and relays to the holder's owner, which lets it drop the cached member when the path is
 * reassigned.
 */
#include "game_objects/GoReader.h"

#include "game_framework/CheckReport.h"
#include "game_objects/BuiltinGameCallsGo.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaRegistry.h"

#include <cstring>

namespace
{
void FillReader(qIMetaClass* meta)
{
    meta->SetLabel("Reader"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCGoReader, qCNullClass, MetaClassOption_ValueType | MetaClassOption_NoCopy, &FillReader)

void DescribeGoPtrTarget(const qIGoPtr& pointer, qCTString<qChar>& out)
{
    if (!pointer.GetTarget() && !pointer.PeekTarget())
        out.Append("<not found>"_qs);
    const qCTString<qChar>& path = pointer.GetPath();
    // The length test keeps memcmp inside the path. "level:Door" has 10 characters and gives the
    // last 4, "Door"; "scene:Door" is appended unchanged.
    if (path.GetLength() >= 6 && std::memcmp(path.GetData(), "level:", 6) == 0)
        out.Append(qCTStringRef<qChar>(path.GetData() + 6, path.GetLength() - 6));
    else
        out.Append(path);
}

bool qCGoReader::Serialize(qISerializer& s)
{
    u32 version = kStreamVersion;
    if (!s.SerializeUInt(version, nullptr))
        return false;
    qSMetaTypeKey key;
    if (s.IsSaving() && m_pValueType)
        m_pValueType->AppendTypeKey(key);
    if (!SerializeTypeKey(s, key))
        return false;
    // An empty or overflowed key leaves no value type, and a read replaces whatever type SetOwner
    // gave. The member is not bound here, only its id is read.
    if (!s.IsSaving() && !s.IsReleasing())
        m_pValueType = key.m_uCount && !key.HasOverflowed() ? FindMetaClassByKey(key) : nullptr;
    return s.SerializeUInt(m_uMemberId, nullptr) && m_pTarget.Serialize(s);
}

void qCGoReader::SetOwner(qIGoPtrOwner* owner, const qIMetaType* valueType)
{
    SetRelayTarget(owner);
    m_pValueType = valueType;
    // Path and set state are both taken before Reinit, which starts the pointer afresh with this
    // reader as its owner.
    const qCTString<qChar> path = m_pTarget.GetPath();
    // An unset path ("", or a bare context such as "scene:") is not kept.
    const bool keep = m_pTarget.IsSet();
    m_pTarget.Unresolve();
    m_pTarget.Reinit(this);
    if (keep)
        m_pTarget.SetPath(path);
}

void qCGoReader::BindMember()
{
    m_pMember = m_uMemberId ? m_pTarget.FindTargetMember(m_uMemberId) : nullptr;
}

void qCGoReader::OnEnterScene()
{
    m_bResolved = true;
    if (m_pTarget.Get(GoPtrReason_Other) && m_uMemberId)
        BindMember();
}

void qCGoReader::OnSceneChanged()
{
    if (m_pTarget._Reresolve())
        BindMember();
}

void qCGoReader::OnExitScene()
{
    // OnTargetUnresolved clears the member only for an assigned path, so leaving the scene clears
    // it explicitly.
    m_pTarget.Unresolve();
    m_bResolved = false;
    m_pMember = nullptr;
}

// The relay is cut last, so the owner can still be reached while the pointer drops its target. The
// member id and value type keep their values.
void qCGoReader::Reset()
{
    m_pTarget.Unresolve();
    m_pTarget.Reinit(this);
    m_pMember = nullptr;
    m_bResolved = false;
    SetRelayTarget(nullptr);
}

bool qCGoReader::Read(qCVariant& out) const
{
    qCGameObject* target = m_pTarget.GetTarget();
    if (!target || !m_pMember)
        return false;
    // A void pointer carries no type, so the target is converted to its qIBase part first; that
    // address is what the field or method receives.
    void* object = static_cast<qIBase*>(target);
    if (m_pMember->GetKind() < MetaKind_Function)
    {
        const auto* field = dynamic_cast<const qIMetaField*>(m_pMember);
        return field && field->GetValue(object, out);
    }
    const auto* method = dynamic_cast<const qIMetaMethod*>(m_pMember);
    if (!method)
        return false;
    const qCVariantVector none;
    return method->Invoke(object, none, &out);
}

// A held "level:Door" with a bound member Open gives "Door.Open"; with neither target nor member
// it gives "<not found>Door.".
void qCGoReader::GetDescription(qCTString<qChar>& out) const
{
    DescribeGoPtrTarget(m_pTarget, out);
    out.Append("."_qs);
    if (m_pMember)
        out.Append(m_pMember->GetName());
}

void qCGoReader::Check(qCCheckReport& report, u32 pass, const char* holder, const qIBase* subject) const
{
    if (pass != 0)
        return;
    qCTString<qChar> description;
    GetDescription(description);
    CheckGoPtrNoSceneContext(report, pass, m_pTarget, subject);
    qCTString<qChar> label;
    FormatText(label, "{0} {1} target error", holder, description);
    CheckGoPtr(report, label.GetData(), m_pTarget, subject);

    qCGameObject* target = m_pTarget.GetTarget() ? m_pTarget.GetTarget() : m_pTarget.PeekTarget();
    // Without a target there is no class to search, so a checkable context ends here. In an
    // uncheckable one only a zero member id is still reported.
    if (!target && IsGoPtrContextCheckable(m_pTarget))
        return;
    const char* pattern = nullptr;
    if (!m_uMemberId)
        pattern = "{0} {1} method not set";
    // Properties and attributes are readable too: the member is looked up as the binding does, so
    // a reader bound to one is not reported as a missing method.
    else if (target && !m_pTarget.FindTargetMember(m_uMemberId))
        pattern = "{0} {1} method not found";
    if (!pattern)
        return;
    qCTString<qChar> message;
    FormatText(message, pattern, holder, description);
    report.AddError(message, subject);
}

void qCGoReader::OnTargetUnresolved(u32 reason, qIGoPtr& pointer)
{
    (void)pointer;
    if (reason != GoPtrReason_Assigned || !m_uMemberId || !m_pMember)
        return;
    // A member declared by qCGameObject or one of its bases exists on any new target, so it stays
    // bound. One from a derived class, or without a declaring class, is dropped.
    const qIMetaClass* declaring = m_pMember->GetOwner();
    if (declaring && qCGameObject::GetStaticMetaClass()->IsKindOf(declaring))
        return;
    m_pMember = nullptr;
}
