// The stick-time bloc: an instant on a cinematic's timeline where the time holds until a named
// event of the bloc's name arrives. An event that arrives before the bloc is reached lets the
// bloc pass without holding; the marks clear when the bloc stops or is activated again.
#pragma once

#include "game_framework/CineBloc.h"

class qCStickTimeBloc : public qIInstantCineBloc
{
    Q_META_CLASS(qCStickTimeBloc, 0x013920E3u)

public:
    static constexpr u16 kVersionMinor = 1;

    // The bloc part; data of 1.0 hold one more string, read and dropped.
    bool Serialize(qISerializer& s) override;

    void Activate() override
    {
        qIInstantCineBloc::Activate();
        m_bHolding = false;
        m_bReleased = false;
    }
    // Sticks the cinematic's player unless already released.
    void OnStart(const qSTime& time) override;
    void OnStop(const qSTime&) override
    {
        m_bPlaying = false;
        m_bHolding = false;
        m_bReleased = false;
    }
    // An event of exactly the bloc's name unsticks a player this bloc holds, and releases the bloc.
    void OnNamedEvent(const qCGameNamedEvent& event) override;

    bool IsHolding() const { return m_bHolding; }
    bool IsReleased() const { return m_bReleased; }

private:
    bool m_bHolding = false;
    bool m_bReleased = false;
};
