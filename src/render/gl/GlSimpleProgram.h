// A small stand-alone GLSL program for client-array drawing: a vertex and a fragment shader with
// the attributes "vPosition", "vColor", "vTexCoord", the sampler "Texture0" and the matrix
// "m4transform".
#pragma once

#include "platform/Types.h"
#include "maths/Matrix.h"
#include "maths/Vector.h"

class qCShader;
class qIGpuResource;

class qCGlSimpleProgram
{
public:
    qCGlSimpleProgram() = default;
    qCGlSimpleProgram(const qCGlSimpleProgram&) = delete;
    qCGlSimpleProgram& operator=(const qCGlSimpleProgram&) = delete;
    ~qCGlSimpleProgram() { Release(); }

    // Compiles and links; on success looks the five names up, uses the program and sets the
    // transform to the identity. A built program answers true at once. Failures only by the result.
    bool Build(const char* vertexSource, const char* fragmentSource);
    // Takes the linked program of a shader variant's GPU object (false when it has none). The
    // variant keeps owning it: Release then only lets go.
    bool Adopt(const qIGpuResource& shader);
    void Use() const;
    // Deletes the program when built.
    void Release();
    bool IsBuilt() const { return m_bInitialised; }
    u32 GetProgram() const { return m_uProgram; }

    void SetTransform(const qCMatrix4& m) const;
    // (a, b, c, d, tx, ty) as rows (a, b, 0, 0), (c, d, 0, 0), (0, 0, 1, 0), (tx, ty, 0, 1).
    void SetTransform2D(f32 a, f32 b, f32 c, f32 d, f32 tx, f32 ty) const;
    void SetUniformVec2(const char* name, const qCVec2& value) const;

    // count lines (2 vertices each) or triangles (3 each); colours (4 floats) and texture
    // coordinates (2 floats) are optional.
    void DrawLines3D(u32 count, const f32* positions, const f32* colours = nullptr, const f32* uvs = nullptr) const;
    void DrawTriangles3D(u32 count, const f32* positions, const f32* colours = nullptr, const f32* uvs = nullptr) const;
    void DrawLines2D(u32 count, const f32* positions, const f32* colours = nullptr, const f32* uvs = nullptr) const;
    void DrawTriangles2D(u32 count, const f32* positions, const f32* colours = nullptr, const f32* uvs = nullptr) const;

    i32 GetPositionLocation() const { return m_iPosition; }
    i32 GetColorLocation() const { return m_iColor; }

private:
    // Looks the five names up, uses the program and sets the identity transform.
    void TakeProgram(u32 program);
    void Draw(u32 mode, u32 vertices, u32 components, const f32* positions, const f32* colours, const f32* uvs) const;

    bool m_bInitialised = false;
    bool m_bAdopted = false;
    u32 m_uProgram = ~0u;
    i32 m_iTexture0 = -1;
    i32 m_iPosition = -1;
    i32 m_iColor = -1;
    i32 m_iTexCoord = -1;
    i32 m_iTransform = -1;
};
