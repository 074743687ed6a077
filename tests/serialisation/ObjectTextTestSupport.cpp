/*
 * Registers the small reflected classes used by the object text and class-info tests and defines
 * the longer of their serialising methods. Each Serialize here runs its base first and stops at
 * the first value that fails, so a save and a load walk the same fields in the same order.
 */
#include "serialisation/ObjectTextTestSupport.h"

#include "meta/MetaClass.h"

namespace
{
void FillThing(qIMetaClass* meta)
{
    // Minor 3 lies above the 2 that Serialize asks for, so data of the current version includes
    // m_uAdded.
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 3);
}
} // namespace

Q_META_CLASS_REGISTER(qCTextExampleB, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTextExampleA, qCTextExampleB, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTextShared, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTextPart, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTextBase, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTextThing, qCTextBase, MetaClassOption_NoCopy, &FillThing)
Q_META_CLASS_REGISTER(qCTextAbstract, qISerializable, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCTextRenamed, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTextNest, qISerializable, MetaClassOption_None, nullptr)

bool qCTextThing::Serialize(qISerializer& s)
{
    if (!qCTextBase::Serialize(s))
        return false;
    if (!s.SerializeFloat(m_fFloat, "Float") || !s.SerializeString(m_sText, "Text") ||
        !s.SerializeWideString(m_sWide, "Wide") || !s.SerializeUChar(m_uByte, "Byte") ||
        !s.SerializeBool(m_bFlag, "Flag") || !s.SerializeUInt(m_uUnsigned, "Unsigned") ||
        !s.SerializeInt64(m_iBig, "Big") || !s.SerializeUInt64(m_uBig, "UBig"))
        return false;
    // A save writes this field in every case, a load reads it from minor 2 on. Data of version 1.1
    // skips it and m_uAdded keeps its constructed 7.
    if ((s.IsSaving() || s.GetClassVersion(kTypeId).m_uMinor >= 2) && !s.SerializeUInt(m_uAdded, "Added"))
        return false;
    // References are kept as they are read: a load that fails later leaves them to this owner.
    return s.SerializeData(m_aData, sizeof(m_aData), "Data") && s.SerializeChars(m_aChars, sizeof(m_aChars), "Chars") &&
           s.SerializeObject(m_oPart, "Part") && SerializeTypedReference(s, m_pFirst, "First") &&
           SerializeTypedReference(s, m_pSecond, "Second") && s.SerializeReference(&m_pSelf, "Self") &&
           s.SerializeReference(&m_pNull, "Null");
}

bool qCTextRenamed::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (s_bRefuse)
        return false;
    if (s_uSkip && record.m_pSkipCount)
        *record.m_pSkipCount += s_uSkip;
    // The rename is tried whatever the switches say; a nonzero s_uSkip or s_bAcceptAny only turns
    // its failure into acceptance.
    return RenameLoadedClass(record, qCTString<qChar>("qCTextOldName"), qCTString<qChar>("qCTextRenamed")) || s_uSkip ||
           s_bAcceptAny;
}

bool qCTextNest::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s) || !s.SerializeUInt(m_uDepth, "Depth"))
        return false;
    // Depth 0 ends the recursion: a depth of 2 gives three nested objects with depths 2, 1 and 0.
    if (m_uDepth == 0)
        return true;
    qCTextNest child;
    child.m_uDepth = m_uDepth - 1;
    return s.SerializeObject(child, "Child");
}
