// The animation tester's text exports (AnimTesterGo.h).
#include "samples/AnimTesterGo.h"

#include "animation/AnimGraphic3dObject.h"
#include "kernel/files/File.h"
#include "kernel/files/Path.h"
#include "kernel/files/SaveFileDialog.h"
#include "partitioning/TriangleMesh.h"
#include "partitioning/TriangleMeshSet.h"
#include "partitioning/VertexLayer.h"
#include "render/Geometry.h"
#include "render/Mesh.h"
#include "render/MeshBuffer.h"
#include "resources/ResourceDatabase.h"

#include <cmath>

namespace
{
constexpr f32 kDegreesPerRadian = 57.29578f;

// In single precision, as the exports always rounded: 0.00005 at 4 decimals gives 0.0001, and
// -0.00004 a negative zero.
f32 RoundForDump(f32 x, f32 scale, f32 inverse)
{
    // Halves go up, towards positive infinity: with scale 10, 1.25 becomes 12.5, then 13, then
    // 1.3, while -1.25 becomes -12.5, then -12, then -1.2. The caller must pass inverse as one
    // over scale.
    const f32 y = x * scale;
    const f32 down = std::floor(y);
    return (y - down >= 0.5f ? std::ceil(y) : down) * inverse;
}

void AppendNumber(qCTString<>& out, f32 value)
{
    // %g keeps six significant digits, so 1234.5678 prints as 1234.57 and large values lose
    // decimals that the rounding had kept. It also hides the small error left by multiplying with
    // the inverse.
    out.AppendFormat("%g", f64(value));
}

// Reads count consecutive floats starting at values, so callers that pass the address of a first
// component rely on the others following it in memory. The values 1, 0 and 0.5 give "[1|0|0.5]".
void AppendVector(qCTString<>& out, const f32* values, u32 count)
{
    out.Append("[");
    for (u32 i = 0; i < count; ++i)
    {
        if (i)
            out.Append("|");
        AppendNumber(out, values[i]);
    }
    out.Append("]");
}

// The dialog proposes the root followed by the file name; the chosen text is written whole.
void Export(const qCTStringRef<>& sourceFile, const char* suffix, const qCTString<>& text)
{
    qCTString<> proposed = GetResourceRoot();
    proposed.Append(GetFileNameWithoutExtension(sourceFile));
    proposed.Append(suffix);
    const qCTString<> path = SaveFileDialog(proposed);
    // An empty path means there is no file to write, so the export ends without opening one.
    if (path.IsEmpty())
        return;
    FILE* file = nullptr;
    if (!OpenFile(file, path, qSFileOpenMode(qSFileOpenMode::Any, qSFileOpenMode::Write, false)))
        return;
    if (text.GetLength())
        WriteFileBytes(file, text.GetData(), text.GetLength());
    CloseFile(file);
}
} // namespace

// The table is transposed: each track gives its name and ten lines, one per channel, with one
// column per key. Keys at times 0 and 0.5 give the first line "TIME;0;0.5;" after its tab. Each
// value is followed by a semicolon, the last one included.
qCTString<> FormatAnimationDump(const qCAnimation& animation)
{
    static const char* const kHeaders[] = {"\tTIME;", "\ttX;", "\ttY;", "\ttZ;", "\trX;",
                                           "\trY;",   "\trZ;", "\tsX;", "\tsY;", "\tsZ;"};
    qCTString<> out;
    for (u32 t = 0; t < animation.GetTrackCount(); ++t)
    {
        const qCAnimationTrack& track = animation.GetTrack(t);
        out.Append(track.m_sName);
        out.Append("\n");
        for (u32 line = 0; line < 10; ++line)
        {
            out.Append(kHeaders[line]);
            for (u32 k = 0; k < track.GetKeyCount(); ++k)
            {
                const qSBoneTransform& key = track.m_vKeys[k];
                qCVec3 euler;
                if (line >= 4 && line <= 6)
                    key.m_qRotation.GetEuler(euler);
                f32 value = 0.0f;
                switch (line)
                {
                // A track with fewer times than keys shows 0 for the keys left over.
                case 0: value = k < track.m_vTimes.GetCount() ? track.m_vTimes[k] : 0.0f; break;
                case 1: value = RoundForDump(key.m_v3Translation.m_fX, 10000.0f, 0.0001f); break;
                case 2: value = RoundForDump(key.m_v3Translation.m_fY, 10000.0f, 0.0001f); break;
                case 3: value = RoundForDump(key.m_v3Translation.m_fZ, 10000.0f, 0.0001f); break;
                // Angles are converted to degrees before rounding to one decimal: 1 radian is
                // 57.29578 degrees and prints as 57.3. Translations keep four decimals, and scales
                // are printed without this rounding.
                case 4: value = RoundForDump(euler.m_fX * kDegreesPerRadian, 10.0f, 0.1f); break;
                case 5: value = RoundForDump(euler.m_fY * kDegreesPerRadian, 10.0f, 0.1f); break;
                case 6: value = RoundForDump(euler.m_fZ * kDegreesPerRadian, 10.0f, 0.1f); break;
                case 7: value = key.m_v3Scale.m_fX; break;
                case 8: value = key.m_v3Scale.m_fY; break;
                default: value = key.m_v3Scale.m_fZ; break;
                }
                AppendNumber(out, value);
                out.Append(";");
            }
            out.Append("\n");
        }
    }
    return out;
}

qCTString<> FormatMeshDump(const qCTVector<qCMesh*>& parts)
{
    qCTString<> out;
    for (u32 i = 0; i < parts.GetCount(); ++i)
    {
        // The heading is written before the part is checked, so a null part or one without mesh
        // data still takes its number and later headings keep matching the positions in parts.
        out.AppendFormat("############# MESH %u #############\n", i);
        qCMeshBuffer* buffer = parts[i] ? parts[i]->UiGetMeshBuffer() : nullptr;
        const qSTriangleMesh* mesh = buffer ? buffer->m_oMeshSet.GetFirstMesh() : nullptr;
        if (!mesh)
            continue;
        for (u32 k = 0; k < mesh->m_vVertices.GetCount(); ++k)
        {
            const qSVertex& v = mesh->m_vVertices[k];
            out.AppendFormat("VX[%u] P=", k);
            AppendVector(out, &v.m_v3Position.m_fX, 3);
            out.Append(" N=");
            AppendVector(out, &v.m_v3Normal.m_fX, 3);
            out.Append(" UV=");
            AppendVector(out, &v.m_v2TexCoord.m_fX, 2);
            out.Append(" C=");
            // The components are copied into an array because AppendVector needs them side by side
            // in red, green, blue, alpha order.
            const f32 colour[4] = {v.m_cColor.m_fR, v.m_cColor.m_fG, v.m_cColor.m_fB, v.m_cColor.m_fA};
            AppendVector(out, colour, 4);
            for (const qIVertexLayer* layer : mesh->m_vLayers)
            {
                qCTString<qChar> element;
                // A layer may hold fewer elements than there are vertices; the name and equals
                // sign are still written, with nothing after them.
                if (k < layer->GetCount())
                    layer->FormatElement(k, element);
                out.Append(" ");
                out.Append(layer->GetName());
                out.Append("=");
                out.Append(element);
            }
            out.Append("\n");
        }
        for (u32 t = 0; t < mesh->m_vTriangles.GetCount(); ++t)
        {
            const qSTriangle& tri = mesh->m_vTriangles[t];
            // The indices refer to the VX numbers of the same mesh block, since vertex numbering
            // restarts at 0 for each part.
            out.AppendFormat("TRI[%u] A=%u B=%u C=%u\n", t, tri.m_auIndex[0], tri.m_auIndex[1], tri.m_auIndex[2]);
        }
        for (u32 b = 0; b < mesh->m_vNames.GetCount(); ++b)
        {
            out.AppendFormat("BONE[%u] ", b);
            out.Append(mesh->m_vNames[b]);
            out.Append("\n");
        }
    }
    return out;
}

void qCAnimTesterGO::DumpAnimation()
{
    const qCAnimation* animation = m_rrAnim.Get();
    if (!animation)
        return;
    // The name in the reference becomes the proposed file name, with its own extension replaced by
    // the suffix.
    Export(m_rrAnim.m_sName, ".anim.csv", FormatAnimationDump(*animation));
}

void qCAnimTesterGO::DumpMesh()
{
    // Without an animated object there is no dialog. With one whose geometry is not available, the
    // parts vector is empty and so is the exported text.
    if (!GetAnimatedObject())
        return;
    qCTVector<qCMesh*>* parts = GetMeshParts();
    Export(m_oGeometry.m_oGeometry.m_sName, ".mesh.txt", FormatMeshDump(*parts));
    // GetMeshParts allocates the vector for its caller; the meshes it points to are not deleted
    // with it.
    delete parts;
}
