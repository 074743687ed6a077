// Cube-map textures: six ordinary face textures named by a small ".cmap" object file. The GPU
// cube map is built from the faces' CPU pixels, so faces are loaded keeping them.
#pragma once

#include "render/Texture.h"

class qCCubeMapTexture : public qIGpuResource
{
    Q_META_CLASS(qCCubeMapTexture, 0x0CB8F782u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    static constexpr u32 kFaceCount = 6;

    qCCubeMapTexture() = default;
    ~qCCubeMapTexture() override;

    // Per face: the folder and the file of its texture (empty strings for none).
    bool Serialize(qISerializer& s) override;
    bool LoadsCookedCopy() const override { return true; }
    bool CreateApiObject() override;
    bool ReleaseApiObject() override;
    bool Restore() override;
    // A cube map that failed stays without faces.
    void MarkMissing() override { m_bMissing = true; }
    void Reset() override;

    qCTexturePtr m_aFaces[kFaceCount];
};

using qCCubeMapTexturePtr = qCTResourcePtr<qCCubeMapTexture>;

qCTLibrary<qCCubeMapTexture>& GetCubeMapLibrary();

// A counted cube-map member of another object: the folder and file of its path (empty: null).
bool SerializeCubeMapPtr(qISerializer& s, qCCubeMapTexturePtr& cubeMap);
// "<null rsc ptr>" or "CubeMap[" + the six face descriptions separated by ", " + "]".
void AppendCubeMapDescription(const qCCubeMapTexture* cubeMap, qCTString<>& out);
void AppendCubeMapDescription(const qCCubeMapTexture* cubeMap, qCTString<qCharW>& out);
