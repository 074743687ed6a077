// Mastering actions (delete or copy files and folders) and mastering defines: reflected data held
// by the mastering settings section, each with the SKU filter it holds for. Carrying an action
// out is not part of this system: Perform does nothing.
#pragma once

#include "resources/MasteringOptions.h"
#include "resources/SkuFilter.h"

// Holds reflected records that say what a mastering step should delete, copy or define. The two
// concrete actions share one base, which carries the config and the SKU filter, and add only their
// own lists. The accessors hand out const references to those lists, and the setters replace a
// list as a whole. Copy entries are small input and output pairs, which can also be appended and
// filled in place.
class qIMasteringAction : public qISerializable
{
    Q_META_CLASS(qIMasteringAction, 0x1324E528u)

public:
    qCMasteringConfig m_oConfig;    // not stored
    qCSkuFiltering m_oSkuFiltering;
    qCTString<qChar> m_sExtra;      // not stored

    qIMasteringAction() = default;
    qIMasteringAction(const qIMasteringAction&) = default;
    // Fills the config only, so the filter and the extra string start at their defaults. Derived
    // actions do not inherit this constructor.
    explicit qIMasteringAction(const qCMasteringConfig& config) { m_oConfig = config; }

    bool Serialize(qISerializer& s) override;
    // Not pure, so a derived action may leave it out and still be created.
    virtual void Perform() {}
};

class qCDeleteFilesMasteringAction : public qIMasteringAction
{
    Q_META_CLASS(qCDeleteFilesMasteringAction, 0x132D0251u)

public:
    qCTVector<qCTString<qChar>> m_vFoldersToDelete;
    qCTVector<qCTString<qChar>> m_vFilesToDelete;

    const qCTVector<qCTString<qChar>>& GetFolderToDelete() const { return m_vFoldersToDelete; }
    // Replaces the whole list and merges nothing. The parameter is a vector of its own, so the
    // caller may go on changing the one it passed.
    void SetFolderToDelete(qCTVector<qCTString<qChar>> v) { m_vFoldersToDelete = v; }
    const qCTVector<qCTString<qChar>>& GetFilesToDelete() const { return m_vFilesToDelete; }
    void SetFilesToDelete(qCTVector<qCTString<qChar>> v) { m_vFilesToDelete = v; }

    bool Serialize(qISerializer& s) override;
    void Perform() override {}
};

class qCCopyFileMasteringActionItem : public qISerializable
{
    Q_META_CLASS(qCCopyFileMasteringActionItem, 0x1351A13Au)

public:
    qCTString<qChar> m_sFileName;   // input
    qCTString<qChar> m_sOutputPath; // output

    const qCTString<qChar>& GetFileName() const { return m_sFileName; }
    void SetFileName(qCTString<qChar> v) { m_sFileName = v; }
    const qCTString<qChar>& GetOutputPath() const { return m_sOutputPath; }
    void SetOutputPath(qCTString<qChar> v) { m_sOutputPath = v; }

    bool Serialize(qISerializer& s) override;
    // "input -> output", or the input alone when both are equal.
    void GetClassLabel(qCTString<qChar>& out) const override;
};

// A relocatable object can be moved in memory by copying its bytes, so the item must not gain a
// member that points into the item itself.
template <>
struct qSIsRelocatable<qCCopyFileMasteringActionItem> : std::true_type
{
};

class qCCopyFilesMasteringAction : public qIMasteringAction
{
    Q_META_CLASS(qCCopyFilesMasteringAction, 0x13250B0Bu)

public:
    qCTVector<qCCopyFileMasteringActionItem> m_vFoldersToCopy;
    qCTVector<qCCopyFileMasteringActionItem> m_vFilesToCopy;

    const qCTVector<qCCopyFileMasteringActionItem>& GetFolderToCopy() const { return m_vFoldersToCopy; }
    void SetFolderToCopy(qCTVector<qCCopyFileMasteringActionItem> v) { m_vFoldersToCopy = v; }
    const qCTVector<qCCopyFileMasteringActionItem>& GetFilesToCopy() const { return m_vFilesToCopy; }
    void SetFilesToCopy(qCTVector<qCCopyFileMasteringActionItem> v) { m_vFilesToCopy = v; }
    // The reference leads into the list's own storage. Fill the item in before the next append or
    // removal, which can move the elements.
    qCCopyFileMasteringActionItem& AppendFolderToCopy() { return *m_vFoldersToCopy.AppendDefault(); }
    qCCopyFileMasteringActionItem& AppendFileToCopy() { return *m_vFilesToCopy.AppendDefault(); }
    // After a removal the same index can name another entry, so a loop that removes several should
    // run from the end backwards.
    void RemoveFolderToCopy(u32 index) { m_vFoldersToCopy.RemoveAt(index); }
    void RemoveFileToCopy(u32 index) { m_vFilesToCopy.RemoveAt(index); }

    bool Serialize(qISerializer& s) override;
    void Perform() override {}
};

// The settings section keeps defines by pointer and deletes them itself, so one handed to it must
// come from new.
class qCMasteringDefine : public qISerializable
{
    Q_META_CLASS(qCMasteringDefine, 0x1435D734u)

public:
    qCSkuFiltering m_oSkuFiltering;
    qCTString<qChar> m_sDefine;

    bool Serialize(qISerializer& s) override;
};

