// The edition note: a note for the editing team placed in a level, a 3D text (optionally turned to
// the camera every frame) with a description and a link to a document.
#pragma once

#include "app/Scheduler.h"
#include "game_objects/ExtentGo.h"
#include "game_objects/render/3dTextGo.h"

class qCEditionNoteGo : public qCExtentGo, public qIScheduleStep
{
    Q_META_CLASS(qCEditionNoteGo, 0x064543A2u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    static constexpr i32 kStepPriority = 201;

    qCEditionNoteGo();
    qCEditionNoteGo(const qCEditionNoteGo&) = delete;
    qCEditionNoteGo& operator=(const qCEditionNoteGo&) = delete;
    ~qCEditionNoteGo() override;

    // The shown text on one line (line feeds as blanks), else the base label.
    void GetClassLabel(qCTString<qChar>& out) const override;
    void OnEnterScene() override;
    void OnExitScene() override;
    void SetEnabledInPlay(bool enabled) override;
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;
    void GetDebugBox(qCOBox3& out) const override;
    // The matrix object and extent, the text component, the visible and face-camera flags, the
    // link and the description.
    bool Serialize(qISerializer& s) override;
    void Execute(const qSTime& time) override;

    // The text's matrix: the camera's (facing it) or the note's rotation, at the note's position.
    void UpdateTextTransform();
    qCGoCpt3dText& GetTextComponent() { return m_oText; }
    const qCGoCpt3dText& GetTextComponent() const { return m_oText; }
    bool IsStepAdded() const { return m_bStepAdded; }

    qCTString<qChar> m_sUrl;
    qCTString<qChar> m_sDescription;
    bool m_b3dTextVisible = true;
    bool m_bFaceCamera = false;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    qCGoCpt3dText m_oText;
    bool m_bStepAdded = false;
};
