// The object text format (".ot"): an object graph as lines of 8-bit text. qCTextSaver writes a
// header, the class table, the table of shared objects, their bodies and the root's body;
// qCTextLoader reads them back positionally: each value is the text after the first "=" of the
// next content line, names and type prefixes are for people only.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"
#include "serialisation/FileStream.h"
#include "serialisation/ObjectIndex.h"
#include "serialisation/ObjectLoader.h"
#include "kernel/serialize/Serializer.h"

class qCTextSaver : public qISerializer
{
public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 15;

    qCTextSaver();
    ~qCTextSaver() override;

    // Opens path for writing and writes the header; on failure nothing stays open.
    bool Open(const char* path);
    // Writes the header to a stream the caller keeps.
    bool Open(qIWriteTextStream& stream);
    // Closes the own file when one is open; false when its data could not be written.
    bool Close();
    // Closes the own file without replacing the old one: a save that failed leaves it whole.
    void Discard()
    {
        m_pStream = nullptr;
        m_oFile.Abandon();
    }

    // The path of the file the saver opened itself; else "<Unknown>".
    void GetStreamName(qCTString<qChar>& out) override;
    bool IsSaving() const override { return true; }
    // Class table, object table, the table objects' bodies, then the root's body.
    bool SerializeRoot(qISerializable* root, const char* rootName) override;
    void Comment(const char* text) override;
    bool SerializeData(void* data, u32 size, const char* label) override;
    bool SerializeWideChars(qCharW*, u32, const char*) override { return true; }
    bool SerializeChars(qChar* chars, u32 length, const char* label) override;
    bool SerializeWideString(qCTString<qCharW>& value, const char* label) override;
    // A text holding a zero byte is written up to it.
    bool SerializeString(qCTString<qChar>& value, const char* label) override;
    bool SerializeUChar(u8& value, const char* label) override;
    bool SerializeBool(bool& value, const char* label) override;
    // Fails for infinities, which could not be read back; NaN is written as "%.9g" writes it.
    bool SerializeFloat(float& value, const char* label) override;
    bool SerializeUInt64(u64& value, const char* label) override;
    bool SerializeInt64(i64& value, const char* label) override;
    bool SerializeUInt(u32& value, const char* label) override;
    bool SerializeInt(i32& value, const char* label) override;
    bool SerializeObject(qISerializable& object, const char* label) override;
    bool SerializeReference(qISerializable** object, const char* label) override;
    qSClassVersion GetVersion() const override { return {kVersionMajor, kVersionMinor}; }

private:
    bool WriteHeader();
    [[gnu::format(printf, 2, 3)]] bool Line(const char* format, ...);
    bool WriteCurrentLine();
    bool WriteText(const char* prefix, const char* label, const char* text, u32 length);

    qCFileTextStream m_oFile;
    qIWriteTextStream* m_pStream = nullptr;
    qCTString<qChar> m_sLine;
    qCObjectIndex m_oObjectIndex;
};

class qCTextLoader : public qCObjectLoader
{
public:
    // A line holds at most kLineSize - 1 characters.
    static constexpr u32 kLineSize = 65000;

    qCTextLoader();
    ~qCTextLoader() override;

    // Opens path for reading and reads the header; on failure nothing stays open.
    bool Open(const char* path);
    // Reads the header from a stream the caller keeps.
    bool Open(qIReadTextStream& stream);
    // Closes the own file when one is open; false when its data could not be written.
    bool Close();

    void GetStreamName(qCTString<qChar>& out) override;
    // SerializeRoot (the whole file into a root) and SerializeObject are the frame's.
    bool SerializeData(void* data, u32 size, const char* label) override;
    bool SerializeDataBlock(qCTVector<u8>& bytes, u32 size, const char* label) override;
    bool SerializeWideChars(qCharW*, u32, const char*) override { return true; }
    // length is the buffer's capacity: a longer stored text fails. No terminator is added.
    bool SerializeChars(qChar* chars, u32 length, const char* label) override;
    bool SerializeWideString(qCTString<qCharW>& value, const char* label) override;
    bool SerializeString(qCTString<qChar>& value, const char* label) override;
    bool SerializeUChar(u8& value, const char* label) override;
    bool SerializeBool(bool& value, const char* label) override;
    bool SerializeFloat(float& value, const char* label) override;
    bool SerializeUInt64(u64& value, const char* label) override;
    bool SerializeInt64(i64& value, const char* label) override;
    bool SerializeUInt(u32& value, const char* label) override;
    bool SerializeInt(i32& value, const char* label) override;
    bool SerializeReference(qISerializable** object, const char* label) override;
    qSClassVersion GetVersion() const override { return m_oVersion; }
    u64 GetBytesRemaining() override;

protected:
    bool HasStream() const override { return m_pStream != nullptr; }
    bool ReadClassTable() override;
    bool ReadObjectCount(u32& count) override;
    bool ReadObjectClass(u32 index, SEntryClass& out) override;
    bool OpenBody() override;
    bool HarvestBody(qISerializable& object) override;

private:
    bool ReadHeader();
    // The next line into buffer, counted; false (reported) when it cannot be read. length, when
    // given, receives the number of characters read.
    bool ReadRawLine(char* buffer, u32 size, u32* length = nullptr);
    // The next content line (tabs skipped; empty, "//", "{" and "}" lines passed over), or null
    // (reported, naming what was expected) at the end of the stream or on a line that cannot be
    // read.
    const char* NextContentLine(const char* expected);
    // The text after the first "=" of the next content line; null when there is none. It ends at
    // m_pLineEnd.
    const char* NextValue(const char* expected);
    // Reports that the current line's value is not what was expected.
    void ReportValue(const char* expected, const char* value);
    // A stored byte block into data (room size) or, when block is set, into block, which must end
    // with exactly size bytes.
    bool ReadData(u8* data, u32 size, qCTVector<u8>* block);
    bool ReadOldData(u8* data, u32 size, qCTVector<u8>* block);

    qCFileTextStream m_oFile;
    qIReadTextStream* m_pStream = nullptr;
    qSClassVersion m_oVersion{0, 0};
    qCTVector<char> m_vLine;
    // Where the line NextContentLine returned last ends (its terminating NUL).
    const char* m_pLineEnd = nullptr;
    u32 m_uLine = 0;
    // The class of the last object-table entry read, by class-table index: entries of one class
    // usually follow each other.
    i64 m_iEntryClass = -1;
    const qIMetaClass* m_pEntryMeta = nullptr;
    // The body being opened: its class index (from format minor 10) or its class chain (before).
    i64 m_iBodyClass = 0;
    qCTString<qChar> m_sBodyChain;
};
