// qgeom's geometry algorithm commands, each writing Wavefront OBJ (to stdout, or to the file
// after --obj):
//
//     qgeom triangulate <rings file> [--obj <file>]         ear-clipping triangulation
//     qgeom hull <points file> [--double] [--obj <file>]    convex hull (single precision unless --double)
//
// A rings file holds one "x y" point per line; an empty line ends a ring, ring 0 is the outline
// and the others are holes. A points file holds one "x y z" point per line. Lines starting with
// '#' are comments. Each command takes argv[0] = its own name and its arguments after it.
#include "maths/triangulation/Earcut.h"
#include "partitioning/hull/QuickHull.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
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
bool ParseOptions(int argc, char** argv, bool allowDouble, SOptions* options)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--obj") == 0 && i + 1 < argc)
            options->m_pObj = argv[++i];
        else if (allowDouble && std::strcmp(argv[i], "--double") == 0)
            options->m_bDouble = true;
        else if (argv[i][0] != '-' && !options->m_pInput)
            options->m_pInput = argv[i];
        else
        {
            std::fprintf(stderr, "qgeom %s: unexpected argument \"%s\"\n", argv[0], argv[i]);
            return false;
        }
    }
    if (!options->m_pInput)
    {
        std::fprintf(stderr, "usage: qgeom %s <%s file>%s [--obj <file>]\n", argv[0],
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
    if (!ParseOptions(argc, argv, false, &options))
        return 2;
    std::vector<std::vector<double>> lines;
    if (!ReadNumberLines(options.m_pInput, 2, &lines))
        return 1;
    EarcutPolygon polygon(1);
    for (const std::vector<double>& values : lines)
    {
        if (values.empty())
        {
            if (!polygon.back().empty())
                polygon.emplace_back();
            continue;
        }
        polygon.back().push_back({float(values[0]), float(values[1])});
    }
    if (polygon.size() > 1 && polygon.back().empty())
        polygon.pop_back();
    const std::vector<uint32_t> indices = earcut(polygon);

    FILE* out = OpenOutput(options);
    if (!out)
        return 1;
    size_t points = 0;
    for (const EarcutRing& ring : polygon)
        points += ring.size();
    std::fprintf(out, "# %zu rings, %zu points, %zu triangles\n", polygon.size(), points, indices.size() / 3);
    for (const EarcutRing& ring : polygon)
        for (const EarcutPoint& p : ring)
            std::fprintf(out, "v %.9g %.9g 0\n", double(p.x), double(p.y));
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        std::fprintf(out, "f %u %u %u\n", indices[i] + 1, indices[i + 1] + 1, indices[i + 2] + 1);
    return CloseOutput(options, out);
}

int RunHull(int argc, char** argv)
{
    SOptions options;
    if (!ParseOptions(argc, argv, true, &options))
        return 2;
    std::vector<std::vector<double>> lines;
    if (!ReadNumberLines(options.m_pInput, 3, &lines))
        return 1;
    return options.m_bDouble ? WriteHull<double>(options, lines) : WriteHull<float>(options, lines);
}
