/*
 * Implements the teleport call and the shared reports on game-object pointers. CheckGoPtr splits
 * empty pointers from set ones: the former are reported at once, the latter go to
 * qIGoPtr::_CheckTarget, which looks for a missing target or for a "scene:" path whose object
 * really lives in the level. The scene-context check is separate and looks at the path text alone.
 * The teleport resolves its two pointers when called, and its Check runs these reports with the
 * nearest known object as subject.
 */
#include "game_objects/BuiltinGameCallsGo.h"

#include "game_framework/CheckReport.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "meta/MetaField.h"

#include <cstring>

namespace
{
void FillTeleport(qIMetaClass* meta)
{
    meta->SetLabel("Basic Teleport"_qs);
    Q_META_ATTRIBUTE(meta, qCBasicTeleportCall, m_pObject, 239195600);
    Q_META_ATTRIBUTE(meta, qCBasicTeleportCall, m_pDestination, 239195601);
    Q_META_ATTRIBUTE(meta, qCBasicTeleportCall, m_bApplyRotation, 239195602);
}

qCTString<qChar> ClassNameOf(const qIGoPtr& pointer)
{
    // Falls back in two steps: "?" when the pointer has no target class, and the plain class name
    // when the class has no display name, so a message never shows empty brackets for lack of a
    // display name.
    const qIMetaClass* meta = pointer.GetTargetClass();
    if (!meta)
        return qCTString<qChar>("?");
    return meta->GetDisplayName().IsEmpty() ? qCTString<qChar>(meta->GetName()) : qCTString<qChar>(meta->GetDisplayName());
}

bool StartsWith(const qCTString<qChar>& text, const char* prefix)
{
    const u32 length = u32(std::strlen(prefix));
    // The length test must come first: it stops memcmp from reading past the end of a text shorter
    // than the prefix.
    return text.GetLength() >= length && std::memcmp(text.GetData(), prefix, length) == 0;
}

// "<holder>: Pointer (<class>): " then the path between before and after.
void WarnPointerPath(qCCheckReport& report, const char* holder, const qIGoPtr& pointer, const char* before,
                     const char* after, const qIBase* subject)
{
    qCTString<qChar> message(holder);
    message.Append(": Pointer ("_qs);
    message.Append(ClassNameOf(pointer));
    message.Append("): "_qs);
    message.AppendCStr(before);
    message.Append(pointer.GetPath());
    message.AppendCStr(after);
    report.AddWarning(message, subject);
}
} // namespace

Q_META_GOPTR_INSTANCE(qCGameObject)
Q_META_CLASS_REGISTER(qCBasicTeleportCall, qIGameCall, MetaClassOption_NoCopy, &FillTeleport)

void CheckGoPtr(qCCheckReport& report, const char* holder, const qIGoPtr& pointer, const qIBase* subject)
{
    if (pointer.IsSet())
    {
        pointer._CheckTarget(report, holder, subject);
        return;
    }
    WarnPointerPath(report, holder, pointer, "'", "' is empty", subject);
}

bool IsGoPtrContextCheckable(const qIGoPtr& pointer)
{
    // The context name is compared first, so a "level" pointer counts as checkable without asking
    // whether its context is loaded.
    return pointer.GetContextName() == "level"_qs || pointer.IsContextLoaded();
}

void CheckGoPtrNoSceneContext(qCCheckReport& report, u32 pass, const qIGoPtr& pointer, const qIBase* subject)
{
    // Limiting this to pass 0 keeps the warning from being repeated when the check runs further
    // passes.
    if (pass != 0 || !StartsWith(pointer.GetPath(), "scene:"))
        return;
    WarnPointerPath(report, "", pointer, "", " is defined in the Scene context", subject);
}

void qIGoPtr::Check(qCCheckReport& report, const char* holder, const qIBase* subject) const
{
    CheckGoPtr(report, holder, *this, subject);
}

void qIGoPtr::_CheckTarget(qCCheckReport& report, const char* holder, const qIBase* subject) const
{
    const qCTString<qChar> className = ClassNameOf(*this);
    const qCTString<qChar>& path = GetPath();
    const bool scene = StartsWith(path, "scene:");
    // "scene:" paths are never looked up here, nor are paths into levels that are not loaded; a
    // name that a UI extender lists in that context counts as found. Object listers serve the save
    // check only.
    if (!scene && IsGoPtrContextCheckable(*this) && !PeekTarget() && !IsKnownToUiExtender())
    {
        // Reaching this point takes all four conditions: not a "scene:" path, a checkable context,
        // no target found and no UI extender that knows the name. A pointer into an unloaded level
        // therefore stays silent, since its target cannot be judged yet.
        qCTString<qChar> message;
        FormatText(message, "{0}: Pointer ({1}): '{2}' not found", holder, className, path);
        report.AddWarning(message, subject);
        return;
    }
    // The offset 6 is the length of "scene:", so "scene:door" is looked up as "door" in the
    // "level" context. A hit means the object exists but is addressed through the wrong context,
    // which is reported as information, not as a warning. Without an owner there is nothing to
    // search and no entry is made.
    if (scene && GetOwner() &&
        GetOwner()->FindGo(qCTStringRef<qChar>(path.GetData() + 6, path.GetLength() - 6), "level"_qs))
    {
        qCTString<qChar> message;
        FormatText(message, "{0}: Pointer ({1}): '{2}' is using scene instead of level", holder, className, path);
        report.AddInfo(message, subject);
    }
}

void qIGoPtr::CheckNoSceneContext(qCCheckReport& report, u32 pass, const qIBase* subject) const
{
    CheckGoPtrNoSceneContext(report, pass, *this, subject);
}

bool qCBasicTeleportCall::Serialize(qISerializer& s)
{
    // The order of these calls is the data layout, for reading as well as writing. The chain stops
    // at the first failure, leaving the later members unprocessed.
    return qIGameCall::Serialize(s) && m_pObject.Serialize(s) && m_pDestination.Serialize(s) &&
           s.SerializeBool(m_bApplyRotation, nullptr);
}

void qCBasicTeleportCall::GetClassLabel(qCTString<qChar>& out) const
{
    out.Clear();
    FormatText(out, "Teleport {0} to {1}", m_pObject.GetPath(), m_pDestination.GetPath());
}

void qCBasicTeleportCall::Call()
{
    qCGameObject* object = m_pObject.Get();
    qCGameObject* destination = m_pDestination.Get();
    // Both pointers are resolved before anything moves, so a missing destination leaves the object
    // exactly where it was.
    if (!object || !destination)
        return;
    object->SetWorldPosition(destination->GetWorldPosition());
    // Each change is announced with its own flag right after it is made. A teleport without
    // rotation thus reports a position change only, and the object keeps its orientation.
    object->NotifyWorldTransformChanged(qCGameObject::kTransformPosition);
    if (!m_bApplyRotation)
        return;
    object->SetWorldRotation(destination->GetWorldRotation());
    object->NotifyWorldTransformChanged(qCGameObject::kTransformRotation);
}

void qCBasicTeleportCall::Check(u32 pass, qCCheckReport& report, qIGameAtom* atom)
{
    if (pass != 0)
        return;
    // The atom passed in is preferred as subject; without one, the owner of the signal that holds
    // this call is used. The subject stays null when the call has neither.
    const qIBase* subject = atom;
    if (!subject && GetSignal())
        subject = GetSignal()->GetOwnerAtom();
    CheckGoPtrNoSceneContext(report, 0, m_pObject, subject);
    CheckGoPtr(report, "Teleport Call object ptr", m_pObject, subject);
    m_pDestination._CheckTarget(report, "Teleport Call dest ptr", subject);
}
