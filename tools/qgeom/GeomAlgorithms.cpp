// qgeom's geometry algorithm commands, each writing Wavefront OBJ (to stdout, or to the file
// after --obj):
//
//     qgeom triangulate <rings file> [--obj <file>]         ear-clipping triangulation
//     qgeom hull <points file> [--double] [--obj <file>]    convex hull (single precision unless --double)
//     qgeom simplify <mesh> <ratio> [--obj <file>]          count-mode simplification to ratio x
//                                                           the triangle count
//
// A rings file holds one "x y" point per line; an empty line ends a ring, ring 0 is the outline
// and the others are holes. A points file holds one "x y z" point per line. Lines starting with
// '#' are comments. A mesh ending in ".obj" is read from Wavefront OBJ: its "v x y z" and
// "f a b c..." lines (polygons fanned into triangles, "a/t/n" corners and negative indices
// accepted); any other is a stored mesh (object binary ".ob", object text otherwise). Each command
// takes the arguments after its name and returns the exit code (0 done, 1 failed, 2 bad usage).
#include "GeomCommands.h"

#include "maths/Earcut.h"
#include "partitioning/TriangleMesh.h"
#include "partitioning/TriangleMeshSimplify.h"
#include "partitioning/hull/QuickHull.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct SOptions
{
    const char* m_pInput = nullptr;
    const char* m_pObj = nullptr;
    bool m_bDouble = false;
};

// Reads the command's arguments; false (with a message) on anything unknown or missing.
bool ParseOptions(int argc, char** argv, const char* command, bool allowDouble, SOptions* options)
{
    for (int i = 0; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--obj") == 0 && i + 1 < argc)
            options->m_pObj = argv[++i];
        else if (allowDouble && std::strcmp(argv[i], "--double") == 0)
            options->m_bDouble = true;
        else if (argv[i][0] != '-' && !options->m_pInput)
            options->m_pInput = argv[i];
        else
        {
            std::fprintf(stderr, "qgeom %s: unexpected argument \"%s\"\n", command, argv[i]);
            return false;
        }
    }
    if (!options->m_pInput)
    {
        std::fprintf(stderr, "usage: qgeom %s <%s file>%s [--obj <file>]\n", command,
                     allowDouble ? "points" : "rings", allowDouble ? " [--double]" : "");
        return false;
    }
    return true;
}

// Reads the numbers of each line of a text file. An empty line gives an empty entry (so that
// rings can be told apart); comment lines give nothing. false (with a message naming the file and
// line) when the file cannot be read or a line does not hold exactly `count` finite numbers.
bool ReadNumberLines(const char* path, size_t count, std::vector<std::vector<double>>* lines)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "qgeom: cannot read \"%s\": %s\n", path, std::strerror(errno));
        return false;
    }
    std::string line;
    size_t number = 0;
    while (std::getline(in, line))
    {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] == '#')
            continue;
        std::vector<double>& values = lines->emplace_back();
        const char* at = line.c_str();
        while (true)
        {
            while (*at == ' ' || *at == '\t')
                ++at;
            if (!*at)
                break;
            char* end = nullptr;
            const double v = std::strtod(at, &end);
            if (end == at || (*end && *end != ' ' && *end != '\t') || !std::isfinite(v))
            {
                std::fprintf(stderr, "qgeom: \"%s\" line %zu: \"%s\" is not a finite number\n", path, number, at);
                return false;
            }
            values.push_back(v);
            at = end;
        }
        if (!values.empty() && values.size() != count)
        {
            std::fprintf(stderr, "qgeom: \"%s\" line %zu: expected %zu numbers, found %zu\n", path, number, count,
                         values.size());
            return false;
        }
    }
    return true;
}

// Opens the output: the --obj file or stdout. Returns null (with a message) on failure.
FILE* OpenOutput(const SOptions& options)
{
    if (!options.m_pObj)
        return stdout;
    FILE* file = std::fopen(options.m_pObj, "wb");
    if (!file)
        std::fprintf(stderr, "qgeom: cannot write \"%s\": %s\n", options.m_pObj, std::strerror(errno));
    return file;
}

int CloseOutput(const SOptions& options, FILE* file)
{
    bool failed = std::fflush(file) != 0 || std::ferror(file) != 0;
    if (file != stdout)
        failed = std::fclose(file) != 0 || failed;
    if (failed)
    {
        std::fprintf(stderr, "qgeom: cannot write \"%s\"\n", options.m_pObj ? options.m_pObj : "standard output");
        return 1;
    }
    return 0;
}

template <typename T>
int WriteHull(const SOptions& options, const std::vector<std::vector<double>>& lines)
{
    std::vector<HullVec3<T>> points;
    for (const std::vector<double>& values : lines)
    {
        if (!values.empty())
            points.push_back({T(values[0]), T(values[1]), T(values[2])});
    }
    QuickHull<T> builder;
    const ConvexHull<T> hull = builder.computeConvexHull(points, false, false);
    FILE* out = OpenOutput(options);
    if (!out)
        return 1;
    const PointView<T>& vertices = hull.getVertexBuffer();
    const std::vector<size_t>& indices = hull.getIndexBuffer();
    std::fprintf(out, "# convex hull of %zu points: %zu vertices, %zu triangles\n", points.size(), vertices.size(),
                 indices.size() / 3);
    for (size_t i = 0; i < vertices.size(); ++i)
        std::fprintf(out, "v %.9g %.9g %.9g\n", double(vertices[i].x), double(vertices[i].y), double(vertices[i].z));
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        std::fprintf(out, "f %zu %zu %zu\n", indices[i] + 1, indices[i + 1] + 1, indices[i + 2] + 1);
    return CloseOutput(options, out);
}
} // namespace

int RunTriangulate(int argc, char** argv)
{
    SOptions options;
    if (!ParseOptions(argc, argv, "triangulate", false, &options))
        return 2;
    std::vector<std::vector<double>> lines;
    if (!ReadNumberLines(options.m_pInput, 2, &lines))
        return 1;
    EarcutPolygon polygon;
    polygon.Append(EarcutRing());
    for (const std::vector<double>& values : lines)
    {
        EarcutRing& ring = polygon[polygon.GetCount() - 1];
        if (values.empty())
        {
            if (!ring.IsEmpty())
                polygon.Append(EarcutRing());
            continue;
        }
        ring.Append(qCVec2(float(values[0]), float(values[1])));
    }
    if (polygon.GetCount() > 1 && polygon[polygon.GetCount() - 1].IsEmpty())
        polygon.RemoveAt(polygon.GetCount() - 1);
    const qCTVector<u32> indices = earcut(polygon);

    FILE* out = OpenOutput(options);
    if (!out)
        return 1;
    size_t points = 0;
    for (const EarcutRing& ring : polygon)
        points += ring.GetCount();
    std::fprintf(out, "# %u rings, %zu points, %u triangles\n", polygon.GetCount(), points, indices.GetCount() / 3);
    for (const EarcutRing& ring : polygon)
        for (const qCVec2& p : ring)
            std::fprintf(out, "v %.9g %.9g 0\n", double(p.m_fX), double(p.m_fY));
    for (u32 i = 0; i + 2 < indices.GetCount(); i += 3)
        std::fprintf(out, "f %u %u %u\n", indices[i] + 1, indices[i + 1] + 1, indices[i + 2] + 1);
    return CloseOutput(options, out);
}

int RunHull(int argc, char** argv)
{
    SOptions options;
    if (!ParseOptions(argc, argv, "hull", true, &options))
        return 2;
    std::vector<std::vector<double>> lines;
    if (!ReadNumberLines(options.m_pInput, 3, &lines))
        return 1;
    return options.m_bDouble ? WriteHull<double>(options, lines) : WriteHull<float>(options, lines);
}

namespace
{
// Reads the vertices and faces of an OBJ file into mesh; false with a message naming the file and
// line on anything it cannot use.
bool ReadObj(const char* path, qSTriangleMesh& mesh)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "qgeom: cannot read \"%s\": %s\n", path, std::strerror(errno));
        return false;
    }
    std::string line;
    size_t number = 0;
    std::vector<u32> corners;
    while (std::getline(in, line))
    {
        ++number;
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "v")
        {
            f64 x = 0, y = 0, z = 0;
            if (!(words >> x >> y >> z) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
            {
                std::fprintf(stderr, "qgeom: \"%s\" line %zu: a vertex needs three finite numbers\n", path, number);
                return false;
            }
            mesh.AddVertex()->m_v3Position = qCVec3(f32(x), f32(y), f32(z));
        }
        else if (kind == "f")
        {
            corners.clear();
            std::string corner;
            while (words >> corner)
            {
                char* end = nullptr;
                const long index = std::strtol(corner.c_str(), &end, 10);
                const long count = long(mesh.GetNbVertices());
                const long resolved = index < 0 ? count + index : index - 1;
                if (end == corner.c_str() || (*end && *end != '/') || index == 0 || resolved < 0 || resolved >= count)
                {
                    std::fprintf(stderr, "qgeom: \"%s\" line %zu: \"%s\" names no vertex read so far\n", path, number,
                                 corner.c_str());
                    return false;
                }
                corners.push_back(u32(resolved));
            }
            if (corners.size() < 3)
            {
                std::fprintf(stderr, "qgeom: \"%s\" line %zu: a face needs three corners\n", path, number);
                return false;
            }
            for (size_t i = 1; i + 1 < corners.size(); ++i)
                *mesh.AddTriangles(1) = {{corners[0], corners[i], corners[i + 1]}};
        }
    }
    return true;
}
} // namespace

bool GeomReadObj(const char* path, qSTriangleMesh& mesh)
{
    return ReadObj(path, mesh);
}

int RunSimplify(int argc, char** argv)
{
    SOptions options;
    const char* ratioText = nullptr;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--obj") == 0 && i + 1 < argc)
            options.m_pObj = argv[++i];
        else if (argv[i][0] != '-' && !options.m_pInput)
            options.m_pInput = argv[i];
        else if (!ratioText)
            ratioText = argv[i];
        else
        {
            std::fprintf(stderr, "qgeom simplify: unexpected argument \"%s\"\n", argv[i]);
            return 2;
        }
    }
    char* end = nullptr;
    const f64 ratio = ratioText ? std::strtod(ratioText, &end) : 0.0;
    if (!options.m_pInput || !ratioText || *end || !(ratio > 0.0) || ratio > 1.0)
    {
        std::fprintf(stderr, "usage: qgeom simplify <mesh> <ratio in (0, 1]> [--obj <file>]\n");
        return 2;
    }
    qSTriangleMesh mesh;
    const size_t length = std::strlen(options.m_pInput);
    const bool obj = length >= 4 && strcasecmp(options.m_pInput + length - 4, ".obj") == 0;
    if (!(obj ? ReadObj(options.m_pInput, mesh) : GeomLoadMesh(mesh, options.m_pInput)))
        return 1;
    const u32 before = mesh.GetNbTriangles();
    // The ratio is of triangles here: the target is given as a count, with no vertex ratio.
    qSMeshSimplifySettings settings;
    settings.m_fRatio = 3.4028235e38f;
    settings.m_uTargetCount = u32(f64(before) * ratio);
    if (settings.m_uTargetCount < 3)
        settings.m_uTargetCount = 3;
    mesh.Simplify(mesh, settings);

    FILE* out = OpenOutput(options);
    if (!out)
        return 1;
    std::fprintf(out, "# simplified from %u to %u triangles\n", before, mesh.GetNbTriangles());
    for (const qSVertex& v : mesh.m_vVertices)
        std::fprintf(out, "v %.9g %.9g %.9g\n", double(v.m_v3Position.m_fX), double(v.m_v3Position.m_fY),
                     double(v.m_v3Position.m_fZ));
    for (const qSTriangle& t : mesh.m_vTriangles)
        std::fprintf(out, "f %u %u %u\n", t.m_auIndex[0] + 1, t.m_auIndex[1] + 1, t.m_auIndex[2] + 1);
    return CloseOutput(options, out);
}
