// The object text format (".ot"): an object graph as lines of 8-bit text. qCTextSaver writes a
// header, the class table, the table of shared objects, their bodies and the root's body;
// qCTextLoader reads them back positionally: each value is the text after the first "=" of the
// next content line, names and type prefixes are for people only.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"
#include "serialisation/FileStream.h"
#include "serialisation/ObjectSaver.h"
#include "serialisation/ObjectLoader.h"
#include "kernel/serialize/Serializer.h"

class qCTextSaver : public qTObjectFileSaver<qCFileTextStream, qIWriteTextStream>
{
public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 15;

    qCTextSaver();

    // Class table, object table, the table objects' bodies, then the root's body.
    bool SerializeRoot(qISerializable* root, const char* rootName) override;
    void Comment(const char* text) override;
    bool SerializeData(void* data, u32 size, const char* label) override;
    bool SerializeWideChars(qCharW*, u32, const char*) override { return true; }
    bool SerializeChars(qChar* chars, u32 length, const char* label) override;
    Q_SERIALIZER_VALUE_OVERRIDES
    bool SerializeObject(qISerializable& object, const char* label) override;
    bool SerializeReference(qISerializable** object, const char* label) override;
    qSClassVersion GetVersion() const override { return {kVersionMajor, kVersionMinor}; }

private:
    bool WriteHeader() override;
    [[gnu::format(printf, 2, 3)]] bool Line(const char* format, ...);
    bool WriteCurrentLine();
    bool WriteText(const char* prefix, const char* label, const char* text, u32 length);

    qCTString<qChar> m_sLine;
};

class qCTextLoader : public qTObjectFileLoader<qCFileTextStream, qIReadTextStream>
{
public:
    // A line holds at most kLineSize - 1 characters.
    static constexpr u32 kLineSize = 65000;

    qCTextLoader();

    // SerializeRoot (the whole file into a root) and SerializeObject are the frame's.
    bool SerializeData(void* data, u32 size, const char* label) override;
    bool SerializeDataBlock(qCTVector<u8>& bytes, u32 size, const char* label) override;
    bool SerializeWideChars(qCharW*, u32, const char*) override { return true; }
    // length is the buffer's capacity: a longer stored text fails. No terminator is added.
    bool SerializeChars(qChar* chars, u32 length, const char* label) override;
    Q_SERIALIZER_VALUE_OVERRIDES
    bool SerializeReference(qISerializable** object, const char* label) override;
    qSClassVersion GetVersion() const override { return m_oVersion; }

protected:
    bool ReadClassTable() override;
    bool ReadObjectCount(u32& count) override;
    bool ReadObjectClass(u32 index, SEntryClass& out) override;
    bool OpenBody() override;
    bool HarvestBody(qISerializable& object) override;

private:
    bool ReadHeader() override;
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
