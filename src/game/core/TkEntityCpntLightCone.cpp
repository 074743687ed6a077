/*
 * Drives a cone mesh and its shader parameters from the first spot light found on the same entity.
 * ResolveLinks creates five parameters and puts clones of them into the material overrides that
 * lack them; LastUpdate, registered only while the component is active, computes the values and
 * sends them through Write to the originals and the clones. ReleaseParams undoes the setup and
 * runs on unresolve, on destruction and before each new resolve.
 */
#include "game/core/TkEntityCpntLightCone.h"

#include "entity/EntityCategories.h"
#include "entity/Entity.h"
#include "entity/graphics/EntityCpntLight.h"
#include "game/core/TkGlobalResources.h"
#include "meta/MetaClass.h"
#include "render/MaterialOverride.h"
#include "render/ShaderParam.h"
#include "render/ShaderParamSet.h"

#include <cmath>

namespace
{
void FillLightConeSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Light Cone"_qs);
    metaClass->SetVersion(1, 0);
    AddCategory(meta, GetEntityCpntCategory("Graphic"));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntLightConeSettings, qCEntityCpnt3dGraphicObjectSettings, MetaClassOption_NoCopy,
                      &FillLightConeSettings)
// No copy: the 3D graphic object base is not copyable (its node and drawable are its own alone).
Q_META_CLASS_REGISTER(qCTkEntityCpntLightCone, qCEntityCpnt3dGraphicObject, MetaClassOption_NoCopy, nullptr)

const qIMetaClass* qCTkEntityCpntLightConeSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntLightCone::s_pMetaClass;
}

qCTkEntityCpntLightCone::~qCTkEntityCpntLightCone()
{
    ReleaseParams();
}

void qCTkEntityCpntLightCone::ResolveLinks()
{
    qCEntityCpnt3dGraphicObject::ResolveLinks();
    // A second resolve without an unresolve between would otherwise leak the five parameters and
    // lose track of the clones.
    ReleaseParams();
    m_apParams[0] = new qCFloatShaderParam;
    m_apParams[1] = new qCVec3ShaderParam;
    m_apParams[2] = new qCVec3ShaderParam;
    m_apParams[3] = new qCVec4ShaderParam;
    m_apParams[4] = new qCFloatShaderParam;
    // The order must match both the types created above and the indices LastUpdate passes to
    // Write: index 3, for instance, is the colour and a four-component vector.
    const qCHashId* names[5] = {&GetTkLightIntensityId(), &GetTkLightDirectionId(), &GetTkLightPositionId(),
                                &GetTkLightColorId(), &GetTkLightLengthId()};
    for (u32 i = 0; i < 5; ++i)
        m_apParams[i]->SetName(*names[i]);
    // The overrides are the component's own: their count does not change while linked.
    for (const qCMaterialOverride& override : GetOverrides())
    {
        auto& set = const_cast<qCShaderParamSet&>(override.m_oPxParams);
        for (qIShaderParam* param : m_apParams)
        {
            // An override that already has a parameter of this name keeps its own value: it gets
            // no clone, so Write never reaches it.
            if (set.FindParam(param->GetName()))
                continue;
            qIShaderParam* copy = param->Clone();
            set.AppendParam(copy);
            m_vAdded.Append(copy);
            m_vAddedTo.Append(&set);
        }
    }
}

void qCTkEntityCpntLightCone::ReleaseParams()
{
    // m_vAdded and m_vAddedTo run in parallel: entry i of one is the clone, entry i of the other
    // the set holding it. Clearing both and nulling the parameters makes a repeated call harmless.
    for (u32 i = 0; i < m_vAdded.GetCount(); ++i)
        m_vAddedTo[i]->RemoveParam(m_vAdded[i]);
    m_vAdded.Clear();
    m_vAddedTo.Clear();
    for (qIShaderParam*& param : m_apParams)
    {
        delete param;
        param = nullptr;
    }
}

void qCTkEntityCpntLightCone::UnresolveLinks()
{
    // Done before the base unresolves, while the overrides' sets are still as ResolveLinks found
    // them.
    ReleaseParams();
    qCEntityCpnt3dGraphicObject::UnresolveLinks();
}

void qCTkEntityCpntLightCone::OnActivate()
{
    qCEntityCpnt3dGraphicObject::OnActivate();
    m_bConeActive = true;
    RegisterLastUpdate(kLastUpdatePriority);
}

void qCTkEntityCpntLightCone::OnDeactivate()
{
    if (m_bConeActive)
    {
        m_bConeActive = false;
        UnregisterLastUpdate(kLastUpdatePriority);
    }
    qCEntityCpnt3dGraphicObject::OnDeactivate();
}

template <class T>
void qCTkEntityCpntLightCone::Write(u32 index, const T& value)
{
    // The cast gives null when T does not fit the parameter at this index, or when there is none
    // outside the linked period; nothing is written then.
    auto* param = dynamic_cast<qCTShaderParam<T>*>(m_apParams[index]);
    if (!param)
        return;
    param->SetValue(value);
    for (qIShaderParam* copy : m_vAdded)
        if (copy->GetName().GetId() == param->GetName().GetId())
            if (auto* typed = dynamic_cast<qCTShaderParam<T>*>(copy))
                typed->SetValue(value);
}

void qCTkEntityCpntLightCone::LastUpdate(const qSTime&)
{
    if (!m_pEntity)
        return;
    const qCQuaternion& q = m_pEntity->GetRotation();
    const f32 x = q.m_fX, y = q.m_fY, z = q.m_fZ, w = q.m_fW;
    // This is the entity's negated local z axis, taken straight from the quaternion; without
    // rotation it is (0, 0, -1).
    qCVec3 direction(-2.0f * (x * z + y * w), -2.0f * (y * z - x * w), -(1.0f - 2.0f * (x * x + y * y)));
    direction.Normalize();

    qCEntityCpntSpotLight* spot = nullptr;
    for (qIEntityCpnt* cpnt : m_pEntity->GetCpnts())
        if ((spot = dynamic_cast<qCEntityCpntSpotLight*>(cpnt)) != nullptr)
            break;
    // Without a spot light the cone keeps its last scale and parameter values.
    if (!spot)
        return;
    const qC3dSpotLight& light = spot->GetSpotLight();
    const f32 range = light.m_fDistMax;
    // The angle is used as the half angle in radians: 0.5 with a range of 10 gives a radius of
    // about 5.46. As the mesh has unit radius and length, these are directly the scale.
    const f32 radius = std::tan(light.m_fAngle) * range;
    // The scale node marks itself dirty only when the scale changes.
    SetScale(qCVec3(radius, radius, range));

    Write<f32>(0, light.m_fDiffuseIntensity);
    Write<qCVec3>(1, direction);
    Write<qCVec3>(2, m_pEntity->GetPosition());
    const qCColor& c = light.m_cColor;
    // The power of 2.2 takes the colour from gamma to linear space: 0.5 becomes about 0.22. Alpha
    // is fixed at 1.
    Write<qCVec4>(3, qCVec4(std::pow(c.m_fR, 2.2f), std::pow(c.m_fG, 2.2f), std::pow(c.m_fB, 2.2f), 1.0f));
    Write<f32>(4, range);
}
