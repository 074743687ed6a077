// What the qgeom commands share: the reflection's start, OBJ output and mesh files.
#include "GeomCommands.h"

#include "kernel/system/StartHook.h"
#include "meta/MetaRegistry.h"
#include "meta/Serializable.h"
#include "partitioning/TriangleMesh.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The root of a mesh file written by qgeom: one mesh as its body.
class qCGeomMeshFile : public qISerializable
{
    Q_META_CLASS(qCGeomMeshFile, 0x7E3E6001u)

public:
    qSTriangleMesh m_oMesh;
    // The base part goes first and && stops at the first failure; saving and loading share this
    // one order.
    bool Serialize(qISerializer& s) override { return qISerializable::Serialize(s) && m_oMesh.Serialize(s); }
};

Q_META_CLASS_REGISTER(qCGeomMeshFile, qISerializable, MetaClassOption_None, nullptr)

namespace
{
bool IsBinaryPath(const char* path)
{
    // The length test keeps the pointer from landing before the start of a short path. "a.ob"
    // compares ".ob" and is binary; "a.obj" compares "obj" and goes the text way, as does every
    // other ending.
    const size_t n = std::strlen(path);
    return n >= 3 && std::strcmp(path + n - 3, ".ob") == 0;
}
} // namespace

void GeomStartMeta()
{
    // The reflection's start hooks, highest priority first (as the engine's start runs them).
    std::vector<qSInitHook*> hooks;
    // The list ends at InitHookEnd(), not at null. Hooks without a callback or with a priority
    // outside 3700 to 7000, both ends included, are left out.
    if (qSInitHookList* list = GetInitHookList())
        for (qSInitHook* hook = list->m_pFirst; hook != InitHookEnd(); hook = hook->m_pNext)
            if (hook->m_pCallback && hook->m_uPriority >= 3700 && hook->m_uPriority <= 7000)
                hooks.push_back(hook);
    // Stable, so hooks of equal priority keep the order they have in the list.
    std::stable_sort(hooks.begin(), hooks.end(),
                     [](const qSInitHook* a, const qSInitHook* b) { return a->m_uPriority > b->m_uPriority; });
    for (qSInitHook* hook : hooks)
        hook->m_pCallback(true);
}

bool GeomWriteObj(const qSTriangleMesh& mesh, const char* path)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
    {
        std::fprintf(stderr, "qgeom: cannot write '%s'\n", path);
        return false;
    }
    // Positions, texture coordinates and normals follow as three blocks in the same vertex order,
    // so one index serves all three. Nine significant digits are enough to read a float back
    // exactly.
    std::fprintf(f, "# qgeom: %u vertices, %u triangles\n", mesh.GetNbVertices(), mesh.GetNbTriangles());
    for (const qSVertex& v : mesh.m_vVertices)
        std::fprintf(f, "v %.9g %.9g %.9g\n", double(v.m_v3Position.m_fX), double(v.m_v3Position.m_fY),
                     double(v.m_v3Position.m_fZ));
    for (const qSVertex& v : mesh.m_vVertices)
        std::fprintf(f, "vt %.9g %.9g\n", double(v.m_v2TexCoord.m_fX), double(v.m_v2TexCoord.m_fY));
    for (const qSVertex& v : mesh.m_vVertices)
        std::fprintf(f, "vn %.9g %.9g %.9g\n", double(v.m_v3Normal.m_fX), double(v.m_v3Normal.m_fY),
                     double(v.m_v3Normal.m_fZ));
    for (const qSTriangle& t : mesh.m_vTriangles)
    {
        // OBJ indices start at 1: the triangle 0, 1, 2 becomes "f 1/1/1 2/2/2 3/3/3".
        const u32 a = t.m_auIndex[0] + 1, b = t.m_auIndex[1] + 1, c = t.m_auIndex[2] + 1;
        std::fprintf(f, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", a, a, a, b, b, b, c, c, c);
    }
    // The error flag has to be read before fclose, which ends the stream's life. Buffered data may
    // fail only while closing, so both results count, and fclose stands first in the test so that
    // it runs either way.
    const bool ok = std::ferror(f) == 0;
    if (std::fclose(f) != 0 || !ok)
    {
        std::fprintf(stderr, "qgeom: cannot write '%s'\n", path);
        return false;
    }
    return true;
}

bool GeomSaveMesh(qSTriangleMesh& mesh, const char* path)
{
    qCGeomMeshFile file;
    // The mesh is lent to the file object by a move and handed back after the write, whether that
    // worked or not. The storage forms are then read from the emptied source, so this depends on
    // MoveFrom leaving them there.
    file.m_oMesh.MoveFrom(mesh);
    file.m_oMesh.SetTriangleStorageForm(mesh.GetTriangleStorageForm());
    file.m_oMesh.SetVertexStorageForm(mesh.GetVertexStorageForm());
    bool ok = false;
    if (IsBinaryPath(path))
        ok = SaveObjectToBinaryFile(&file, path);
    else
    {
        qCMemoryTextStream stream;
        qCTextSaver saver;
        // GeomLoadMesh asks for the same root name "Object"; the two must change together.
        ok = saver.Open(stream) && saver.SerializeRoot(&file, "Object");
        if (ok)
        {
            std::ofstream out(path, std::ios::binary);
            out.write(stream.m_sText.CStr(), std::streamsize(stream.m_sText.GetLength()));
            ok = bool(out);
        }
    }
    mesh.MoveFrom(file.m_oMesh);
    if (!ok)
        std::fprintf(stderr, "qgeom: cannot write the mesh file '%s'\n", path);
    return ok;
}

bool GeomLoadMesh(qSTriangleMesh& mesh, const char* path)
{
    qCGeomMeshFile file;
    bool ok = false;
    if (IsBinaryPath(path))
        ok = LoadObjectFromBinaryFile(&file, path);
    else
    {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened leaves ok false and ends in the same message as one that
        // cannot be parsed.
        if (in)
        {
            // The extra parentheses round the first iterator keep this from being parsed as a
            // function declaration.
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            qCMemoryTextStream stream;
            stream.m_sText.Assign(qCTStringRef<qChar>(text.c_str(), u32(text.size())));
            qCTextLoader loader;
            ok = loader.Open(stream) && loader.SerializeRoot(&file, "Object");
        }
    }
    if (!ok)
    {
        std::fprintf(stderr, "qgeom: '%s' holds no readable mesh\n", path);
        return false;
    }
    // Reached only after a complete load, so a failed one leaves the caller's mesh as it was.
    mesh.Clear();
    mesh.MoveFrom(file.m_oMesh);
    mesh.SetTriangleStorageForm(file.m_oMesh.GetTriangleStorageForm());
    mesh.SetVertexStorageForm(file.m_oMesh.GetVertexStorageForm());
    return true;
}
