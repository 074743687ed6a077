/*
 * Reads and writes the fuzz object graph, checks that its saves are stable, and frees what a load
 * attached to it. The Serialize methods serve both directions, so the order of their calls is the
 * stored layout, and the && chains stop at the first failure. Reference fields do not own their
 * targets, so DeleteReferencedObjects walks the graph from the root and collects the targets
 * before freeing them. A reference field added to a Serialize method therefore needs a matching
 * step in ReachFrom.
 */
#include "FuzzObjects.h"

#include "FuzzSupport.h"

#include "game_framework/StateSaveOwnership.h"
#include "kernel/system/StartHook.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "serialisation/GameObjectVectorSerializable.h"
#include "serialisation/TextSerializationAccess.h"

#include <set>
#include <vector>

Q_META_CLASS_REGISTER(qCFuzzShared, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCFuzzNode, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCFuzzRoot, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCFuzzValues, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCFuzzListNode, qISerializable, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCFuzzListHolder, qISerializable, MetaClassOption_NoCopy, nullptr)

namespace
{
// The ids, not the order of these lines, tie stored values to members, so a changed id cuts off
// the inputs that already use it.
void FillFields(qIMetaClass* meta)
{
    Q_META_ATTRIBUTE(meta, qCFuzzFields, m_fA, 0x7E5C0011u);
    Q_META_ATTRIBUTE(meta, qCFuzzFields, m_aArray, 0x7E5C0012u);
    Q_META_ATTRIBUTE(meta, qCFuzzFields, m_sName, 0x7E5C0013u);
    Q_META_ATTRIBUTE(meta, qCFuzzFields, m_uCount, 0x7E5C0014u);
    Q_META_ATTRIBUTE(meta, qCFuzzFields, m_bOn, 0x7E5C0015u);
}

// With the engine's own text accesses (6000), before the classes are filled.
void AttachFieldsAccess(bool start)
{
    // Does nothing when start is false or the meta class is not ready.
    if (start && IsMetaClassReady(qCFuzzFields::s_pMetaClass))
        AttachTextSerializationAdapter<qCMetaFieldsTextSerializationAccess>(
            dynamic_cast<qCMetaClass*>(qCFuzzFields::s_pMetaClass));
}
qSInitHook s_FieldsAccessHook(&AttachFieldsAccess, 5990);
} // namespace

Q_META_CLASS_REGISTER(qCFuzzFields, qISerializable, MetaClassOption_None, &FillFields)

bool qCFuzzValues::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s) || !s.SerializeVariant(m_oValue))
        return false;
    // The variant refers to m_oFields in place, so the text access works on the member itself and
    // there is nothing to copy back.
    qCVariant fields;
    fields.SetReference(&m_oFields, qCFuzzFields::s_pMetaClass);
    qITextSerializationAccess* access = FindTextSerializationAccess(qCFuzzFields::s_pMetaClass);
    // A missing access makes the whole call fail. The leading :: is needed because the member
    // Serialize hides the free functions of that name.
    return access && access->Process(s, qCSubject(fields, nullptr, 0), "Fields") && ::Serialize(s, m_vFlags) &&
           ::Serialize(s, m_vPoints) && ::Serialize(s, m_vColors) && ::Serialize(s, m_vMatrices) &&
           ::Serialize(s, m_aArray) && ::Serialize(s, m_eShade) && s.SerializeVariant(m_oOther) &&
           s.SerializeReference(&m_pOther, "Other") && SerializeVector(s, m_vValues);
}

bool qCFuzzShared::Serialize(qISerializer& s)
{
    // m_pBack may lead back to an object already loaded, even this one, so graphs can hold cycles.
    return qISerializable::Serialize(s) && s.SerializeInt(m_iValue, "Value") && s.SerializeReference(&m_pBack, "Back");
}

bool qCFuzzListNode::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && s.SerializeInt(m_iValue, "Value");
}

bool qCFuzzListHolder::Serialize(qISerializer& s)
{
    // m_iAfter follows the list in the stream, so a list reader that stopped at the wrong place
    // would spoil it.
    return qISerializable::Serialize(s) && m_oList.Serialize(s) && s.SerializeInt(m_iAfter, "After");
}

bool qCFuzzNode::Serialize(qISerializer& s)
{
    // Each child runs this method again for its own children, so the recursion is as deep as the
    // stored nesting.
    return qISerializable::Serialize(s) && s.SerializeUInt(m_uValue, "Value") && SerializeVector(s, m_vChildren);
}

bool qCFuzzRoot::Serialize(qISerializer& s)
{
    // A failure part way leaves the earlier members already changed. Lengths are in bytes for
    // m_aData (16) and m_aChars (8), but in elements for m_aWideChars (8).
    return qISerializable::Serialize(s) && s.SerializeInt(m_iInt, "Int") && s.SerializeUInt(m_uUInt, "UInt") &&
           s.SerializeUChar(m_uByte, "Byte") && s.SerializeBool(m_bFlag, "Flag") &&
           s.SerializeFloat(m_fFloat, "Float") && s.SerializeInt64(m_iBig, "Big") &&
           s.SerializeUInt64(m_uBig, "UBig") && SerializeUShort(s, m_uShort, "UShort") &&
           SerializeShort(s, m_iShort, "Short") && SerializeIndex(s, m_iIndex, 8, "Index") &&
           s.SerializeString(m_sText, "Text") && s.SerializeWideString(m_sWide, "Wide") &&
           s.SerializeData(m_aData, sizeof(m_aData), "Data") &&
           s.SerializeChars(m_aChars, sizeof(m_aChars), "Chars") &&
           s.SerializeWideChars(m_aWideChars, sizeof(m_aWideChars) / sizeof(qCharW), "WideChars") &&
           SerializeHashId(s, m_oHash) && SerializeUniqueId(s, m_oUnique) && SerializeBitsVector(s, m_oBits) &&
           SerializeVector(s, m_vFloats) && SerializeVector(s, m_vInts) && SerializeVector(s, m_vUInts) &&
           SerializeVector(s, m_vTexts) && s.SerializeObject(m_oNode, "Node") &&
           s.SerializeObject(m_oColors, "Colors") && s.SerializeReference(&m_pFirst, "First") &&
           s.SerializeReference(&m_pSecond, "Second") && SerializeVector(s, m_vRefs) && SerializeVector(s, m_vShared);
}

namespace
{
// Queues an object the first time it is met. Null and the root are passed over, and
// insert().second is false for a known object, which is what ends the walk on a cycle.
void Reach(qISerializable* object, const qISerializable* root, std::set<qISerializable*>& seen,
           std::vector<qISerializable*>& pending)
{
    if (object && object != root && seen.insert(object).second)
        pending.push_back(object);
}

// Follows the references of one object, chosen by its dynamic type. A type without a branch here
// adds nothing to the walk.
void ReachFrom(qISerializable* object, const qISerializable* root, std::set<qISerializable*>& seen,
               std::vector<qISerializable*>& pending)
{
    if (auto* shared = dynamic_cast<qCFuzzShared*>(object))
        Reach(shared->m_pBack, root, seen, pending);
    else if (auto* values = dynamic_cast<qCFuzzValues*>(object))
    {
        Reach(values->m_pOther, root, seen, pending);
        for (qCFuzzValues* ref : values->m_vValues)
            Reach(ref, root, seen, pending);
    }
    else if (auto* holder = dynamic_cast<qCFuzzListHolder*>(object))
    {
        // The links live inside the nodes, so the list can be walked only while its nodes exist;
        // the walk itself deletes nothing.
        for (qCFuzzListNode* node : holder->m_oList)
            Reach(node, root, seen, pending);
    }
    else if (auto* list = dynamic_cast<qCGameObjectVectorSerializable*>(object))
    {
        for (qISerializable* ref : list->m_vObjects)
            Reach(ref, root, seen, pending);
    }
    else if (auto* other = dynamic_cast<qCFuzzRoot*>(object))
    {
        Reach(other->m_pFirst, root, seen, pending);
        Reach(other->m_pSecond, root, seen, pending);
        for (qISerializable* ref : other->m_vRefs)
            Reach(ref, root, seen, pending);
        for (qCFuzzShared* ref : other->m_vShared)
            Reach(ref, root, seen, pending);
    }
}
} // namespace

void DeleteReferencedObjects(qISerializable& root)
{
    // Gathers the whole graph before the first deletion, since finding further objects means
    // reading the ones already found. If root.m_pFirst is A, A.m_pBack is B and B.m_pBack is A,
    // seen ends as {A, B} and pending runs empty after two rounds.
    std::set<qISerializable*> seen;
    std::vector<qISerializable*> pending;
    ReachFrom(&root, &root, seen, pending);
    while (!pending.empty())
    {
        qISerializable* object = pending.back();
        pending.pop_back();
        ReachFrom(object, &root, seen, pending);
    }
    // An owned object goes with its holder when the holder goes too (listing it beside its holder
    // must not free it twice).
    std::set<const void*> holders(seen.begin(), seen.end());
    for (qISerializable* object : seen)
    {
        const auto* owned = dynamic_cast<const qCOwnedOnce*>(object);
        if (owned && owned->_GetOwningHolder() && holders.count(owned->_GetOwningHolder()))
            continue;
        // The static type is only qISerializable; the object's own meta class knows which class to
        // delete.
        object->GetMetaClass()->DeleteInstance(object);
    }
}

// The two copies live on the stack, but the objects their references reach do not, so both graphs
// are freed here. The graph under root stays with the caller.
void CheckSavedGraphIsStable(qCFuzzRoot& root)
{
    qCFuzzRoot fromText;
    qCFuzzRoot fromBinary;
    FuzzCheckSavesAreStable(root, fromText, fromBinary);
    DeleteReferencedObjects(fromText);
    DeleteReferencedObjects(fromBinary);
}

Q_META_CLASS_REGISTER(qCFuzzMaths, qISerializable, MetaClassOption_NoCopy, nullptr)

bool qCFuzzMaths::Serialize(qISerializer& s)
{
    // The members write themselves one after another without names passed here, so this order must
    // stay the same for stored inputs to read back.
    return qISerializable::Serialize(s) && m_oPoint.Serialize(s) && m_oCurve.Serialize(s) && m_oSpline.Serialize(s) &&
           m_oFloatRamp.Serialize(s) && m_oVec2Ramp.Serialize(s) && m_oColorRamp.Serialize(s) &&
           s.SerializeVariant(m_oValue);
}
