// Paths of resource references: a folder and a name from any bytes, and a path made a reference.
// Whatever they hold, the path on disk is empty or inside the resource folders: below the root or
// a folder of the archive, with no ".." left once its dot segments are collapsed. Input: folder,
// zero byte, name.
#include "FuzzSupport.h"

#include "kernel/files/File.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceRef.h"

#include <cstring>

namespace
{
const qCTStringRef<qChar> kRoot("\\qFuzzNoSuchFolder\\Root\\"_qs);

void SetUpDatabase()
{
    SetResourceRoots(kRoot);
    qCArchive* ui = CreateArchive("Ui"_qs, false);
    ui->SetFolder(kRoot + "Ui"_qs);
    ui->RecordFolder(ui->GetFolderPath());
    ui->AddEntry(kRoot + "Ui\\Icons\\A.png"_qs, "Icons\\A.png"_qs);
    qCArchive* shaders = CreateArchive("shaders"_qs, true);
    shaders->SetFolder(kRoot + "@shaders"_qs);
    shaders->RecordFolder(shaders->GetFolderPath());
}

bool StartsWith(const qCTStringRef<qChar>& text, const qCTStringRef<qChar>& prefix)
{
    return text.GetLength() >= prefix.GetLength() && std::memcmp(text.GetData(), prefix.GetData(), prefix.GetLength()) == 0;
}

void CheckFullPath(const qCTStringRef<qChar>& folder, const qCTStringRef<qChar>& name)
{
    qCTString<qChar> path;
    GetResourceFullPath(folder, name, path);
    if (path.IsEmpty())
        return;
    qCTString<qChar> normal(path);
    normal.ReplaceChar('/', '\\');
    NormalisePath(normal, false);
    // The root itself may lose its backslash to a trailing "." segment.
    if (normal.GetLength() + 1 == kRoot.GetLength())
        Q_FUZZ_CHECK(StartsWith(kRoot, normal));
    else
    {
        Q_FUZZ_CHECK(StartsWith(normal, kRoot));
        // Doubled separators are harmless (the file layer reads them as one); only ".." climbs.
        Q_FUZZ_CHECK(!HasDotDotComponent(qCTStringRef<qChar>(normal.GetData() + kRoot.GetLength(),
                                                             normal.GetLength() - kRoot.GetLength())));
    }
    Q_FUZZ_CHECK(IsInsideResourceFolders(path));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    static const bool s_bReady = (SetUpDatabase(), true);
    (void)s_bReady;
    qCFuzzInput input(data, size);
    const qCTString<qChar> folder = input.Text();
    const qCTString<qChar> name = input.Rest();
    CheckFullPath(folder, name);

    // The whole input as a file path made a reference.
    qCResourceRef ref;
    const qCTStringRef<qChar> path(reinterpret_cast<const char*>(data), u32(size));
    if (ref.SetFromPath(path))
    {
        Q_FUZZ_CHECK(!ref.IsEmpty());
        CheckFullPath(ref.GetFolder(), ref.GetName());
    }
    return 0;
}
