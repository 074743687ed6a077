// The audio-event kind of visual effect, as far as the effect framework needs it: its two classes
// are known by name and id, the entry names its runtime class, and the runtime ends every walk and
// is never alive. Playing the event belongs to the audio events' own code.
#pragma once

#include "effects/framework/VisualEffect.h"

class qCFModEventVisualEffectSetting : public qIVisualEffectSetting
{
    Q_META_CLASS(qCFModEventVisualEffectSetting, 0x0D1AC5E4u)

public:
    qCFModEventVisualEffectSetting() { m_sName = "FModEvent"_qs; }

    qIMetaClass* GetRuntimeMetaClass() const override;
    void DebugDraw(const qCMatrix4&, qCImRenderer&, u32) override {}
    void ComputeBounds(const qCMatrix4&, qCOBox3&) const override {}

    static void _RegisterMembers(qIMetaClass* meta);
};

class qCFModEventVisualEffect : public qIVisualEffect
{
    Q_META_CLASS(qCFModEventVisualEffect, 0x0D1AC5E3u)

public:
    void Attach(qI3dGraphNode* node) override { m_pNode = node; }
    void Detach() override { m_pNode = nullptr; }
    bool Traverse(qIRsRuntimeTraverser&) override { return false; }

    static void _RegisterMembers(qIMetaClass* meta);

private:
    qI3dGraphNode* m_pNode = nullptr;
};
