// qgeom bake <page .png> [--lumel <size>]: bakes the sample cube standing on the sample plane. The
// two meshes are unwrapped into lumel grids, an octree over their triangles casts the shadow rays,
// one point light and one directional light (both shadowing) light the lumels, and page 0 is
// written as PNG. Prints the objects' places and, for a few surface points, the pixel that holds
// them: "probe <name> <x> <y>" (lit and unlit cube sides, the plane in and out of the cube's shadow).
//
// qgeom pixels <.png> [<x> <y>]...: prints the image's size, its alpha histogram (opaque, clear,
// other) and the RGBA of each pixel named.
#include "GeomCommands.h"

#include "kernel/files/File.h"
#include "partitioning/TriangleMesh.h"
#include "platform/PngImage.h"
#include "render/Image.h"
#include "render/LightmapBaker.h"
#include "render/LightmapMesh.h"
#include "render/LightmapSettings.h"
#include "render/LmOctree.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace
{
struct SBakeObject
{
    const char* m_pName;
    qCMatrix4 m_mWorld;
};

// Feeds mesh to the processor as object id, one vertex per distinct position and normal (the
// sample cube repeats its vertices per triangle).
void FeedMesh(qCLmMeshProcessor& processor, const qSTriangleMesh& mesh, u32 object)
{
    std::map<std::tuple<f32, f32, f32, f32, f32, f32>, u32> weld;
    std::vector<u32> corner(mesh.GetNbVertices());
    for (u32 i = 0; i < mesh.GetNbVertices(); ++i)
    {
        const qSVertex& v = mesh.m_vVertices[i];
        const auto key = std::make_tuple(v.m_v3Position.m_fX, v.m_v3Position.m_fY, v.m_v3Position.m_fZ,
                                         v.m_v3Normal.m_fX, v.m_v3Normal.m_fY, v.m_v3Normal.m_fZ);
        auto it = weld.find(key);
        if (it == weld.end())
        {
            qSLmVertex lv;
            lv.m_v3Position = v.m_v3Position;
            lv.m_v3Normal = v.m_v3Normal;
            lv.m_v2TexCoord = v.m_v2TexCoord;
            lv.m_uUserIndex = i;
            it = weld.emplace(key, processor.AddVertex(lv)).first;
        }
        corner[i] = it->second;
    }
    for (const qSTriangle& t : mesh.m_vTriangles)
    {
        const u32 index = processor.AddTriangle(corner[t.m_auIndex[0]], corner[t.m_auIndex[1]],
                                                corner[t.m_auIndex[2]], object);
        if (index != kLmNone)
            processor.GetTriangles()[index].m_uObjectId = object;
    }
}

qCVec3 Transform(const qCMatrix4& m, const qCVec3& p)
{
    qCVec3 out;
    for (u32 k = 0; k < 3; ++k)
        out[k] = p.m_fX * m.m_af[0][k] + p.m_fY * m.m_af[1][k] + p.m_fZ * m.m_af[2][k] + m.m_af[3][k];
    return out;
}

// The pixel of the filled lumel nearest to point among those whose normal is within ~25 degrees of
// normal; false when none.
bool FindProbe(const qCLmBaker& baker, const qCVec3& point, const qCVec3& normal, u32& x, u32& y)
{
    f32 best = 3.4e38f;
    for (const qSLmObject* object : baker.m_vObjects)
    {
        if (object->m_uImage != 0)
            continue;
        const qSLmGrid& grid = *object->m_pGrid;
        u32 i = 0;
        for (u32 j = 0; j < grid.m_vCells.GetCount(); ++j)
        {
            if (!grid.m_vCells[j].m_bFilled)
                continue;
            const qSLmLumel& lumel = baker.m_vLumels[object->m_vLumels[i++]];
            const f32 len = lumel.m_v3Normal.GetNorm();
            if (!(len > 0.0f) || lumel.m_v3Normal.Dot(normal) < 0.9f * len)
                continue;
            const f32 d = (lumel.m_v3Position - point).GetSquaredNorm();
            if (d < best)
            {
                best = d;
                x = object->m_uX + j % grid.m_uWidth;
                y = object->m_uY + j / grid.m_uWidth;
            }
        }
    }
    return best < 3.4e38f;
}
} // namespace

int GeomBake(int argc, char** argv)
{
    const char* output = nullptr;
    f32 lumel = 0.025f;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--lumel") == 0 && i + 1 < argc)
        {
            char* end = nullptr;
            lumel = std::strtof(argv[++i], &end);
            if (!end || *end || !(lumel >= 0.005f && lumel <= 10.0f))
            {
                std::fprintf(stderr, "qgeom bake: lumel size '%s' is not between 0.005 and 10\n", argv[i]);
                return 2;
            }
        }
        else if (!output && argv[i][0] != '-')
            output = argv[i];
        else
        {
            std::fprintf(stderr, "qgeom bake: unexpected argument '%s'\n", argv[i]);
            return 2;
        }
    }
    if (!output)
    {
        std::fprintf(stderr, "qgeom bake: no output file named\n");
        return 2;
    }

    // The cube stands on the middle of the plane.
    SBakeObject objects[2] = {{"cube", qCMatrix4()}, {"plane", qCMatrix4()}};
    objects[0].m_mWorld.m_af[3][1] = 0.5f;
    qCLmMeshProcessor processor;
    processor.SetLumelSize(lumel);
    {
        qSTriangleMesh cube, plane;
        GeomBuildSampleCube(cube);
        GeomBuildSamplePlane(plane);
        FeedMesh(processor, cube, 0);
        FeedMesh(processor, plane, 1);
    }
    if (!processor.Unwrap())
        return 1;

    // The octree holds the scene's triangles where they stand.
    qCTVector<qSLmTriangle> triangles;
    for (const qSLmMeshTriangle& t : processor.GetTriangles())
    {
        const qCMatrix4& world = objects[t.m_uObjectId].m_mWorld;
        qCVec3 p[3], n[3];
        for (u32 k = 0; k < 3; ++k)
        {
            const qSLmVertex& v = processor.GetVertices()[t.m_auCorners[k]];
            p[k] = Transform(world, v.m_v3Position);
            n[k] = v.m_v3Normal; // translations only: normals unchanged
        }
        triangles.AppendDefault()->Setup(p[0], p[1], p[2], n[0], n[1], n[2]);
    }
    qCLmOctreeRayCaster caster;
    caster.Build(triangles);

    qCLmBaker baker;
    baker.m_pRayCaster = &caster;
    for (const qSLmObjectCharts* charts : processor.GetObjects())
        if (!baker.AddObject(charts->m_pGrid, objects[charts->m_uObjectId].m_mWorld))
        {
            std::fprintf(stderr, "qgeom bake: the %s did not fit a light map\n", objects[charts->m_uObjectId].m_pName);
            return 1;
        }
    qSLmPointLight bulb;
    bulb.m_cColor = qCColor(1.0f, 0.9f, 0.75f, 1.0f);
    bulb.m_fDiffuse = 0.6f;
    bulb.m_fAmbient = 0.05f;
    bulb.m_bCastShadows = 1;
    bulb.m_v3Position = qCVec3(2.0f, 2.5f, 1.0f);
    bulb.m_fMinDistance = 1.0f;
    bulb.m_fMaxDistance = 12.0f;
    baker.m_vPointLights.push_back(bulb);
    qSLmDirectionalLight sun;
    sun.m_cColor = qCColor(0.8f, 0.85f, 1.0f, 1.0f);
    sun.m_fDiffuse = 0.6f;
    sun.m_fAmbient = 0.1f;
    sun.m_bCastShadows = 1;
    sun.m_v3Direction = qCVec3(-1.0f, -1.0f, -0.3f);
    sun.m_v3Direction /= sun.m_v3Direction.GetNorm();
    baker.m_vDirectionalLights.push_back(sun);

    const qCLmSettings settings;
    if (!baker.Bake(settings) || baker.m_vImages.IsEmpty())
        return 1;
    const qSLmImage& page = *baker.m_vImages[0];
    qCImage image;
    SetSize(image, page.m_uWidth, page.m_uHeight);
    std::memcpy(image.GetPixels(), page.m_vPixels.data(), page.m_vPixels.size());
    if (!SaveImage(FromPosixPath(output), image))
    {
        std::fprintf(stderr, "qgeom bake: %s could not be written\n", output);
        return 1;
    }

    u32 filled = 0;
    for (const qSLmObject* object : baker.m_vObjects)
        filled += object->m_uImage == 0 ? object->m_vLumels.GetCount() : 0;
    std::printf("bake: %u objects, %u lumels, %u rays, %u pages, page 0 %u x %u with %u lumels\n",
                baker.m_vObjects.GetCount(), baker.m_vLumels.GetCount(), baker.m_uRayCount, baker.m_vImages.GetCount(),
                page.m_uWidth, page.m_uHeight, filled);
    for (u32 i = 0; i < baker.m_vObjects.GetCount(); ++i)
    {
        const qSLmObject& o = *baker.m_vObjects[i];
        std::printf("object %s: page %d at (%u, %u), %u x %u lumels\n",
                    objects[processor.GetObjects()[i]->m_uObjectId].m_pName,
                    o.m_uImage == kLmNone ? -1 : int(o.m_uImage), o.m_uX, o.m_uY, o.m_pGrid->m_uWidth,
                    o.m_pGrid->m_uHeight);
    }
    struct SProbe
    {
        const char* m_pName;
        qCVec3 m_v3Point;
        qCVec3 m_v3Normal;
    };
    // The sun comes from +x: the cube's +x side is lit, its -x side unlit, and the plane at x = -1.2
    // lies in the cube's shadow while x = +1.2 is open.
    const SProbe probes[] = {
        {"lit", {0.5f, 0.5f, 0.0f}, {1, 0, 0}},
        {"unlit", {-0.5f, 0.5f, 0.0f}, {-1, 0, 0}},
        {"shadow", {-1.2f, 0.0f, 0.0f}, {0, 1, 0}},
        {"open", {1.2f, 0.0f, 0.0f}, {0, 1, 0}},
    };
    for (const SProbe& probe : probes)
    {
        u32 x = 0, y = 0;
        if (!FindProbe(baker, probe.m_v3Point, probe.m_v3Normal, x, y))
        {
            std::fprintf(stderr, "qgeom bake: no lumel for probe %s\n", probe.m_pName);
            return 1;
        }
        std::printf("probe %s %u %u\n", probe.m_pName, x, y);
    }
    std::printf("%s: written\n", output);
    return 0;
}

int GeomPixels(int argc, char** argv)
{
    if (argc < 1 || argc % 2 == 0)
    {
        std::fprintf(stderr, "qgeom pixels: a PNG file and pairs of coordinates expected\n");
        return 2;
    }
    qCTVector<u8> bytes;
    if (!ReadBinaryFile(FromPosixPath(argv[0]), bytes))
    {
        std::fprintf(stderr, "qgeom pixels: %s could not be read\n", argv[0]);
        return 1;
    }
    std::vector<u8> pixels;
    u32 width = 0, height = 0;
    std::string error;
    if (!DecodePngRgba8(bytes.GetData(), bytes.GetCount(), pixels, width, height, error))
    {
        std::fprintf(stderr, "qgeom pixels: %s: %s\n", argv[0], error.c_str());
        return 1;
    }
    u64 opaque = 0, clear = 0, other = 0;
    for (u64 i = 3; i < pixels.size(); i += 4)
        (pixels[i] == 255 ? opaque : (pixels[i] == 0 ? clear : other))++;
    std::printf("%s: %u x %u, alpha %llu opaque %llu clear %llu other\n", argv[0], width, height,
                (unsigned long long)opaque, (unsigned long long)clear, (unsigned long long)other);
    int result = 0;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        char* endX = nullptr;
        char* endY = nullptr;
        const unsigned long x = std::strtoul(argv[i], &endX, 10);
        const unsigned long y = std::strtoul(argv[i + 1], &endY, 10);
        if (*endX || *endY || x >= width || y >= height)
        {
            std::fprintf(stderr, "qgeom pixels: (%s, %s) is not a pixel of %s\n", argv[i], argv[i + 1], argv[0]);
            result = 1;
            continue;
        }
        const u8* p = &pixels[(u64(y) * width + x) * 4];
        std::printf("pixel %lu %lu: %u %u %u %u\n", x, y, p[0], p[1], p[2], p[3]);
    }
    return result;
}
