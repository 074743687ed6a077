/*
 * Takes one use of a level stream from the scene's level set at the start of the bloc and gives it
 * back at the stop. m_bLoaded carries the result of the load from one to the other and keeps the
 * two balanced.
 */
#include "cinematics/LevelLoadBloc.h"

#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/ResourceRefMetaClass.h"

Q_META_CLASS_REGISTER(qCLevelLoadBloc, qIDurationCineBloc, MetaClassOption_None, &qCLevelLoadBloc::_RegisterMembers)

void qCLevelLoadBloc::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCLevelLoadBloc;
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Level Load Bloc"_qs);
    Q_META_ATTRIBUTE(meta, C, m_rrStream, 0x0E41E671u);
    Q_META_ATTRIBUTE(meta, C, m_bLogEnable, 0x0E41E672u);
}

qCLevelLoadBloc::qCLevelLoadBloc(const qCLevelLoadBloc& other)
    : qIDurationCineBloc(other), m_bLogEnable(other.m_bLogEnable)
{
    // The reference is rebuilt from folder and name; m_bLoaded stays false, because the copy has
    // taken no use of its own.
    m_rrStream.Set(other.m_rrStream.GetFolder(), other.m_rrStream.GetName());
}

bool qCLevelLoadBloc::Serialize(qISerializer& s)
{
    return qIDurationCineBloc::Serialize(s) && m_rrStream.Serialize(s);
}

void qCLevelLoadBloc::OnStart(const qSTime& time)
{
    qIDurationCineBloc::OnStart(time);
    auto* scene = dynamic_cast<qCGameScene*>(GetScene());
    if (!scene)
        return;
    // The level set names a stream it cannot load.
    m_bLoaded = scene->GetLevelSet().LoadLevel(m_rrStream, &m_pLoadedLevel, true);
}

void qCLevelLoadBloc::OnStop(const qSTime& time)
{
    qIDurationCineBloc::OnStop(time);
    auto* scene = dynamic_cast<qCGameScene*>(GetScene());
    // A failed load took no use: giving one back would unload a level someone else holds.
    if (scene && m_bLoaded)
        scene->GetLevelSet().UnloadLevel(m_rrStream);
    // Cleared so that a second stop without a new start gives nothing back.
    m_bLoaded = false;
}
