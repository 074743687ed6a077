/*
 * Keeps two transforms for one object: the stored one in the base class and that of the graph node
 * carrying the particles. Entering a scene hangs the node under the scene root, copies the stored
 * position and rotation onto it and attaches the drawable; leaving takes both off again. While in
 * a scene, SetPosition and SetRotation write to both.
 */
#include "effects/particles/BasicParticleHolderGo.h"

#include "game_framework/GameScene.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "maths/OBox.h"
#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qCBasicParticleHolderGo, qCPosRotGo, MetaClassOption_NoCopy,
                      &qCBasicParticleHolderGo::_RegisterMembers)

void qCBasicParticleHolderGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Basic particle holder"_qs);
    // Its own editor category besides the listing tag; the category comes with no icon.
    static const qCMetaClassCategory s_Internal("Internal"_qs, qCTStringRef<qChar>());
    SetClassCategory(meta, s_Internal);
    DeclareClassInternal(meta);
}

// The drawable names this object as its owner, so a pick on the particles finds the holder.
qCBasicParticleHolderGo::qCBasicParticleHolderGo()
{
    m_oHolder.SetOwner(this, GetStaticMetaClass());
}

qCBasicParticleHolderGo::~qCBasicParticleHolderGo()
{
    // Node and drawable are members, so they are unlinked before they are destroyed. After
    // OnExitScene both tests fail and nothing is undone twice.
    if (m_oHolder.GetNode())
        m_oNode.Detach3dObject(&m_oHolder);
    if (m_oNode.GetParent())
        m_oNode.RemoveFromParent();
}

bool qCBasicParticleHolderGo::Serialize(qISerializer& s)
{
    if (!qCPosRotGo::Serialize(s) || !m_oHolder.Serialize(s))
        return false;
    // The locals start with the node's values, which is what saving writes. Loading overwrites
    // them and touches the node only after every read succeeded, so a short stream leaves its
    // transform alone.
    qCQuaternion rotation = m_oNode.GetRotation();
    qCVec3 scale = m_oNode.GetScale();
    qCVec3 position = m_oNode.GetPosition();
    if (!s.SerializeFloat(rotation.m_fX, nullptr) || !s.SerializeFloat(rotation.m_fY, nullptr) ||
        !s.SerializeFloat(rotation.m_fZ, nullptr) || !s.SerializeFloat(rotation.m_fW, nullptr) ||
        !scale.Serialize(s) || !position.Serialize(s))
        return false;
    if (!s.IsSaving())
    {
        // The setters mark the node dirty only when a value changed.
        m_oNode.SetRotation(rotation);
        m_oNode.SetScale(scale);
        m_oNode.SetPosition(position);
    }
    return true;
}

void qCBasicParticleHolderGo::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    if (qCGameScene* scene = GetScene(); scene && !m_oNode.GetParent())
        scene->GetSceneGraph().GetRoot().AddChild(&m_oNode);
    // The stored position and rotation replace those loaded with the node. Scale is not set here,
    // so the loaded scale stays.
    m_oNode.SetPosition(qCPosRotGo::GetPosition());
    m_oNode.SetRotation(qCPosRotGo::GetRotation());
    if (!m_oHolder.GetNode())
        m_oNode.Attach3dObject(&m_oHolder);
}

void qCBasicParticleHolderGo::OnExitScene()
{
    qCPosRotGo::OnExitScene();
    if (m_oHolder.GetNode())
        m_oNode.Detach3dObject(&m_oHolder);
    if (m_oNode.GetParent())
        m_oNode.RemoveFromParent();
}

void qCBasicParticleHolderGo::GetDebugBox(qCOBox3& out) const
{
    out = qCOBox3(qCMatrix4::Identity, IsInScene() ? m_oHolder.GetLocalBox() : qCBox3::Empty);
}

void qCBasicParticleHolderGo::SetPosition(const qCVec3& position)
{
    qCPosRotGo::SetPosition(position);
    // Does nothing outside a scene; OnEnterScene then brings the stored position to the node.
    SetWorldPosition(position);
}

void qCBasicParticleHolderGo::SetRotation(const qCQuaternion& rotation)
{
    qCPosRotGo::SetRotation(rotation);
    SetWorldRotation(rotation);
}

void qCBasicParticleHolderGo::SetWorldPosition(const qCVec3& position)
{
    if (IsInScene())
        m_oNode.SetPosition(position);
}

void qCBasicParticleHolderGo::SetWorldRotation(const qCQuaternion& rotation)
{
    if (IsInScene())
        m_oNode.SetRotation(rotation);
}

qCVec3 qCBasicParticleHolderGo::GetWorldPosition() const
{
    // Read from the node, not from the stored position, so outside a scene the two can differ.
    return m_oNode.GetWorldMatrix().GetTranslation();
}

void qCBasicParticleHolderGo::SetEnabledInPlay(bool enabled)
{
    qCPosRotGo::SetEnabledInPlay(enabled);
    // Not tied to being in a scene, unlike the transform setters: the node keeps the switch until
    // it is hung in a graph.
    m_oNode.SetEnabled(enabled);
}
