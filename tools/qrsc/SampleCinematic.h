// A bloc added to a sample cinematic.
#pragma once

#include "game_framework/Cinematic.h"

template <class T>
T* AddBloc(qCCinematic& cinematic, f32 start)
{
    auto* bloc = new T();
    bloc->m_fStartTime = start;
    cinematic.AddBloc(bloc);
    return bloc;
}
