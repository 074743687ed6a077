// What the binary and the text saver share: writing to a file of their own or to a caller's
// stream, collecting the graph to save, and finding class entries and shared objects while
// writing it. Only the formats' own values differ between them.
#pragma once

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/text/String.h"
#include "platform/Types.h"
#include "serialisation/ObjectIndex.h"

class qISerializable;

// The string and scalar value operations, which each object format's saver and loader implement.
#define Q_SERIALIZER_VALUE_OVERRIDES                                                                   \
    bool SerializeWideString(qCTString<qCharW>& value, const char* label) override;                    \
    bool SerializeString(qCTString<qChar>& value, const char* label) override;                         \
    bool SerializeUChar(u8& value, const char* label) override;                                        \
    bool SerializeBool(bool& value, const char* label) override;                                       \
    bool SerializeFloat(float& value, const char* label) override;                                     \
    bool SerializeUInt64(u64& value, const char* label) override;                                      \
    bool SerializeInt64(i64& value, const char* label) override;                                       \
    bool SerializeUInt(u32& value, const char* label) override;                                        \
    bool SerializeInt(i32& value, const char* label) override;

class qCObjectSaver : public qISerializer
{
public:
    bool IsSaving() const override { return true; }

protected:
    qCObjectSaver() { m_bRecordVersions = false; }

    // Checks that there is a root and somewhere to write it, then collects the graph; false
    // (reported) when nothing can be saved.
    bool CollectRoot(bool hasStream, qISerializable* root, const char* rootName);
    // The class-table index of object's class; false (reported) when the table lacks it.
    bool FindClassIndex(const qISerializable& object, u32& index);
    // object's own Serialize; a failure that reported nothing is reported with its class.
    bool SerializeBody(qISerializable& object);
    // The object-table index of target; false when it is not part of the saved graph.
    bool FindObjectIndex(const qISerializable* target, u32& index);
    static const char* ClassName(const qISerializable& object);

    qCObjectIndex m_oObjectIndex;
};

// TFile is the format's file stream, TStream the stream interface it writes through.
template <class TFile, class TStream>
class qTObjectFileSaver : public qCObjectSaver
{
public:
    ~qTObjectFileSaver() override { Close(); }

    // Opens path for writing and writes the header; on failure nothing stays open.
    bool Open(const char* path)
    {
        Close();
        if (!m_oFile.OpenWrite(path))
        {
            ++m_uReports;
            qLogError("%s: cannot be opened for writing", path ? path : "<no path>");
            return false;
        }
        m_pStream = &m_oFile;
        if (WriteHeader())
            return true;
        m_pStream = nullptr;
        m_oFile.Close();
        return false;
    }
    // Writes the header to a stream the caller keeps.
    bool Open(TStream& stream)
    {
        m_pStream = &stream;
        if (WriteHeader())
            return true;
        m_pStream = nullptr;
        return false;
    }
    // Closes the own file when one is open; false when its data could not be written.
    bool Close()
    {
        m_pStream = nullptr;
        if (!m_oFile.IsOpen())
            return true;
        const qCTString<qChar> path = m_oFile.GetPath();
        if (m_oFile.Close())
            return true;
        ++m_uReports;
        qLogError("%s: the file's last %s could not be written", path.CStr(), m_pUnits);
        return false;
    }
    // Closes the own file without replacing the old one: a save that failed leaves it whole.
    void Discard()
    {
        m_pStream = nullptr;
        m_oFile.Abandon();
    }
    // The path of the file the saver opened itself; else "<Unknown>".
    void GetStreamName(qCTString<qChar>& out) override
    {
        if (m_pStream && m_pStream == &m_oFile)
            out = m_oFile.GetPath();
        else
            qISerializer::GetStreamName(out);
    }

protected:
    // units names what the file is made of, for the message of a failed last write.
    explicit qTObjectFileSaver(const char* units) : m_pUnits(units) {}
    virtual bool WriteHeader() = 0;

    TFile m_oFile;
    TStream* m_pStream = nullptr;

private:
    const char* m_pUnits;
};

// Saves object under the root name "Object" to a new file at path, with a saver of type TSaver.
// Closing flushes: a file whose last data could not be written is a failed save, and a failed
// save leaves an old file at path whole.
template <class TSaver>
bool SaveObjectToFileWith(qISerializable* object, const char* path)
{
    TSaver saver;
    if (!object)
    {
        saver.ReportError("%s: no object to save", path ? path : "<no path>");
        return false;
    }
    if (!saver.Open(path))
        return false;
    if (!saver.SerializeRoot(object, "Object"))
    {
        saver.Discard();
        return false;
    }
    return saver.Close();
}
