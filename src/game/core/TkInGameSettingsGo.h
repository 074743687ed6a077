// The in-game settings: which entity settings make up the player character (one per character and
// one per alternative colour), the audio event of the running game and the player's respawn delay.
// While it is in a scene the game scene keeps a pointer to it; its exit listeners hear when it
// leaves.
#pragma once

#include "audio_video/fmod/DrivenEvent.h"
#include "entity/EntitySettings.h"
#include "game_objects/GameObject.h"
#include "kernel/containers/Delegate.h"
#include "meta/GoPtr.h"

#include <memory>
#include <vector>

class qCTkInGameSettingsGo : public qIImmaterialGo
{
    Q_META_CLASS(qCTkInGameSettingsGo, 0x13927EF1u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;
    static constexpr u32 kCharacterCount = 20;
    static constexpr u32 kColourCount = 9;
    using Pointer = qCTGoPtrImpl<qCEntitySettingsGo>;
    using Pointers = std::vector<std::unique_ptr<Pointer>>;
    using ExitListeners = qCDelegateList<void(qCTkInGameSettingsGo*)>;

    // 20 character and 9 colour pointers, all empty.
    qCTkInGameSettingsGo();
    ~qCTkInGameSettingsGo() override;

    // The game-object part, the character pointers, then by stored minor version: 1 the game
    // event, 2 the respawn delay, 3 the colour pointers.
    bool Serialize(qISerializer& s) override;
    // Grows the vectors to 20 and 9, binds every pointer with a path, loads the game event, then
    // registers with the scene.
    void OnEnterScene() override;
    // Looks every pointer's target up again: a body in a level that left the scene is gone, and
    // one that came with the new level set is taken.
    void OnSceneChanged() override;
    // Tells the exit listeners (who may leave meanwhile), releases the game event, unregisters and
    // unbinds the pointers.
    void OnExitScene() override;

    // The entity settings of the bound target of that pointer; null for an index out of range
    // and for an unbound pointer.
    qCEntitySettings* GetCharacterSettings(u32 index) const;
    qCEntitySettings* GetColourSettings(u32 index) const;
    f32 GetRespawnDelay() const { return m_fRespawnDelay; }

    Pointers& GetCharacterPointers() { return m_vCharacterSettings; }
    Pointers& GetColourPointers() { return m_vColourSettings; }
    ExitListeners& GetExitListeners() { return m_oExitListeners; }

    // The music of the running game: the play state plays it while it runs.
    qCFModDataDrivenEvent m_oGameEvent;
    f32 m_fRespawnDelay = 3.0f;

private:
    void Grow(Pointers& pointers, u32 count);
    bool SerializePointers(qISerializer& s, Pointers& pointers);
    static qCEntitySettings* SettingsOf(const Pointers& pointers, u32 index);

    Pointers m_vCharacterSettings;
    Pointers m_vColourSettings;
    ExitListeners m_oExitListeners;
};
