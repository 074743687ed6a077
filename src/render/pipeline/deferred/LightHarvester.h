// The light harvester collects, once per frame, the scene's lights the frame needs: deferred
// records per light kind for the deferred lights layer, and forward records in four fixed pools
// for forward-lit draws and the shadow managers. Hidden lights are culled away.
#pragma once

#include "kernel/containers/Vector.h"
#include "meta/ClassRegistration.h"
#include "render/pipeline/layers/RenderPass.h"
#include "render/scenegraph/Light.h"

class qCCamera;
class qIRenderCuller;
class qIShadowManager;
struct qSScenePartitionSet;

// One deferred light of the frame: what the light filled in, and what the harvester adds.
struct qSLightDescription
{
    // The light's own record, over the harvester's defaults.
    qSLightRenderData m_oData;
    const qC3dLightBase* m_pLight = nullptr;
    // Entry of the kind's light type material list (0: the default).
    u8 m_uMaterialIndex = 0;
    // Directional lights are drawn in this order.
    i8 m_iDrawOrder = 0;
    // The light's forward record this frame, or null.
    qSForwardLightData* m_pForward = nullptr;
};

// The defaults a light's record starts from.
qSLightRenderData MakeDefaultLightRenderData();
// The forward record of light (its world matrix: row 2 the axis, row 3 the position): the fields
// every kind shares, then the light's kind's own; the others keep what the record held.
void FillForwardLightData(const qC3dLightBase& light, const qSLightRenderData& data, qSForwardLightData& out);

class qCLightHarvester
{
    Q_META_CLASS(qCLightHarvester, 0x141E4A2Au)

public:
    qCLightHarvester() = default;
    qCLightHarvester(const qCLightHarvester&) = default;
    qCLightHarvester& operator=(const qCLightHarvester&) = default;
    virtual ~qCLightHarvester() = default;

    // The frame's lists and pools from the scene's lights.
    void Harvest();

    const qCTVector<qSLightDescription>& GetLights(i32 kind) const { return m_avLights[kind & 3]; }
    qSForwardLightPools& GetForwardPools() { return m_oPools; }
    const qSForwardLightPools& GetForwardPools() const { return m_oPools; }
    bool HasNoLights() const { return m_bNoLights; }

    qIShadowManager* m_pShadowManager = nullptr;
    qIRenderCuller* m_pCuller = nullptr;
    const qSScenePartitionSet* m_pSceneLights = nullptr;
    qCCamera* m_pReferenceCamera = nullptr;

    // True when the culler rejects the light: the sphere of its world position and range; the cone
    // of its world position, normalised world Z axis, range and half angle; the world shadow box
    // of a directional light of mode 0 lit only in its extent (false for any other directional
    // light).
    bool IsOmniCulled(const qC3dOmniLight& light) const;
    bool IsSpotCulled(const qC3dSpotLight& light) const;
    bool IsDirectionalShadowCulled(const qC3dDirectionalLight& light) const;
    // In place, not stable: ascending draw order; descending diffuse intensity.
    static void SortDescriptionsByOrder(qCTVector<qSLightDescription>& descriptions);
    static void SortDescriptionsByIntensity(qCTVector<qSLightDescription>& descriptions);

private:
    template <class TLight>
    void Gather(const qCTNodeList<TLight, 0>& lights, i32 kind);
    bool PassesCulling(const qC3dLightBase& light, i32 kind) const;

    qSForwardLightPools m_oPools;
    bool m_bNoLights = false;
    // Ambient, directional, spot, omni.
    qCTVector<qSLightDescription> m_avLights[4];
};

// The names of the forward light-array parameters and their hash ids.
struct qSForwardLightArrayNames
{
    const char* m_pName;
    u32 m_uHashId;
};
const qSForwardLightArrayNames* GetForwardLightArrayNames(u32& count);
