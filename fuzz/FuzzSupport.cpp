/*
 * Gives the fuzz targets a quiet process, typed values cut from raw input, a temporary file, and
 * helpers that load objects and check their saves. A target calls FuzzStart first, so that log
 * lines and message boxes are already redirected when engine code runs. The qCFuzzInput readers
 * share the cursor m_uAt, so the order of the calls decides which bytes each value gets. The load
 * helpers choose text or binary from the first bytes, and a broken check ends the process through
 * FuzzFail.
 */
#include "FuzzSupport.h"

#include "kernel/files/File.h"
#include "kernel/files/Path.h"
#include "kernel/system/Log.h"
#include "meta/MetaTestSupport.h"
#include "platform/MessageBox.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectText.h"
#include "serialisation/SerializableText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
void DropLine(qSLogLevel::EType, const char*, void*) {}

// Answers at once with the default the caller offered, so no dialog waits for a user.
i32 DefaultAnswer(const char*, const char*, qEMessageBoxIcon, i32 defaultAnswer)
{
    return defaultAnswer;
}
} // namespace

// The sinks are installed once per process, but the meta system is asked for on each call that
// wants it, even if an earlier call passed false.
void FuzzStart(bool meta)
{
    static bool s_bStarted = false;
    if (!s_bStarted)
    {
        s_bStarted = true;
        SetLogSink(qSLogSink{&DropLine, nullptr});
        SetMessageBoxPresenter(&DefaultAnswer);
    }
    if (meta)
        EnsureMetaStarted();
}

// Writes to stderr because the log sink drops its lines; abort makes the fuzzer record the input
// as a crash.
void FuzzFail(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

// Lowest byte first on every platform: 01 02 00 00 gives 0x0201, or 513.
u32 qCFuzzInput::U32()
{
    u32 value = 0;
    for (u32 i = 0; i < 4; ++i)
        value |= u32(Byte()) << (8 * i);
    return value;
}

// Any bit pattern can come out, NaN and infinities included.
f32 qCFuzzInput::F32()
{
    const u32 bits = U32();
    f32 value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

u64 qCFuzzInput::U64()
{
    // A statement of its own fixes which half is read first; the operands of one expression have
    // no set order.
    const u64 low = U32();
    return low | (u64(U32()) << 32);
}

// Takes the bytes up to a zero, or to the end if there is none. From "ab", 0, "cd" it returns "ab"
// and leaves the cursor at 3, on the "c".
qCTString<qChar> qCFuzzInput::Text()
{
    const size_t start = m_uAt;
    while (m_uAt < m_uSize && m_pData[m_uAt] != 0)
        ++m_uAt;
    qCTString<qChar> text(reinterpret_cast<const char*>(m_pData + start), u32(m_uAt - start));
    if (m_uAt < m_uSize)
        ++m_uAt;
    return text;
}

// Zero bytes stay in the result, unlike in Text().
qCTString<qChar> qCFuzzInput::Rest()
{
    const size_t start = m_uAt;
    m_uAt = m_uSize;
    return qCTString<qChar>(reinterpret_cast<const char*>(m_pData + start), u32(m_uSize - start));
}

qCFuzzFile::qCFuzzFile(const char* name)
{
    // A unique name from the engine, made into a folder of the same name plus ".d"; the file
    // stays until then, so that no other process gets the name.
    m_sUnique = MakeTempFileName();
    if (m_sUnique.IsEmpty())
    {
        std::fprintf(stderr, "fuzz: no temporary folder\n");
        std::abort();
    }
    m_sFolder = m_sUnique;
    m_sFolder.Append(".d\\"_qs);
    if (!CreateFolder(m_sFolder, false))
    {
        std::fprintf(stderr, "fuzz: cannot create %s\n", m_sFolder.CStr());
        std::abort();
    }
    m_sPath = m_sFolder;
    m_sPath.Append(qCTStringRef<qChar>(name));
}

// The name file goes last, so the name stays taken until the folder has been deleted.
qCFuzzFile::~qCFuzzFile()
{
    DeleteFolderTree(m_sFolder);
    DeleteFile(m_sUnique, false);
}

bool qCFuzzFile::Write(const void* data, u64 size)
{
    return WriteBinaryFile(m_sPath, data, size);
}

namespace
{
// Sets out only when the whole save succeeded.
bool SaveText(qISerializable& root, qCTString<qChar>& out)
{
    qCMemoryTextStream stream;
    qCTextSaver saver;
    if (!saver.Open(stream) || !saver.SerializeRoot(&root, "Object"))
        return false;
    out = stream.m_sText;
    return true;
}

bool LoadText(const qCTString<qChar>& text, qISerializable& root)
{
    qCMemoryTextStream stream;
    stream.m_sText = text;
    qCTextLoader loader;
    return loader.Open(stream) && loader.SerializeRoot(&root, "Object");
}
} // namespace

// Two slashes are enough to choose text here, while FuzzLoadObject wants its full header. The
// binary stream is a view, so data must stay valid during the load.
bool FuzzLoadRoot(qISerializable& object, const uint8_t* data, size_t size)
{
    if (size >= 2 && std::memcmp(data, "//", 2) == 0)
    {
        qCMemoryTextStream stream;
        stream.m_sText.Assign(qCTStringRef<qChar>(reinterpret_cast<const char*>(data), u32(size)));
        qCTextLoader loader;
        return loader.Open(stream) && loader.SerializeRoot(&object, "Object");
    }
    qCMemoryViewStream stream(data, u32(size));
    qCBinaryLoader loader;
    return loader.Open(stream) && loader.SerializeRoot(&object, "Object");
}

bool FuzzLoadObject(const uint8_t* data, size_t size, qISerializable& root)
{
    static constexpr char kTextHeader[] = "//QPROJECT";
    // The terminator is left out of the comparison, which covers 10 characters. Shorter input goes
    // to the binary loader.
    if (size >= sizeof(kTextHeader) - 1 && std::memcmp(data, kTextHeader, sizeof(kTextHeader) - 1) == 0)
        return LoadObjectFromTextString(
            &root, qCTString<qChar>(qCTStringRef<qChar>(reinterpret_cast<const qChar*>(data), u32(size))));
    qCTVector<u8> buffer;
    buffer.Resize(u32(size));
    // An empty input may come with a null pointer, which memcpy must not be given.
    if (size)
        std::memcpy(buffer.GetData(), data, size);
    return LoadObjectFromBinaryBuffer(buffer, &root);
}

// A refused save is no failure: its flag stays false and that form is skipped. Once a save
// succeeds, loading it and saving again must both work. Each form loads into an object of its own,
// so neither sees the other's values.
qSFuzzSavedForms FuzzCheckSavesAreStable(qISerializable& root, qISerializable& fromText, qISerializable& fromBinary)
{
    qSFuzzSavedForms saved;
    qCTString<qChar> text;
    saved.m_bText = SaveText(root, text);
    if (saved.m_bText)
    {
        const bool loaded = LoadText(text, fromText);
        qCTString<qChar> textAgain;
        Q_FUZZ_CHECK(loaded && SaveText(fromText, textAgain));
        Q_FUZZ_CHECK(textAgain == text);
    }
    qCTVector<u8> bytes;
    saved.m_bBinary = SaveObjectToBinaryBuffer(&root, bytes);
    if (saved.m_bBinary)
    {
        const bool loaded = LoadObjectFromBinaryBuffer(bytes, &fromBinary);
        qCTVector<u8> bytesAgain;
        Q_FUZZ_CHECK(loaded && SaveObjectToBinaryBuffer(&fromBinary, bytesAgain));
        // The counts are compared first, so memcmp cannot run past a shorter second save.
        Q_FUZZ_CHECK(bytesAgain.GetCount() == bytes.GetCount() &&
                     std::memcmp(bytesAgain.GetData(), bytes.GetData(), bytes.GetCount()) == 0);
    }
    return saved;
}
