// The commands of qgeom. A command is a function of the arguments after its name that returns the
// program's exit code (0 done, 1 failed, 2 bad usage); each one is one line of the table in
// main.cpp and lives in a source file of its own.
#pragma once

#include "platform/Types.h"

struct qSTriangleMesh;

struct qSGeomCommand
{
    const char* m_pName;
    const char* m_pUsage; // the arguments, for the usage text
    int (*m_pfnRun)(int argc, char** argv);
};

// Starts the reflection (the mesh reads and writes its layers through it).
void GeomStartMeta();
// Writes mesh as a Wavefront OBJ file (positions, normals, texture coordinates, faces); false with
// a message naming path when it cannot be written.
bool GeomWriteObj(const qSTriangleMesh& mesh, const char* path);
// A mesh in an object file (binary for ".ob", text otherwise) whose root holds one mesh.
bool GeomSaveMesh(qSTriangleMesh& mesh, const char* path);
bool GeomLoadMesh(qSTriangleMesh& mesh, const char* path);
// The vertices and faces of an OBJ file; false with a message naming the file and line.
bool GeomReadObj(const char* path, qSTriangleMesh& mesh);

// The sample meshes "Cube" (unit, centred, flat faces) and "Plane" (4 x 4 in XZ, facing +Y).
void GeomBuildSampleCube(qSTriangleMesh& mesh);
void GeomBuildSamplePlane(qSTriangleMesh& mesh);

int GeomShape(int argc, char** argv);
int GeomRoundTrip(int argc, char** argv);
int RunTriangulate(int argc, char** argv);
int RunHull(int argc, char** argv);
int RunSimplify(int argc, char** argv);
int RunNormals(int argc, char** argv);
int RunWeld(int argc, char** argv);
int GeomDraw(int argc, char** argv);
int GeomSamples(int argc, char** argv);
int GeomInfo(int argc, char** argv);
int GeomQuantStats(int argc, char** argv);
int GeomBake(int argc, char** argv);
int GeomPixels(int argc, char** argv);
int GeomAnimPose(int argc, char** argv);
int GeomAnimPlay(int argc, char** argv);
int GeomAnimSamples(int argc, char** argv);
