// Static lighting baked into light-map pages: unwrapped objects' lumels lit by point and
// directional lights with ray-traced shadows, ambient occlusion and bounced light, written into
// RGBA8 page images. A tool drives it: it fills the objects, lights and ray caster, then bakes.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/Relocatable.h"
#include "kernel/containers/Vector.h"
#include "maths/Matrix.h"
#include "maths/Vector.h"
#include "platform/Types.h"
#include "render/LightmapMesh.h"

#include <vector>

class qCLmSettings;
class qILmRayCaster;
// One page of the light map: its size, its rectangle packer and the objects placed on it.
struct qSLmPage;

struct qSLmObject
{
    u32 m_uX = 0, m_uY = 0; // place in its page
    const qSLmGrid* m_pGrid = nullptr;
    qCTVector<u32> m_vLumels; // one per filled cell, in cell order
    qCMatrix4 m_mWorld;       // row vectors: p' = p M
    u32 m_uImage = kLmNone;   // page image, none while unplaced
    f32 m_fOffsetU = 0.0f, m_fOffsetV = 0.0f;
};

struct qSLmLumel
{
    qCVec3 m_v3Position;
    qCVec3 m_v3Normal;
    f32 m_fPlane = 0.0f;
    qCColor m_cColor;
    qCColor m_cNextColor;
    u32 m_uSourceId = 0;
    qCTVector<u32> m_vVisible;
    qCTVector<u32> m_vSecond;
    f32 m_fOcclusion = 0.0f;
};

template <>
struct qSIsRelocatable<qSLmLumel> : std::true_type
{
};

struct qSLmPointLight
{
    virtual ~qSLmPointLight() = default;
    qCColor m_cColor;
    f32 m_fAmbient = 0.0f;
    f32 m_fDiffuse = 1.0f;
    u8 m_bCastShadows = 0;
    qCVec3 m_v3Position;
    f32 m_fMinDistance = 0.0f;
    f32 m_fMaxDistance = 10.0f;
};

struct qSLmDirectionalLight
{
    virtual ~qSLmDirectionalLight() = default;
    qCColor m_cColor;
    f32 m_fAmbient = 0.0f;
    f32 m_fDiffuse = 1.0f;
    u8 m_bCastShadows = 0;
    qCVec3 m_v3Direction{0.0f, -1.0f, 0.0f}; // the way the light travels
};

struct qSLmImage
{
    u32 m_uWidth = 0;
    u32 m_uHeight = 0;
    u32 m_uBytesPerPixel = 4;
    std::vector<u8> m_vPixels; // rows from y = 0, pixels r, g, b, a
};

class qCLmBaker
{
public:
    // Pages above this size either way are refused: settings come from files.
    static constexpr u32 kMaxPageSize = 16384;
    // Tries for an occlusion direction above a lumel before the ray is given up.
    static constexpr u32 kMaxDirectionDraws = 10000;

    qCLmBaker() = default;
    ~qCLmBaker();
    qCLmBaker(const qCLmBaker&) = delete;
    qCLmBaker& operator=(const qCLmBaker&) = delete;

    // An object with its lumel grid (not owned, must outlive the bakes) and world matrix. False
    // (reported) without a grid.
    bool AddObject(const qSLmGrid* grid, const qCMatrix4& world);
    // Lights every lumel and writes the pages, one image per page appended to the images. False
    // (reported) for a page size above kMaxPageSize, nothing baked.
    bool Bake(const qCLmSettings& settings);
    // Darkens the colour by the occlusion value over the settings' contrast.
    void ApplyAoContrast(qSLmLumel& lumel) const;

    u32 m_uRayCount = 0;
    qCTVector<qSLmObject*> m_vObjects;
    qCTVector<qSLmImage*> m_vImages;
    std::vector<qSLmPointLight> m_vPointLights;
    std::vector<qSLmDirectionalLight> m_vDirectionalLights;
    qCTVector<qSLmLumel> m_vLumels;
    qILmRayCaster* m_pRayCaster = nullptr;
    const qCLmSettings* m_pSettings = nullptr;

private:
    f32 DrawOffset(); // (draw mod 1000) x 0.001 - 0.5
    bool Blocked(const qCVec3& from, const qCVec3& to, u32 sourceId);
    void DirectLight(qSLmLumel& lumel);
    void AmbientOcclusion(qSLmLumel& lumel);
    void LinkLumels();
    void Gather(qSLmLumel& lumel, u32 pass);
    bool InsertIntoPage(qSLmPage& page, qSLmObject& object);
    void WriteObject(const qSLmObject& object, qSLmImage& image) const;

    u32 m_uRandomState = 1;
};
