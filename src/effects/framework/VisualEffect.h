// Visual effects: the playable elements of a composite effect (particles, trails, beams, sounds,
// camera shakes, audio events). The owner keeps one settings list and one pool, fills the pool by
// synchronising it with the list, then drives every effect of the pool together.
#pragma once

#include "effects/framework/RsSettingsGroup.h"
#include "kernel/text/String.h"
#include "maths/OBox.h"

class qCCheckReport;
class qCImRenderer;
class qCMatrix4;
class qCOBox3;
class qI3dGraphNode;
class qIGameScene;
struct qSGoDebugDrawParams;
struct qSTime;

// The class version minor of meta that s reads (the file's) or writes (the class's own, so that a
// class given an older version writes that version's layout).
u32 GetEffectClassMinor(qISerializer& s, const qIMetaClass* meta);

// The caller's three draw requests as the option bits the particle, trail and beam effects read:
// 1 and 2 the first two (2 forces the drawing), 4 the third.
u32 EffectDebugOptions(const qSGoDebugDrawParams& params);

// The bounds of an emitters group from its entries' answers: one answer as it stands; several,
// the union of their boxes each taken through its own matrix, left under the caller's matrix.
class qCEmitterBoundsUnion
{
public:
    void Add(const qCOBox3& answer);
    // With no answer: the caller's matrix and the empty box.
    void Get(const qCMatrix4& transform, qCOBox3& out) const;

private:
    qCOBox3 m_oFirst;
    qCBox3 m_oUnion = qCBox3::Empty;
    u32 m_uCount = 0;
};

class qIVisualEffect : public qIRsRuntime
{
    Q_META_CLASS(qIVisualEffect, 0x081D3E85u)

public:
    // Puts the effect's graphic objects on node (or on its scene graph's root when simulating in
    // world space); the node gives the effect its position.
    virtual void Attach(qI3dGraphNode*) {}
    // Off the node and out of the scene graph; ends the per-frame update.
    virtual void Detach() {}
    virtual void _Reserved() {}
    // Starts emitting, sounding, shaking; joins the kind's update step when it has one.
    virtual void Start(const qSTime&) {}
    virtual void SetPaused(bool) {}
    // Not immediate: nothing new is made and what exists runs out. Immediate: all ends at once.
    virtual void Stop(bool) {}
    // The effect's debug shapes with the caller's draw parameters, passed on as they are.
    virtual void DebugDraw(qCImRenderer&, const qSGoDebugDrawParams&) {}
    virtual void SetScene(qIGameScene*) {}
    virtual void SetTransform(const qCMatrix4&) {}
    // Visits this effect; kinds with sub-runtimes visit those after it.
    virtual bool Traverse(qIRsRuntimeTraverser& traverser) { return traverser.Visit(this); }
    // Whether anything still runs.
    virtual bool IsAlive() const { return false; }
};

class qIVisualEffectSetting : public qIRsSettings
{
    Q_META_CLASS(qIVisualEffectSetting, 0x081D3E2Au)

public:
    // The name (files of version 1.0 have none); kinds serialise this part first.
    bool Serialize(qISerializer& s) override;
    // The entry's name.
    void GetClassLabel(qCTString<qChar>& out) const override { out = m_sName; }

    // Shapes of the settings themselves at transform (emitter shapes, sound distances).
    virtual void DebugDraw(const qCMatrix4& transform, qCImRenderer& renderer, const qSGoDebugDrawParams& params) = 0;
    // A box holding what the settings would draw at transform.
    virtual void ComputeBounds(const qCMatrix4& transform, qCOBox3& out) const = 0;
    // The data check of the object holding the entry; warnings name object.
    virtual void Check(u32 pass, qCCheckReport& report, const qIBase* object)
    {
        (void)pass, (void)report, (void)object;
    }

    qCTString<qChar> m_sName;

protected:
    static void _RegisterMembers(qIMetaClass* meta);
};

class qCVisualEffectSettings : public qCTRsSettingsGroup<qIVisualEffectSetting>
{
    Q_META_CLASS(qCVisualEffectSettings, 0x081D3E4Du)

public:
    // What the list would draw at transform: one entry's own answer; with several, the union of
    // their boxes, each carried by its own matrix, under the identity (a union still exactly zero
    // is replaced by the next box, so an entry without a volume does not pull in the origin);
    // empty without entries.
    void ComputeBounds(const qCMatrix4& transform, qCOBox3& out) const;

protected:
    static void _RegisterMembers(qIMetaClass* meta);
};

// Plays a visual-effect list: effects joining it are attached to the pool's node and given its
// scene; effects leaving it are detached.
class qCVisualEffectRtPool : public qCTRsRuntimePool<qIVisualEffect>
{
public:
    void AttachEffects(qI3dGraphNode* node);
    void DetachEffects();
    void SetEffectsScene(qIGameScene* scene);
    void StartEffects(const qSTime& time);
    void SetEffectsPaused(bool paused);
    void StopEffects(bool immediate);
    void DebugDrawEffects(qCImRenderer& renderer, const qSGoDebugDrawParams& params);
    void SetEffectsTransform(const qCMatrix4& transform);
    // In order until one effect's walk stops; false then.
    bool TraverseEffects(qIRsRuntimeTraverser& traverser);
    bool IsAnyEffectAlive() const;

    qI3dGraphNode* GetNode() const { return m_pNode; }
    qIGameScene* GetScene() const { return m_pScene; }

protected:
    void _OnRuntimeAdded(qIRsRuntime* runtime) override;
    void _OnRuntimeRemoved(qIRsRuntime* runtime) override;

private:
    qI3dGraphNode* m_pNode = nullptr;
    qIGameScene* m_pScene = nullptr;
};
