// What the object text and binary loaders share: reading a whole file into a root and reading one
// object body. The frame does the steps both formats have (which tables a format version has, making
// the table objects, nesting, post-load, the fate of the objects made, the reports); each loader
// supplies the format's own reads through the hooks.
#pragma once

#include "kernel/serialize/Serializer.h"
#include "kernel/text/String.h"

class qIMetaClass;

class qCObjectLoader : public qISerializer
{
public:
    bool IsSaving() const override { return false; }

    // Reads the file into root, which exists already: the class table (format minor version 10
    // on), the object table (minor 1 on), each table object's body, then the root's body under
    // rootName. After a successful root body the graph is post-loaded. Whether the load succeeded
    // or not, the table objects the root does not reach are destroyed (see qISerializer), the
    // object table and post-load list emptied and the owned objects deleted. Every failure is
    // reported once.
    bool SerializeRoot(qISerializable* root, const char* rootName) override;
    // One body in place: the format's opening, one nesting level, the class record matched with
    // object's class chain, the object's Serialize, the format's closing; then object is queued
    // for post-load. A Serialize that fails without a report is reported here.
    bool SerializeObject(qISerializable& object, const char* label) override;

protected:
    // The class an object-table entry names, as the format reads it.
    struct SEntryClass
    {
        const qIMetaClass* m_pMeta = nullptr; // null: no registered class has that name or id
        qCTString<qChar> m_sName;             // for messages, when the file gives one
        u32 m_uId = 0;
    };

    // True when a stream is open.
    virtual bool HasStream() const = 0;
    // The class table; entries are appended as they are read.
    virtual bool ReadClassTable() = 0;
    // The object table's opening and its count.
    virtual bool ReadObjectCount(u32& count) = 0;
    // The class of entry index; false (reported) when the entry cannot be read.
    virtual bool ReadObjectClass(u32 index, SEntryClass& out) = 0;
    // The object table's closing.
    virtual bool EndObjectTable() { return true; }
    // What precedes a body's class record.
    virtual bool OpenBody() = 0;
    // The body's class record, matched with object's class chain.
    virtual bool HarvestBody(qISerializable& object) = 0;
    // What follows a body.
    virtual bool CloseBody() { return true; }

    // The class-table harvest of files from format minor version 10 on, from entry index.
    bool HarvestFromClassTable(qISerializable& object, u32 index);
    // Logs that path could not be opened, as a report of this loader.
    void ReportOpenFailure(const char* path);

    // For a format's own fast body path: true when HarvestFromClassTable(object's class, index)
    // would answer true from its memo, without a report or an upgrade.
    bool _HarvestMemoHolds(const qIMetaClass* meta, u32 index) const
    {
        return meta && !IsVersionRecording() && m_oHarvestMemo.m_pMeta == meta && m_oHarvestMemo.m_uIndex == index &&
               m_oHarvestMemo.m_uTableCount == m_vClassTable.GetCount();
    }
    // _EnterLevel and _LeaveLevel while versions are not recorded, inline for the fast body path.
    bool _EnterUnrecordedLevel()
    {
        if (m_uDepth >= kMaxLevels || IsVersionRecording())
            return _EnterLevel();
        m_uRecordedLevels &= ~(1u << m_uDepth);
        ++m_uDepth;
        return true;
    }
    void _LeaveAnyLevel()
    {
        if (m_uDepth && (m_uRecordedLevels & (1u << (m_uDepth - 1))) == 0)
            --m_uDepth;
        else
            _LeaveLevel();
    }
    // SerializeObject's report when a body's class record or values are refused without one.
    void ReportBodyRefused(const qISerializable& object, bool harvested);

    // Table objects whose bodies may fail alone (none unless a loader says so). Such a body is read
    // with its reports held. When its values are refused after an accepted opening and class record,
    // and it kept no reference, the format looks for the next body (SkipDamagedBody) and the load goes
    // on: the object is then left to AfterBodyFailingAlone, which also reports every outcome but a
    // clean read (the default reports the two failures).
    enum EBodyOutcome
    {
        BodyOutcome_Read,    // read whole
        BodyOutcome_Skipped, // values refused, the read goes on at the next body
        BodyOutcome_Lost,    // values refused and the next body not found: the load fails
    };
    virtual bool MayFailAlone(const qISerializable&) const { return false; }
    virtual void AfterBodyFailingAlone(u32 index, qISerializable& object, EBodyOutcome outcome, u64 mark);
    // The format's place before a body, for SkipDamagedBody and messages.
    virtual u64 MarkBody() const { return 0; }
    // Body index, started at mark, failed: moves to where the next table object's body (or the
    // root's) opens. False when the format cannot find it.
    virtual bool SkipDamagedBody(u32, u64) { return false; }

    // Bodies whose class record was accepted, nested ones included.
    u32 m_uBodiesHarvested = 0;

private:
    bool ReadObjectTable();
    bool ReadBodyFailingAlone(u32 index, qISerializable& object);

    // The last class-table harvest that matched record for record without an upgrade rule or
    // version recording: the same entry and class give the same answer, so the many objects of
    // one class in a file are matched once.
    struct SHarvestMemo
    {
        u32 m_uIndex = 0;
        u32 m_uTableCount = 0;
        const qIMetaClass* m_pMeta = nullptr;
    };
    SHarvestMemo m_oHarvestMemo;
};

// What the binary and the text loader share: reading from a file of their own or from a caller's
// stream. TFile is the format's file stream, TStream the stream interface it reads through.
template <class TFile, class TStream>
class qTObjectFileLoader : public qCObjectLoader
{
public:
    ~qTObjectFileLoader() override { Close(); }

    // Opens path for reading and reads the header; on failure nothing stays open.
    bool Open(const char* path)
    {
        Close();
        if (!m_oFile.OpenRead(path))
        {
            ReportOpenFailure(path);
            return false;
        }
        SetStream(&m_oFile);
        if (ReadHeader())
            return true;
        SetStream(nullptr);
        m_oFile.Close();
        return false;
    }
    // Reads the header from a stream the caller keeps.
    bool Open(TStream& stream)
    {
        SetStream(&stream);
        return ReadHeader();
    }
    // Closes the own file when one is open.
    bool Close()
    {
        SetStream(nullptr);
        return m_oFile.Close();
    }
    void GetStreamName(qCTString<qChar>& out) override
    {
        if (m_pStream)
            out = m_pStream->GetName();
        else
            out.Assign(qCTStringRef<qChar>(m_pNoStreamName));
    }
    u64 GetBytesRemaining() override
    {
        const i64 remaining = m_pStream ? m_pStream->GetRemaining() : -1;
        return remaining < 0 ? kUnknownSize : u64(remaining);
    }

protected:
    // noStreamName is the stream name given while nothing is open.
    explicit qTObjectFileLoader(const char* noStreamName) : m_pNoStreamName(noStreamName) {}
    bool HasStream() const override { return m_pStream != nullptr; }
    virtual bool ReadHeader() = 0;
    // The stream the loader reads from from now on (null: none).
    virtual void OnStream(TStream*) {}

    TFile m_oFile;
    TStream* m_pStream = nullptr;

private:
    void SetStream(TStream* stream)
    {
        m_pStream = stream;
        OnStream(stream);
    }

    const char* m_pNoStreamName;
};
