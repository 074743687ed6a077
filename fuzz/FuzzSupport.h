// Shared helpers of the fuzz targets: a quiet engine start-up, splitting one input into parts, and
// a private file for loaders that only read paths.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

#include <cstddef>
#include <cstdint>

class qISerializable;

// Once per process: drops the log's lines and answers message boxes with their default (broken
// input is reported on every run, and printing it would slow fuzzing down), and starts the meta
// classes when meta is true.
void FuzzStart(bool meta);

// Runs FuzzStart(meta) once before libFuzzer times any input: the meta start-up takes seconds
// under the sanitizers and, counted against the first input, trips -timeout on a busy machine.
// The replay program starts on the first input as before (the target still calls FuzzStart).
#ifdef Q_FUZZ_LIBFUZZER
#define Q_FUZZ_START_BEFORE_INPUTS(meta)                                                                           \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                                                             \
    {                                                                                                              \
        FuzzStart(meta);                                                                                           \
        return 0;                                                                                                  \
    }
#else
#define Q_FUZZ_START_BEFORE_INPUTS(meta)
#endif

// A property the target checks on every input: its failure is a fault like a sanitizer's report.
[[noreturn]] void FuzzFail(const char* condition, const char* file, int line);
#define Q_FUZZ_CHECK(condition) ((condition) ? void(0) : FuzzFail(#condition, __FILE__, __LINE__))

// Reads an input front to back: fixed-size values (zero once the input is used up) and the rest.
class qCFuzzInput
{
public:
    qCFuzzInput(const uint8_t* data, size_t size) : m_pData(data), m_uSize(size) {}

    u8 Byte() { return m_uAt < m_uSize ? m_pData[m_uAt++] : 0; }
    u32 U32();
    // Any float, the four bytes as they are: non-finite values too.
    f32 F32();
    u64 U64();
    // The bytes up to the next zero byte (the zero is consumed) or to the end.
    qCTString<qChar> Text();
    // Everything not read yet.
    qCTString<qChar> Rest();
    bool IsEmpty() const { return m_uAt >= m_uSize; }

private:
    const uint8_t* m_pData;
    size_t m_uSize;
    size_t m_uAt = 0;
};

// A file of its own in the engine's temporary folder, removed when the object goes. Write
// replaces its bytes; Path is an engine path.
class qCFuzzFile
{
public:
    // name is the file's name inside a private folder made for this object.
    explicit qCFuzzFile(const char* name);
    ~qCFuzzFile();
    qCFuzzFile(const qCFuzzFile&) = delete;
    qCFuzzFile& operator=(const qCFuzzFile&) = delete;

    bool Write(const void* data, u64 size);
    const qCTString<qChar>& GetPath() const { return m_sPath; }
    // The private folder, with its trailing backslash.
    const qCTString<qChar>& GetFolder() const { return m_sFolder; }

private:
    qCTString<qChar> m_sUnique;
    qCTString<qChar> m_sFolder;
    qCTString<qChar> m_sPath;
};

// Loads root from an object text file (the input starts with "//QPROJECT") or else from the
// object binary form.
bool FuzzLoadObject(const uint8_t* data, size_t size, qISerializable& root);

// Loads object as the root "Object" of an object text stream (the input starts with "//") or
// else of an object binary stream.
bool FuzzLoadRoot(qISerializable& object, const uint8_t* data, size_t size);

// Which forms FuzzCheckSavesAreStable saved (and so loaded into their objects): a form may refuse
// a value by design (the text form an infinite float), and then its object stays as it was made.
struct qSFuzzSavedForms
{
    bool m_bText = false;
    bool m_bBinary = false;
};

// Saves root as text and as binary, loads each form saved into the fresh object given for it, and
// checks that saving that object again gives the same text and bytes. The caller frees what the
// loaded objects reference, and compares only the objects of the forms saved.
qSFuzzSavedForms FuzzCheckSavesAreStable(qISerializable& root, qISerializable& fromText, qISerializable& fromBinary);
