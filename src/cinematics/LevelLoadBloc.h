// The level-load bloc: a level stream joins the cinematic's scene for the bloc's span and leaves it
// afterwards. The scene's level set counts uses, so a level someone else loaded stays.
#pragma once

#include "game_framework/CineBloc.h"
#include "resources/GameStream.h"
#include "resources/ResourceRef.h"

class qCLevelRecord;

class qCLevelLoadBloc : public qIDurationCineBloc
{
    Q_META_CLASS(qCLevelLoadBloc, 0x013923EDu)

public:
    qCLevelLoadBloc() : qIDurationCineBloc(1.0f) {}
    // The duration, the stream and the log switch; nothing loaded.
    qCLevelLoadBloc(const qCLevelLoadBloc& other);
    qCLevelLoadBloc& operator=(const qCLevelLoadBloc&) = delete;

    // The bloc, the duration, the stream (the log switch is not stored).
    bool Serialize(qISerializer& s) override;
    // Loads the stream into the cinematic's scene.
    void OnStart(const qSTime& time) override;
    // Gives back the use the start took; nothing when that load failed.
    void OnStop(const qSTime& time) override;

    static void _RegisterMembers(qIMetaClass* meta);

    qCTResourceRef<qCGameStream> m_rrStream;
    qCLevelRecord* m_pLoadedLevel = nullptr; // the record loaded by the last start; not owned
    bool m_bLogEnable = false;               // shown to editors; nothing reads it

private:
    bool m_bLoaded = false;
};
