/*
 * Keeps an owned array of heap-allocated pointer elements, each a path to a game object, and
 * answers the look-ups such pointers make. The list hands its owner and target class to the
 * elements; resolving turns paths into held targets, and a flag tells later additions whether to
 * resolve too. The game-object part finds objects by a path's context word and derives a pointer's
 * target class and members from the object found.
 */
#include "game_objects/GoPtrList.h"

#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_objects/BuiltinGameCallsGo.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillGoPtrList(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCGoPtrList::kVersionMajor, qCGoPtrList::kVersionMinor);
    meta->SetLabel("GameObject Array"_qs);
}
} // namespace

// The meta class copies a list as its copy constructor does: only an empty one is copied.
Q_META_CLASS_REGISTER(qCGoPtrList, qISerializable, MetaClassOption_None, &FillGoPtrList)

qCGoPtrList::qCGoPtrList(const qCGoPtrList& other) : qISerializable(other)
{
    if (!other.m_vpElements.IsEmpty())
        return;
    m_pOwner = other.m_pOwner;
    m_pTargetClass = other.m_pTargetClass;
    m_bResolved = other.m_bResolved;
}

qCGoPtrList::~qCGoPtrList()
{
    for (Element* element : m_vpElements)
        delete element;
}

// The path is copied out before Reinit, which is given only the owner, and is put back last, after
// the target class.
void qCGoPtrList::Bind(Element& element)
{
    const qCTString<qChar> path = element.GetPath();
    element.Reinit(m_pOwner);
    element.SetTargetClass(m_pTargetClass);
    element.SetPath(path);
}

// A pass that neither saves nor releases counts as reading. The vector holds raw pointers, so a
// read deletes the old elements before clearing it. Elements made in the lambda have no owner yet,
// hence the binding pass; it runs before ok is returned, so elements from a failed read are bound
// too.
bool qCGoPtrList::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    if (reading)
    {
        for (Element* element : m_vpElements)
            delete element;
        m_vpElements.Clear();
    }
    const bool ok = SerializeVectorWith(s, m_vpElements, [](qISerializer& ser, Element*& element, const char*) {
        if (!element)
            element = new Element();
        return element->Serialize(ser);
    });
    if (reading && m_pOwner)
        for (Element* element : m_vpElements)
            if (element)
                Bind(*element);
    return ok;
}

void qCGoPtrList::SetOwner(qIGoPtrOwner* owner, const qIMetaClass* targetClass)
{
    m_pOwner = owner;
    m_pTargetClass = targetClass;
    for (Element* element : m_vpElements)
        Bind(*element);
}

void qCGoPtrList::SetOwner(qIGoPtrOwner* owner)
{
    SetOwner(owner, qGoPtrDetail::TargetClassOf<qCGameObject>());
}

void qCGoPtrList::ResolveAll()
{
    for (Element* element : m_vpElements)
        element->Get();
    // Set even when the list is empty or a path found nothing, because Add consults it to decide
    // whether a new element resolves at once.
    m_bResolved = true;
}

void qCGoPtrList::UnresolveAll()
{
    for (Element* element : m_vpElements)
        element->Unresolve();
    m_bResolved = false;
}

void qCGoPtrList::ReresolveAll()
{
    for (Element* element : m_vpElements)
        element->_Reresolve();
}

qCGoPtrList::Element& qCGoPtrList::Append(const qCTStringRef<qChar>& path)
{
    auto* element = new Element(m_pOwner, 3);
    element->SetTargetClass(m_pTargetClass);
    element->SetPath(path);
    m_vpElements.Append(element);
    return *element;
}

qCGoPtrList::Element& qCGoPtrList::Add(const qCTStringRef<qChar>& path)
{
    Element& element = Append(path);
    if (m_bResolved)
        element.Get(GoPtrReason_Other);
    return element;
}

// The paths move, not the element pointers, so a reference handed out by Append keeps its index.
// Path i is copied first because the next SetPath overwrites it. With 3 elements, i = 1 and j = 3
// changes nothing, as 3 is not below the count.
void qCGoPtrList::SwapPaths(u32 i, u32 j)
{
    const u32 count = m_vpElements.GetCount();
    if (i >= count || j >= count || i == j)
        return;
    const qCTString<qChar> first = m_vpElements[i]->GetPath();
    m_vpElements[i]->SetPath(m_vpElements[j]->GetPath());
    m_vpElements[j]->SetPath(first);
}

void qCGoPtrList::CheckAll(u32 pass, qCCheckReport& report, const char* label, const qIBase* subject) const
{
    if (pass != 0)
        return;
    for (const Element* element : m_vpElements)
        CheckGoPtr(report, label, *element, subject);
}

void qCGoPtrList::RemoveAt(u32 index)
{
    if (index >= m_vpElements.GetCount())
        return;
    delete m_vpElements[index];
    m_vpElements.RemoveAt(index);
}

// ---------------------------------------------------------------------------------------------
// Game objects as pointer owners

qCGameObject* qCGameObject::FindGo(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& context)
{
    // The fixed words are tested before short ids, so a level whose short id is one of them cannot
    // be reached by it. The object's own level needs no scene; scene and short-id look-ups give
    // null without one.
    if (context == "level"_qs)
        return GetLevel() ? GetLevel()->FindGo(name) : nullptr;
    if (context == "sib"_qs)
        return nullptr;
    qCGameScene* scene = GetScene();
    if (!scene)
        return nullptr;
    if (context == "scene"_qs)
        return AsGameObject(scene->FindGo(name));
    return scene->GetLevelSet().FindGoInLevel(context, name);
}

// Tests the same words in the same order as FindGo, but "sib" yields a sibling context here, where
// FindGo returns null.
qSGoPtrContext qCGameObject::GetContext(const qCTStringRef<qChar>& context)
{
    if (context == "level"_qs)
        return qSGoPtrContext::OfLevel(GetLevel());
    if (context == "sib"_qs)
        return qSGoPtrContext::OfSiblings();
    qCGameScene* scene = GetScene();
    if (!scene)
        return {};
    if (context == "scene"_qs)
        return qSGoPtrContext::OfScene(scene);
    return qSGoPtrContext::OfLevel(scene->GetLevelSet().FindLevelByShortId(context));
}

// Appends to out without clearing it. A scene's list can hold objects that are not game objects,
// so it is filtered; a level's list is taken whole.
void qSGoPtrContext::ListObjects(qCTVector<qCGameObject*>& out) const
{
    if (const qCGameScene* scene = GetScene())
    {
        for (qIGameSceneObject* object : scene->GetGameObjects())
            if (qCGameObject* go = AsGameObject(object))
                out.Append(go);
        return;
    }
    if (const qCGameLevel* level = GetLevel())
        for (qCGameObject* object : level->GetGameObjects())
            out.Append(object);
}

void qCGameObject::EnumerateContexts(qIGoPtrOwnerContextLister& lister)
{
    qCGameScene* scene = GetScene();
    if (!scene)
        return;
    qCTString<qChar> shortId;
    for (qCGameLevel* level : scene->GetLevels())
        if (scene->GetLevelSet().GetLevelShortId(level, shortId))
            lister.OnContext(shortId);
}

// ---------------------------------------------------------------------------------------------
// The target's class and members (qIGoPtr, GoPtr.h): the class of a game object is known here.

const qIMetaClass* qIGoPtr::GetTargetMetaClass() const
{
    // The actual class of a held or findable object comes first and the declared target class
    // last, so the result can be more derived than the declared one.
    const qCGameObject* target = m_pTarget ? m_pTarget : _FindTarget();
    if (target)
        if (const qIMetaClass* meta = target->GetMetaClass())
            return meta;
    // A tool may know the object before its level is loaded.
    const qIMetaClass* offered = nullptr;
    if (IsKnownToUiExtender(&offered) && offered)
        return offered;
    return m_pTargetClass;
}

// Only the path is written, and no target is held afterwards. An object named Door with an empty
// level prefix gives "level:Door".
void qIGoPtr::SetTargetObject(const qCGameObject& object)
{
    _DropTarget(GoPtrReason_Other);
    qCTString<qChar> path;
    object.GetLevelPrefix(path);
    if (path.IsEmpty())
        path = "level:"_qs;
    path.Append(object.GetName());
    m_sPath = static_cast<qCTString<qChar>&&>(path);
}

// Methods are searched first, so a method wins when an id occurs in more than one list.
qIMetaMember* qIGoPtr::FindTargetMember(u32 id) const
{
    const qIMetaClass* meta = GetTargetMetaClass();
    if (!meta)
        return nullptr;
    if (qIMetaMember* method = meta->FindMemberInList(EMetaMemberList::Methods, id, true))
        return method;
    if (qIMetaMember* property = meta->FindMemberInList(EMetaMemberList::Properties, id, true))
        return property;
    return meta->FindMemberInList(EMetaMemberList::Attributes, id, true);
}
