/*
 * Keeps a 3D text component aligned with a level object by rebuilding the text's matrix whenever
 * the object enters the scene, moves or turns. A note that faces the camera also registers itself
 * as a scheduler step on entering, and Execute then repeats the rebuild on each run. m_bStepAdded
 * records that registration, so that leaving the scene and destruction undo it just once.
 */
#include "ui/tools/EditionNoteGo.h"

#include "game_framework/Game.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

Q_META_CLASS_REGISTER(qCEditionNoteGo, qCExtentGo, MetaClassOption_NoCopy, &qCEditionNoteGo::_RegisterMembers)

void qCEditionNoteGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Edition note"_qs);
    SetClassCategory(meta, GetLevelBuildingCategory());
    Q_META_ATTRIBUTE(meta, qCEditionNoteGo, m_sUrl, 0x064543A3u);
    Q_META_ATTRIBUTE(meta, qCEditionNoteGo, m_sDescription, 0x064543A4u);
    Q_META_ATTRIBUTE(meta, qCEditionNoteGo, m_b3dTextVisible, 0x064543A5u);
}

qCEditionNoteGo::qCEditionNoteGo() : qIScheduleStep(kStepPriority)
{
    AddComponent(&m_oText, "3D Text"_qs);
}

// The scheduler was given a plain pointer to this object, so the step is unlinked before the
// object goes. The component is removed here because m_oText is destroyed right after this body.
qCEditionNoteGo::~qCEditionNoteGo()
{
    if (m_bStepAdded)
        if (qCMainScheduler* scheduler = qCMainScheduler::GetInstance())
            scheduler->UnlinkStep(this);
    m_bStepAdded = false;
    RemoveComponent(&m_oText);
}

void qCEditionNoteGo::GetClassLabel(qCTString<qChar>& out) const
{
    qCTString<qChar> text = m_oText.GetText();
    text.ReplaceAll("\n"_qs, " "_qs);
    if (!text.IsEmpty())
    {
        out = text;
        return;
    }
    qCExtentGo::GetClassLabel(out);
}

void qCEditionNoteGo::OnEnterScene()
{
    qCExtentGo::OnEnterScene();
    UpdateTextTransform();
    // The flag is read for registration only here, so switching it on inside a scene adds no step
    // until the next entry.
    if (m_bFaceCamera && !m_bStepAdded)
        if (qCMainScheduler* scheduler = qCMainScheduler::GetInstance())
        {
            SetPriority(kStepPriority);
            scheduler->AddStep(this);
            m_bStepAdded = true;
        }
}

void qCEditionNoteGo::OnExitScene()
{
    if (m_bStepAdded)
    {
        if (qCMainScheduler* scheduler = qCMainScheduler::GetInstance())
            scheduler->UnlinkStep(this);
        m_bStepAdded = false;
    }
    qCExtentGo::OnExitScene();
}

// Visibility is passed on only to a started text; before that just the base class learns of the
// change.
void qCEditionNoteGo::SetEnabledInPlay(bool enabled)
{
    qCExtentGo::SetEnabledInPlay(enabled);
    if (m_oText.IsStarted())
        m_oText.SetVisible(enabled);
}

void qCEditionNoteGo::SetPosition(const qCVec3& position)
{
    qCExtentGo::SetPosition(position);
    UpdateTextTransform();
}

void qCEditionNoteGo::SetRotation(const qCQuaternion& rotation)
{
    qCExtentGo::SetRotation(rotation);
    UpdateTextTransform();
}

void qCEditionNoteGo::GetDebugBox(qCOBox3& out) const
{
    m_oText.GetBounds(out.m_b3Box, out.m_m4Transform);
}

// The order of the calls is the stored layout, so moving or inserting one changes what existing
// data is read into. The chain stops at the first failure, leaving later members untouched.
bool qCEditionNoteGo::Serialize(qISerializer& s)
{
    return qCExtentGo::Serialize(s) && s.SerializeObject(m_oText, nullptr) && s.SerializeBool(m_b3dTextVisible, nullptr) &&
           s.SerializeBool(m_bFaceCamera, nullptr) && s.SerializeString(m_sUrl, nullptr) &&
           s.SerializeString(m_sDescription, nullptr);
}

void qCEditionNoteGo::Execute(const qSTime&)
{
    UpdateTextTransform();
}

void qCEditionNoteGo::UpdateTextTransform()
{
    qCMatrix4 m;
    const qIGame* game = qIGame::GetInstance();
    // Without a game there is no camera to ask, so a facing note falls back to its own rotation.
    if (m_bFaceCamera && game)
        m = GetCameraWorldMatrix(game->GetFirstViewCamera());
    else
        m.SetRotationFromQuaternion(GetRotation());
    // Set after the rotation, because the camera's matrix brings the camera's position along and
    // the text must stay at the note.
    m.SetTranslation(GetPosition());
    if (m_oText.IsStarted())
        m_oText.SetTransform(m);
}
