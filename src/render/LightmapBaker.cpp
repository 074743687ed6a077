/*
 * Computes a colour for each lumel of the added objects and writes the colours into page images.
 * AddObject turns the filled cells of a grid into world-space lumels in one shared list, and each
 * object keeps the indices of its own. Bake then runs direct light, optional occlusion and
 * optional bounce passes over that list, each stage working on the colour the one before left.
 * Last, it packs the objects into pages and copies the colours out. Lights, objects and the ray
 * caster must be in place before Bake.
 */
#include "render/LightmapBaker.h"

#include "kernel/system/Log.h"
#include "maths/Random.h"
#include "render/LightmapSettings.h"
#include "render/LmOctree.h"

#include <algorithm>
#include <cmath>

namespace
{
// Rays per lumel for each shadow-casting point light, so 2000 lumels and one such light cost two
// million rays.
constexpr u32 kLmShadowRays = 1000;
constexpr f32 kLmShadowSpread = 10.0f;   // side of the cube of jittered targets around a point light
constexpr f32 kLmSunDistance = 10000.0f;
constexpr f32 kLmLinkThreshold = 1e-5f;
constexpr f32 kLmFormScale = 5e-4f;

void LmAddScaled(qCColor& to, const qCColor& c, f32 s)
{
    to.m_fR += c.m_fR * s;
    to.m_fG += c.m_fG * s;
    to.m_fB += c.m_fB * s;
    to.m_fA += c.m_fA * s;
}

void LmScale(qCColor& c, f32 s)
{
    c.m_fR *= s;
    c.m_fG *= s;
    c.m_fB *= s;
    c.m_fA *= s;
}

// Share of the emitter's colour that reaches the receiver. Both dot products use the full vector
// between the lumels, and dividing by q cancels its length twice. Two facing lumels with unit
// normals 2 apart, with limit 100, scale 1 and factor 1, give (1 - 4 / 100) x 2 x 2 / 4 x 0.0005 =
// 0.00048. Lumels at the same place, beyond the limit or facing away give 0. Swapping the two
// lumels gives the same result.
f32 LmFormFactor(const qSLmLumel& e, const qSLmLumel& r, f32 scale, f32 factor, f32 limit)
{
    const qCVec3 d = e.m_v3Position - r.m_v3Position;
    const f32 q = d.GetSquaredNorm();
    if (q <= 0.0f || q > limit)
        return 0.0f;
    const f32 atReceiver = d.Dot(r.m_v3Normal);
    const f32 atEmitter = -d.Dot(e.m_v3Normal);
    if (atReceiver <= 0.0f || atEmitter <= 0.0f)
        return 0.0f;
    return (1.0f - std::clamp(q / (scale * limit), 0.0f, 1.0f)) * atReceiver * atEmitter * factor / q * kLmFormScale;
}

// Truncates and does not round: 0.5 becomes 127.5 and is stored as 127. The range is checked first
// because converting an out-of-range float to u8 is undefined.
u8 LmChannel(f32 value)
{
    const f32 v = value * 255.0f;
    if (!(v > 0.0f))
        return 0; // negative or NaN
    return v >= 255.0f ? 255 : u8(v);
}
} // namespace

struct qSLmPage
{
    u32 m_uWidth;
    u32 m_uHeight;
    qCLmRectPacker m_oPacker;
    qCTVector<qSLmObject*> m_vObjects;

    qSLmPage(u32 w, u32 h) : m_uWidth(w), m_uHeight(h), m_oPacker(0, 0, w, h) {}
};

// The baker owns its objects and images, so pointers taken from either list end with it. The grids
// and the ray caster are left alone.
qCLmBaker::~qCLmBaker()
{
    for (qSLmObject* o : m_vObjects)
        delete o;
    for (qSLmImage* i : m_vImages)
        delete i;
}

bool qCLmBaker::AddObject(const qSLmGrid* grid, const qCMatrix4& world)
{
    if (!grid)
    {
        qLogError("light-map baker: object %u has no lumel grid; not added", m_vObjects.GetCount());
        return false;
    }
    auto* object = new qSLmObject;
    object->m_pGrid = grid;
    object->m_mWorld = world;
    m_vObjects.Append(object);

    // Normals go through the inverse transpose: the cofactors of the upper 3 x 3 over its determinant.
    const auto& m = world.m_af;
    f32 n[3][3];
    for (u32 r = 0; r < 3; ++r)
        for (u32 c = 0; c < 3; ++c)
        {
            // Taking the next two rows and columns cyclically gives each cofactor its sign without
            // a separate factor. A scale of 2 along x gives cofactor 1 and determinant 2, so
            // normals are scaled by 0.5 along x.
            const u32 r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            n[r][c] = m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1];
        }
    const f32 det = m[0][0] * n[0][0] + m[0][1] * n[0][1] + m[0][2] * n[0][2];
    // A flattening matrix has determinant 0; its cofactors are then used undivided, which avoids a
    // division by zero.
    if (det != 0.0f)
        for (auto& row : n)
            for (f32& v : row)
                v /= det;

    for (const qSLmCell& cell : grid->m_vCells)
    {
        if (!cell.m_bFilled)
            continue;
        const qCVec3& p = cell.m_v3Position;
        const qCVec3& cn = cell.m_v3Normal;
        qSLmLumel* lumel = m_vLumels.AppendDefault();
        for (u32 k = 0; k < 3; ++k)
        {
            lumel->m_v3Position[k] = p.m_fX * m[0][k] + p.m_fY * m[1][k] + p.m_fZ * m[2][k] + m[3][k];
            lumel->m_v3Normal[k] = cn.m_fX * n[0][k] + cn.m_fY * n[1][k] + cn.m_fZ * n[2][k];
        }
        lumel->m_fPlane = lumel->m_v3Normal.Dot(lumel->m_v3Position);
        lumel->m_uSourceId = cell.m_uSourceTriangle;
        // An index and not a pointer, so it stays right while later objects append more lumels.
        // WriteObject relies on these being in cell order.
        object->m_vLumels.Append(m_vLumels.GetCount() - 1);
    }
    return true;
}

// Gives -0.5 to 0.499 in steps of 0.001. All sampling draws from the one random state, so changing
// the number or order of draws changes every later sample.
f32 qCLmBaker::DrawOffset()
{
    return f32(RandomStep(m_uRandomState) % 1000) * 0.001f - 0.5f;
}

// Without a ray caster nothing blocks, so lights count as fully visible; the ray is counted all
// the same.
bool qCLmBaker::Blocked(const qCVec3& from, const qCVec3& to, u32 sourceId)
{
    ++m_uRayCount;
    if (!m_pRayCaster)
        return false;
    qSLmRay ray;
    ray.Setup(from, to, sourceId);
    return m_pRayCaster->Intersect(ray);
}

void qCLmBaker::DirectLight(qSLmLumel& lumel)
{
    // With no lights at all the lumels start white, so a bake of occlusion alone still shows
    // something to darken.
    if (m_vPointLights.empty() && m_vDirectionalLights.empty())
    {
        lumel.m_cColor = qCColor(1, 1, 1, 1);
        return;
    }
    lumel.m_cColor = qCColor(0, 0, 0, 1);
    for (const qSLmPointLight& light : m_vPointLights)
    {
        f32 visible = 1.0f;
        if (light.m_bCastShadows)
        {
            u32 open = 0;
            for (u32 i = 0; i < kLmShadowRays; ++i)
            {
                // Each ray aims at a random point in a cube around the light, from -5 to 4.99 on
                // each axis, which gives soft shadow edges. If 250 of the 1000 rays are open, the
                // light counts at a quarter.
                qCVec3 target = light.m_v3Position;
                for (u32 k = 0; k < 3; ++k)
                    target[k] += DrawOffset() * kLmShadowSpread;
                open += Blocked(lumel.m_v3Position, target, lumel.m_uSourceId) ? 0u : 1u;
            }
            visible = f32(open) / f32(kLmShadowRays);
            if (visible <= 0.0f)
                continue;
        }
        const qCVec3 toLight = light.m_v3Position - lumel.m_v3Position;
        const f32 d = toLight.GetNorm();
        const f32 minD = light.m_fMinDistance, maxD = light.m_fMaxDistance;
        // Distances are clamped into the light's range: with minimum 2 and maximum 10, a distance
        // of 4 gives (10 - 4) / 8 = 0.75, and beyond 10 gives 0.
        const f32 dc = d <= minD ? minD : std::min(d, maxD);
        // Equal distances leave no fall-off range: full strength inside, nothing beyond.
        const f32 falloff = maxD != minD ? (maxD - dc) / (maxD - minD) : (d <= minD ? 1.0f : 0.0f);
        // A lumel exactly at the light has no direction to it, so only the ambient part is left.
        const qCVec3 l = d > 0.0f ? toLight / d : qCVec3();
        const f32 k = std::max(0.0f, l.Dot(lumel.m_v3Normal)) * light.m_fDiffuse + light.m_fAmbient;
        LmAddScaled(lumel.m_cColor, light.m_cColor, k * falloff * visible);
    }
    for (const qSLmDirectionalLight& light : m_vDirectionalLights)
    {
        // The light travels along its direction, so the ray goes against it. A blocked light adds
        // nothing, not even its ambient part.
        if (light.m_bCastShadows &&
            Blocked(lumel.m_v3Position, lumel.m_v3Position - light.m_v3Direction * kLmSunDistance, lumel.m_uSourceId))
            continue;
        const f32 k =
            std::max(0.0f, -light.m_v3Direction.Dot(lumel.m_v3Normal)) * light.m_fDiffuse + light.m_fAmbient;
        LmAddScaled(lumel.m_cColor, light.m_cColor, k);
    }
}

// Multiplies the lumel's colour by 1 minus the mean occlusion of its rays, so the direct light
// must already be there. Rays that miss add 0, and rays for which no direction was found still
// count in the divisor.
void qCLmBaker::AmbientOcclusion(qSLmLumel& lumel)
{
    const f32 maxDistance = m_pSettings->m_fAoDistanceMax;
    const u32 rays = m_pSettings->m_uAoRaysCount;
    if (rays == 0)
        return; // no rays: 1 - sum / rays would be 0 / 0
    const qCVec3& n = lumel.m_v3Normal;
    f32 sum = 0.0f;
    for (u32 r = 0; r < rays; ++r)
    {
        qCVec3 v;
        bool found = false;
        // A lumel with a (near) zero normal has no hemisphere: its draws are bounded.
        for (u32 tries = 0; tries < kMaxDirectionDraws && !found; ++tries)
        {
            for (u32 k = 0; k < 3; ++k)
                v[k] = DrawOffset() * 2.0f;
            // Keeping only points inside the unit ball avoids favouring the cube's corners. The
            // lower bound on the dot product also rules out a zero vector, which the division
            // below could not take.
            found = v.GetSquaredNorm() <= 1.0f && v.Dot(n) >= 1e-4f;
        }
        if (!found)
            continue;
        v /= v.GetNorm();
        ++m_uRayCount;
        if (!m_pRayCaster)
            continue;
        qSLmRay ray;
        ray.Setup(lumel.m_v3Position, lumel.m_v3Position + v * (2.0f * maxDistance), lumel.m_uSourceId);
        if (!m_pRayCaster->Intersect(ray))
            continue;
        const f32 w = (ray.GetHitPoint() - lumel.m_v3Position).GetNorm();
        qCVec3 hitNormal;
        ray.GetHitNormal(hitNormal);
        const f32 h = std::min(w * w, maxDistance) / maxDistance;
        const f32 g = std::clamp(-hitNormal.Dot(v), 0.0f, 1.0f);
        const f32 i = std::clamp(v.Dot(n), 0.0f, 1.0f);
        sum += 1.0f - i * h * g;
    }
    LmScale(lumel.m_cColor, 1.0f - sum / f32(rays));
}

// Tests each pair once and links both ways, since the form factor is symmetric and one ray serves
// both directions. The work grows with the square of the lumel count: 1000 lumels make 499500
// pairs. The test uses scale 1, as in the first pass.
void qCLmBaker::LinkLumels()
{
    const f32 factor = m_pSettings->m_fGiEmissiveFactor;
    const f32 limit = m_pSettings->m_fGiDistanceMax * m_pSettings->m_fGiDistanceMax;
    const u32 n = m_vLumels.GetCount();
    for (u32 i = 0; i < n; ++i)
        for (u32 j = i + 1; j < n; ++j)
        {
            qSLmLumel& a = m_vLumels[i];
            qSLmLumel& b = m_vLumels[j];
            if (LmFormFactor(b, a, 1.0f, factor, limit) <= kLmLinkThreshold)
                continue;
            if (Blocked(a.m_v3Position, b.m_v3Position, a.m_uSourceId))
                continue;
            a.m_vVisible.Append(j);
            b.m_vVisible.Append(i);
        }
}

void qCLmBaker::Gather(qSLmLumel& lumel, u32 pass)
{
    const f32 scale = f32(pass + 1) * f32(pass + 1);
    const f32 factor = m_pSettings->m_fGiEmissiveFactor;
    const f32 limit = m_pSettings->m_fGiDistanceMax * m_pSettings->m_fGiDistanceMax;
    lumel.m_cNextColor = lumel.m_cColor;
    for (u32 e : lumel.m_vVisible)
    {
        const qSLmLumel& emitter = m_vLumels[e];
        const f32 ff = LmFormFactor(emitter, lumel, scale, factor, limit);
        if (ff > 0.0f)
            LmAddScaled(lumel.m_cNextColor, emitter.m_cColor, ff);
    }
}

// On failure neither page nor object changes, so Bake can try the next page. The offsets are
// fractions of the page: x = 256 on a page 1024 wide gives 0.25.
bool qCLmBaker::InsertIntoPage(qSLmPage& page, qSLmObject& object)
{
    const u32 w = object.m_pGrid->m_uWidth, h = object.m_pGrid->m_uHeight;
    u32 x = 0, y = 0;
    if (!page.m_oPacker.FindPlace(w, h, x, y))
        return false;
    object.m_uX = x;
    object.m_uY = y;
    page.m_oPacker.Add({x, y, w, h});
    object.m_fOffsetU = f32(x) / f32(page.m_uWidth);
    object.m_fOffsetV = f32(y) / f32(page.m_uHeight);
    page.m_vObjects.Append(&object);
    return true;
}

// Counter i moves only on filled cells, matching the order in which AddObject made the lumels, so
// the grid's filled marks must not change in between. With a grid 5 wide, cell 13 lands at column
// 3, row 2 of the object's place.
void qCLmBaker::WriteObject(const qSLmObject& object, qSLmImage& image) const
{
    const qSLmGrid& grid = *object.m_pGrid;
    u32 i = 0;
    for (u32 j = 0; j < grid.m_vCells.GetCount(); ++j)
    {
        if (!grid.m_vCells[j].m_bFilled)
            continue;
        const qCColor& c = m_vLumels[object.m_vLumels[i]].m_cColor;
        const u32 px = object.m_uX + j % grid.m_uWidth, py = object.m_uY + j / grid.m_uWidth;
        u8* pixel = &image.m_vPixels[(u64(py) * image.m_uWidth + px) * 4];
        pixel[0] = LmChannel(c.m_fR);
        pixel[1] = LmChannel(c.m_fG);
        pixel[2] = LmChannel(c.m_fB);
        pixel[3] = 255;
        ++i;
    }
}

bool qCLmBaker::Bake(const qCLmSettings& settings)
{
    // A page above the cap would need more than a gigabyte of pixels; settings come from files. A
    // page of 0 is allowed: nothing fits it and its objects stay unplaced.
    if (settings.m_uPageWidth > kMaxPageSize || settings.m_uPageHeight > kMaxPageSize)
    {
        qLogError("light-map baker: page size %u x %u is above %u; nothing baked", settings.m_uPageWidth,
                  settings.m_uPageHeight, kMaxPageSize);
        return false;
    }
    m_uRayCount = 0;
    // The pointer is kept after the bake and ApplyAoContrast reads through it, so the settings
    // must live until the last such call.
    m_pSettings = &settings;
    m_uRandomState = 1; // the same scene bakes the same pages every time

    for (qSLmLumel& lumel : m_vLumels)
        DirectLight(lumel);
    // Occlusion comes before the bounce passes, so darkened lumels also send out less light.
    if (settings.m_bAmbientOc)
        for (qSLmLumel& lumel : m_vLumels)
            AmbientOcclusion(lumel);
    if (settings.m_bGlobalIllum)
    {
        LinkLumels();
        for (u32 pass = 0; pass < settings.m_uGiPassCount; ++pass)
        {
            for (qSLmLumel& lumel : m_vLumels)
                Gather(lumel, pass);
            // Colours are taken over only when the whole pass is done; doing it in the loop above
            // would let later lumels gather light of the same pass.
            for (qSLmLumel& lumel : m_vLumels)
                lumel.m_cColor = lumel.m_cNextColor;
        }
    }

    std::vector<qSLmPage*> pages;
    for (u32 oi = 0; oi < m_vObjects.GetCount(); ++oi)
    {
        qSLmObject* object = m_vObjects[oi];
        bool placed = false;
        // First fit: an object goes to the earliest page with room, and a new page is opened only
        // when none has any.
        for (qSLmPage* page : pages)
            if ((placed = InsertIntoPage(*page, *object)))
                break;
        if (!placed)
        {
            pages.push_back(new qSLmPage(settings.m_uPageWidth, settings.m_uPageHeight));
            if (!InsertIntoPage(*pages.back(), *object))
                qLogWarn("light-map baker: object %u (%u x %u lumels) is larger than a %u x %u page; not baked",
                         oi, object->m_pGrid->m_uWidth, object->m_pGrid->m_uHeight,
                         settings.m_uPageWidth, settings.m_uPageHeight);
        }
    }
    const u32 width = pages.empty() ? 0 : pages.front()->m_uWidth;
    const u32 height = pages.empty() ? 0 : pages.front()->m_uHeight;
    for (qSLmPage* page : pages)
    {
        auto* image = new qSLmImage;
        image->m_uWidth = width;
        image->m_uHeight = height;
        // Pixels no lumel covers stay 0 in all four channels, while written ones have alpha 255.
        image->m_vPixels.assign(u64(image->m_uWidth) * image->m_uHeight * 4, 0);
        m_vImages.Append(image);
        for (qSLmObject* object : page->m_vObjects)
        {
            // The index counts all images in the list, including those of earlier bakes.
            object->m_uImage = m_vImages.GetCount() - 1;
            WriteObject(*object, *image);
        }
        delete page;
    }
    return true;
}

// Occlusion 0.2 with contrast 0.5 gives a share of 0.4, so the colour is scaled by 0.6. Before the
// first bake the default settings supply the contrast.
void qCLmBaker::ApplyAoContrast(qSLmLumel& lumel) const
{
    const f32 contrast = m_pSettings ? m_pSettings->m_fAoContrast : qCLmSettings().m_fAoContrast;
    // A contrast of 0 or less turns any occlusion into full darkness.
    const f32 share = contrast > 0.0f ? std::clamp(lumel.m_fOcclusion / contrast, 0.0f, 1.0f)
                                      : (lumel.m_fOcclusion > 0.0f ? 1.0f : 0.0f);
    LmScale(lumel.m_cColor, 1.0f - share);
}
