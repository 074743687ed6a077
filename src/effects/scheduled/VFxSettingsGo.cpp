/*
 * Puts scheduled effects into a level through two game objects: one holds the settings with a pool
 * of effects, the other refers to such an object and plays a single effect on its own node. The
 * instance attaches its effect when it enters the scene, copies the settings in and optionally
 * starts at game start, stops at game stop, and releases everything on exit. The settings object
 * binds its pool on entry and empties it on exit. In both, the effect's owner is the holder of the
 * level, not the VFX object itself.
 */
#include "effects/scheduled/VFxSettingsGo.h"

#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "maths/OBox.h"
#include "meta/GoPtrMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"

Q_META_CLASS_REGISTER(qCVFxSettingsGo, qCPosRotGo, MetaClassOption_NoCopy, &qCVFxSettingsGo::_RegisterMembers)
Q_META_CLASS_REGISTER(qCVFxGo, qCPosRotGo, MetaClassOption_NoCopy, &qCVFxGo::_RegisterMembers)
Q_META_GOPTR_INSTANCE(qCVFxSettingsGo)

namespace
{
qI3dGraphNode* SceneRoot(qCGameScene* scene)
{
    return scene ? &scene->GetSceneGraph().GetRoot() : nullptr;
}

} // namespace

qCGameObject* ParentGameObject(const qCGameObject& object)
{
    const qCGameLevel* level = object.GetLevel();
    return level ? level->GetHolder() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Settings object

void qCVFxSettingsGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("VFX Settings"_qs);
    meta->SetFlags(MetaItem_Trait2, true);
    SetClassCategory(meta, MetaCategoryRender());
}

qCVFxSettingsGo::qCVFxSettingsGo()
{
    // Indices 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix, so this is the identity. Data
    // older than 1.2 leave it that way.
    for (u32 i = 0; i < 16; ++i)
        m_afMatrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

// The version is read first because it decides which base class reads the data. 1.0 data hold the
// plain game object and the settings, 1.1 data add the position and rotation base, and 1.2 data
// add the sixteen matrix values.
bool qCVFxSettingsGo::Serialize(qISerializer& s)
{
    const u32 minor = GetEffectClassMinor(s, s_pMetaClass);
    // 1.0 data come from the time the class had no position.
    if (!(minor >= 1 ? qCPosRotGo::Serialize(s) : qCGameObject::Serialize(s)))
        return false;
    if (!s.SerializeObject(m_oSettings, ""))
        return false;
    if (minor < 2)
        return true;
    for (f32& value : m_afMatrix)
        if (!s.SerializeFloat(value, "value[]"))
            return false;
    return true;
}

bool qCVFxSettingsGo::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (ReplaceLoadedClass(record, "qIImmaterialGo"_qs, "qCPosRotGo"_qs, true))
    {
        // The id is changed along with the name, so that both parts of the record refer to the
        // same class. Records that are not replaced go to the base class.
        record.m_uFileId = qCPosRotGo::kTypeId;
        return true;
    }
    return qCPosRotGo::UpgradeClassInfo(record);
}

void qCVFxSettingsGo::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    // The pool points at this object's own settings. Without a scene the root is null, and Spawn
    // then returns null.
    m_oPool.Bind(&m_oSettings, ParentGameObject(*this), GetScene(), SceneRoot(GetScene()));
    m_oSettings.m_oCine.Activate();
}

void qCVFxSettingsGo::OnExitScene()
{
    qCPosRotGo::OnExitScene();
    // The pool's effects are destroyed here, while the settings they point to still exist.
    m_oPool.Reset();
    m_oSettings.m_oCine.Deactivate();
}

void qCVFxSettingsGo::Check(u32 pass, qCCheckReport& report)
{
    qCPosRotGo::Check(pass, report);
    m_oSettings.Check(pass, report, this);
}

void qCVFxSettingsGo::GetDebugBox(qCOBox3& out) const
{
    out = qCOBox3();
}

// Prepares an effect the caller owns; the pool does not track it. It hangs directly under the
// scene root and keeps a pointer to these settings, so that link has to be cleared before this
// object goes. Without a scene the effect is set up but not attached.
void qCVFxSettingsGo::PrepareEffect(qCScheduledVfx* effect, qCGameObject* owner)
{
    effect->SetScene(owner, GetScene());
    effect->Setup(&m_oSettings, qCScheduledVfx::Loop_FromSettings);
    if (qI3dGraphNode* root = SceneRoot(GetScene()))
        effect->Attach(root);
}

// ---------------------------------------------------------------------------------------------
// Instance

void qCVFxGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("VFX Instance"_qs);
    meta->SetFlags(MetaItem_Trait2, true);
    SetClassCategory(meta, MetaCategoryRender());
    using C = qCVFxGo;
    if (auto* a = Q_META_ATTRIBUTE(meta, C, m_pSettings, 0x0E41DB2Fu))
        a->SetLabel("Settings"_qs);
    if (auto* a = Q_META_ATTRIBUTE(meta, C, m_bPlayOnStart, 0x0E41DB30u))
        a->SetLabel("Play on start"_qs);
    if (auto* m = RegisterMetaMethod<C>(meta, 0x02A8BE2Eu, "Sc_Start"_qs, &C::Sc_Start))
        m->SetLabel("Start"_qs);
    if (auto* m = RegisterMetaMethod<C>(meta, 0x02A8BE2Fu, "Sc_Stop"_qs, &C::Sc_Stop))
        m->SetLabel("Stop"_qs);
    if (auto* m = RegisterMetaMethod<C>(meta, 0x07023A6Cu, "Sc_StopImmediate"_qs, &C::Sc_StopImmediate))
        m->SetLabel("Stop and kills effect immediately"_qs);
}

qCVFxGo::qCVFxGo()
{
    // The node is a member, so its lifetime belongs to this object and not to the graph it is
    // added to.
    m_oNode.SetHeldByOwner(true);
}

// Repeats the release done in OnExitScene for an object destroyed without leaving its scene. The
// effect lets go of the node before the node leaves its parent.
qCVFxGo::~qCVFxGo()
{
    if (m_oEffect.IsAttached())
        m_oEffect.Detach();
    m_oEffect.ReleaseRuntimes();
    if (m_oNode.GetParent())
        m_oNode.RemoveFromParent();
}

bool qCVFxGo::Serialize(qISerializer& s)
{
    if (!qCPosRotGo::Serialize(s) || !m_pSettings.Serialize(s))
        return false;
    const u32 minor = GetEffectClassMinor(s, s_pMetaClass);
    if (minor >= 1 && !s.SerializeBool(m_bPlayOnStart, ""))
        return false;
    // The flag of 1.2 data is written too when the class is given that version.
    if (minor == 2)
    {
        // Only 1.2 data carry this second flag. It is read and dropped so that whatever follows in
        // the stream stays aligned; 1.1 data hold just the play flag.
        bool dropped = false;
        return s.SerializeBool(dropped, "");
    }
    return true;
}

void qCVFxGo::GetClassLabel(qCTString<qChar>& out) const
{
    const qCTString<qChar>& path = m_pSettings.GetPath();
    // A path ending in a colon names nothing after it and falls back to the base label: "a:b"
    // gives "VFXi-a:b", while "a:" does not. The empty test comes first, since length minus one
    // would otherwise index outside the text.
    if (!path.IsEmpty() && path.CStr()[path.GetLength() - 1] != ':')
    {
        out = "VFXi-"_qs;
        out.Append(path);
        return;
    }
    qCPosRotGo::GetClassLabel(out);
}

void qCVFxGo::PlaceNode()
{
    m_oNode.SetTranslation(GetPosition());
    m_oNode.SetRotation(GetRotation());
}

void qCVFxGo::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    m_pSettings.Get(2);
    if (qI3dGraphNode* root = SceneRoot(GetScene()))
        root->AddChild(&m_oNode);
    // The node is parented and placed, and the scene is set, before Attach, which reads the node's
    // world matrix and looks up the scene's context.
    PlaceNode();
    m_oEffect.SetScene(ParentGameObject(*this), GetScene());
    m_oEffect.Attach(&m_oNode);
}

void qCVFxGo::OnSceneChanged()
{
    qCPosRotGo::OnSceneChanged();
    m_pSettings._Reresolve();
}

// Setup copies the timeline again at each game start, even for the same settings, so edits made
// since the last run take effect. If the reference does not resolve, Setup is skipped and the
// effect keeps what it had.
void qCVFxGo::OnGameStart()
{
    qCPosRotGo::OnGameStart();
    PlaceNode();
    if (qCVFxSettingsGo* settings = GetSettingsGo())
        m_oEffect.Setup(&settings->GetSettings(), qCScheduledVfx::Loop_FromSettings);
    if (m_bPlayOnStart)
        m_oEffect.Start();
}

void qCVFxGo::OnGameStop()
{
    qCPosRotGo::OnGameStop();
    // The effect stays attached, so the next game start can play it again.
    m_oEffect.Stop(true);
}

void qCVFxGo::OnExitScene()
{
    qCPosRotGo::OnExitScene();
    if (m_oEffect.IsAttached())
        m_oEffect.Detach();
    // Clears the effect's pointer to the settings and removes its runtimes before the settings
    // reference is given up below.
    m_oEffect.ReleaseRuntimes();
    if (m_oNode.IsInSceneGraph() && m_oNode.GetParent())
        m_oNode.RemoveFromParent();
    m_pSettings.Unresolve();
}

void qCVFxGo::SetActive(bool active)
{
    qCPosRotGo::SetActive(active);
    m_oNode.SetEnabled(active);
}

void qCVFxGo::SetPosition(const qCVec3& position)
{
    qCPosRotGo::SetPosition(position);
    // The effect's step reads the node's world matrix, so a playing effect follows the object.
    m_oNode.SetTranslation(position);
}

void qCVFxGo::SetRotation(const qCQuaternion& rotation)
{
    qCPosRotGo::SetRotation(rotation);
    m_oNode.SetRotation(rotation);
}

// Built from the object's own position and rotation, without scale and without the node, so the
// debug drawing and box do not depend on the scene graph.
void qCVFxGo::ComputeTransform(qCMatrix4& out) const
{
    qCVec3 x, y, z;
    GetRotation().GetAxes(x, y, z);
    out.SetAxesAndTranslation(x, y, z, GetPosition());
}

void qCVFxGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    // In place of the base drawing: the entries' own shapes. Whether debug shapes show in play is
    // the caller's choice (it hands a renderer that draws nothing).
    qCVFxSettingsGo* settings = GetSettingsGo();
    if (!settings || !renderer)
        return;
    qCMatrix4 transform;
    ComputeTransform(transform);
    const qCVisualEffectSettings& list = settings->GetSettings().m_oSetting;
    for (u32 i = 0; i < list.GetCount(); ++i)
        if (auto* entry = static_cast<qIVisualEffectSetting*>(list.GetSettings(i)))
            entry->DebugDraw(transform, *renderer, params);
}

void qCVFxGo::GetDebugBox(qCOBox3& out) const
{
    // The default box is the answer when no settings object is resolved.
    out = qCOBox3();
    qCVFxSettingsGo* settings = GetSettingsGo();
    if (!settings)
        return;
    qCMatrix4 transform;
    ComputeTransform(transform);
    settings->GetSettings().m_oSetting.ComputeBounds(transform, out);
}
