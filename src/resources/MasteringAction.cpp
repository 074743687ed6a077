/*
 * Describes the mastering actions and defines to the meta system and gives them their stream
 * format. The fill functions, handed to the registration macros, label each class and expose its
 * fields or getter and setter pairs. The Serialize methods work separately from that description:
 * each handles its members in a fixed order, with the delete and copy actions running the base
 * part first. No file is copied or deleted here; the classes only carry the settings.
 */
#include "resources/MasteringAction.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaField.h"

namespace
{
void FillMasteringAction(qIMetaClass* meta)
{
    meta->SetLabel("Action Performed During Mastering"_qs);
    // Registered once on the base class; the delete and copy actions add only their own
    // properties.
    Q_META_ATTRIBUTE(meta, qIMasteringAction, m_oSkuFiltering, 0x132E0546u);
}

void FillDeleteAction(qIMetaClass* meta)
{
    meta->SetLabel("Deletion Action"_qs);
    // The property goes through the getter and setter, not the member. SetLabel on the returned
    // object names the property, while the call on meta names the class.
    RegisterMetaProperty<qCDeleteFilesMasteringAction>(meta, 0x132CFE84u, "GetFolderToDelete/SetFolderToDelete"_qs,
                                                       &qCDeleteFilesMasteringAction::GetFolderToDelete,
                                                       &qCDeleteFilesMasteringAction::SetFolderToDelete)
        ->SetLabel("Folder to delete"_qs);
    RegisterMetaProperty<qCDeleteFilesMasteringAction>(meta, 0x132CFE88u, "GetFilesToDelete/SetFilesToDelete"_qs,
                                                       &qCDeleteFilesMasteringAction::GetFilesToDelete,
                                                       &qCDeleteFilesMasteringAction::SetFilesToDelete)
        ->SetLabel("Files to delete"_qs);
}

void FillCopyAction(qIMetaClass* meta)
{
    // The copy action is the one class here that sets a version. Its Serialize neither writes nor
    // tests it, so the version alone does not make a changed field order readable.
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Copying Action"_qs);
    RegisterMetaProperty<qCCopyFilesMasteringAction>(meta, 0x132CF1F0u, "GetFolderToCopy/SetFolderToCopy"_qs,
                                                     &qCCopyFilesMasteringAction::GetFolderToCopy,
                                                     &qCCopyFilesMasteringAction::SetFolderToCopy)
        ->SetLabel("Folder to copy"_qs);
    RegisterMetaProperty<qCCopyFilesMasteringAction>(meta, 0x132CF1F4u, "GetFilesToCopy/SetFilesToCopy"_qs,
                                                     &qCCopyFilesMasteringAction::GetFilesToCopy,
                                                     &qCCopyFilesMasteringAction::SetFilesToCopy)
        ->SetLabel("Files to copy"_qs);
}

void FillCopyItem(qIMetaClass* meta)
{
    meta->SetLabel("File or Folder to be copied"_qs);
    RegisterMetaProperty<qCCopyFileMasteringActionItem>(meta, 0x1351A190u, "GetFileName/SetFileName"_qs,
                                                        &qCCopyFileMasteringActionItem::GetFileName,
                                                        &qCCopyFileMasteringActionItem::SetFileName)
        ->SetLabel("Input"_qs);
    RegisterMetaProperty<qCCopyFileMasteringActionItem>(meta, 0x1351A1BEu, "GetOutputPath/SetOutputPath"_qs,
                                                        &qCCopyFileMasteringActionItem::GetOutputPath,
                                                        &qCCopyFileMasteringActionItem::SetOutputPath)
        ->SetLabel("Output"_qs);
}

void FillDefine(qIMetaClass* meta)
{
    meta->SetLabel("Mastering define"_qs);
    // qCMasteringDefine does not derive from qIMasteringAction, so it registers a filter of its
    // own and also serializes it itself.
    Q_META_ATTRIBUTE(meta, qCMasteringDefine, m_oSkuFiltering, 0x1435D72Du);
    Q_META_ATTRIBUTE(meta, qCMasteringDefine, m_sDefine, 0x1435D730u);
}
} // namespace

Q_META_CLASS_REGISTER(qIMasteringAction, qISerializable, MetaClassOption_Abstract, &FillMasteringAction)
Q_META_CLASS_REGISTER(qCDeleteFilesMasteringAction, qIMasteringAction, MetaClassOption_None, &FillDeleteAction)
Q_META_CLASS_REGISTER(qCCopyFilesMasteringAction, qIMasteringAction, MetaClassOption_None, &FillCopyAction)
Q_META_CLASS_REGISTER(qCCopyFileMasteringActionItem, qISerializable, MetaClassOption_None, &FillCopyItem)
Q_META_CLASS_REGISTER(qCMasteringDefine, qISerializable, MetaClassOption_None, &FillDefine)
Q_META_COLLECTION_INSTANCE(qCCopyFileMasteringActionItem)

bool qIMasteringAction::Serialize(qISerializer& s)
{
    return s.SerializeObject(m_oSkuFiltering, nullptr);
}

bool qCDeleteFilesMasteringAction::Serialize(qISerializer& s)
{
    // The base part comes first, then folders, then files. The chain stops at the first failure,
    // so a failed read can leave the later lists with their old content.
    return qIMasteringAction::Serialize(s) && SerializeVector(s, m_vFoldersToDelete) &&
           SerializeVector(s, m_vFilesToDelete);
}

bool qCCopyFileMasteringActionItem::Serialize(qISerializer& s)
{
    // Both fields are plain strings with no label, so their order alone tells them apart: swapping
    // the calls would read existing data with input and output exchanged, without any failure.
    return s.SerializeString(m_sFileName, nullptr) && s.SerializeString(m_sOutputPath, nullptr);
}

void qCCopyFileMasteringActionItem::GetClassLabel(qCTString<qChar>& out) const
{
    out = m_sFileName;
    // Equal paths are shown once. Input "a.bin" with output "b.bin" gives "a.bin -> b.bin", and
    // with output "a.bin" just "a.bin".
    if (m_sOutputPath == m_sFileName)
        return;
    out.Append(" -> ");
    out.Append(m_sOutputPath);
}

bool qCCopyFilesMasteringAction::Serialize(qISerializer& s)
{
    return qIMasteringAction::Serialize(s) && SerializeVector(s, m_vFoldersToCopy) &&
           SerializeVector(s, m_vFilesToCopy);
}

bool qCMasteringDefine::Serialize(qISerializer& s)
{
    // The filter precedes the define, as the base part does in the actions; this order is the
    // stored format.
    return s.SerializeObject(m_oSkuFiltering, nullptr) && s.SerializeString(m_sDefine, nullptr);
}
