// Entity animation test helpers: a node component whose time, duration, looping and direction
// the test sets, writing its blend notifications into the shared journal.
#pragma once

#include "entity/EntityLogicTestSupport.h"

#include "animation/AnimNode.h"
#include "animation/EntityAnimNode.h"

#include <string>

// A node component whose time, duration, looping and direction the test sets; its blend
// notifications go to the shared journal.
class CTestNodeCpnt : public qIEntityCpntAnimNode
{
    Q_META_CLASS(CTestNodeCpnt, 0x7E6C0A01u)

public:
    qIAnimNode* GetAnimNode() override { return &m_oNode; }
    f32 GetTime() const override { return m_fTime; }
    f32 GetDuration() const override { return m_fDuration; }
    bool IsFinished(f32) const override { return m_bFinished; }
    bool IsLooping() const override { return m_bLoop; }
    bool IsReversed() const override { return m_bReversed; }
    void SetTime(f32 time) override { m_fTime = time; }
    void OnBlendIn() override
    {
        qIEntityCpntAnimNode::OnBlendIn();
        CJournalCpnt::s_sJournal += Name() + ">in ";
    }
    void OnBlendOut() override
    {
        qIEntityCpntAnimNode::OnBlendOut();
        CJournalCpnt::s_sJournal += Name() + ">out ";
    }
    void OnPoseUpdated(const qSTime&) override { ++m_uPoseUpdates; }
    std::string Name() const { return GetSettings()->m_oName.GetNameString().CStr(); }

    qCAnimPlayNode m_oNode;
    f32 m_fTime = 0.0f;
    f32 m_fDuration = 2.0f;
    bool m_bLoop = false;
    bool m_bReversed = false;
    bool m_bFinished = false;
    u32 m_uPoseUpdates = 0;
};

class CTestNodeSettings : public qIEntityCpntAnimNodeSettings
{
    Q_META_CLASS(CTestNodeSettings, 0x7E6C0A02u)

public:
    explicit CTestNodeSettings(const char* name = "") { m_oName.SetNameString(qCTString<qChar>(name)); }
    const qIMetaClass* GetCpntMetaClass() const override { return CTestNodeCpnt::s_pMetaClass; }
};
