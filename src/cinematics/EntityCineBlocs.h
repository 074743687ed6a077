// What cinematic blocs use to act on entities: the selector that names their entity ("This
// entity", the one whose component owns the cinematic, or one found by a retriever), and the bloc
// that suspends entity sectorization for its span.
#pragma once

#include "game_framework/Cinematic.h"
#include "entity/EntityRetriever.h"

class qCCineEntityRetrieverSelector : public qCEntityRetrieverSelector
{
    Q_META_CLASS(qCCineEntityRetrieverSelector, 0x12C09D0Bu)

public:
    qCCineEntityRetrieverSelector() = default;

    // The retriever, then the this-entity flag.
    bool Serialize(qISerializer& s) override;
    // "This entity" when the flag is set, else the retriever's label.
    void GetClassLabel(qCTString<qChar>& out) const override;
    // With the flag: the entity of the component that owns the bloc's cinematic, or null when the
    // bloc is not owned by an entity. Otherwise the retriever's answer.
    qCEntity* Retrieve() override;
    // With the flag, pass 0 only: a warning when the bloc is not owned by an entity. Otherwise the
    // retriever's check.
    void CheckSelector(u32 pass, qCCheckReport& report, const qIBase* object) override;

    void SetBloc(qICineBloc* bloc) { m_pBloc = bloc; }
    qICineBloc* GetBloc() const { return m_pBloc; }

    bool m_bThisEntity = true;

private:
    qICineBloc* m_pBloc = nullptr; // the owning bloc; not owned
};

// While its span plays, every spawner of every sector of the cinematic's scene runs.
class qCDisableEntitySectorizationCineBloc : public qIDurationCineBloc
{
    Q_META_CLASS(qCDisableEntitySectorizationCineBloc, 0x11BBD782u)

public:
    qCDisableEntitySectorizationCineBloc() : qIDurationCineBloc(1.0f) {}

    // Suspends sectorization in the scene's entity context unless it is suspended already.
    void OnStart(const qSTime& time) override;
    // Resumes it when it is suspended.
    void OnStop(const qSTime& time) override;
};
