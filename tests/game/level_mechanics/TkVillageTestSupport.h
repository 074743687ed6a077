// A village in the game's own scene: in-game settings whose character types 4 and 14 name body
// settings ("Body4", "Body14", each a marker component), and villager spawners added by the test,
// each an entity with an NPC controller "controller" (type 14) and whatever the test adds.
#pragma once

#include "game/core/TkGameSceneTestSupport.h"

#include "entity/Entity.h"
#include "entity/EntitySettings.h"
#include "entity/EntitySpawnerGo.h"
#include "game/core/TkInGameSettingsGo.h"
#include "game/level_mechanics/TkPnjController.h"
#include "game/player/TkPlayerTestSupport.h"

#include <gtest/gtest.h>

#include <string>

class TkVillageFixture : public TkRootStateFixture
{
protected:
    void SetUp() override
    {
        TkRootStateFixture::SetUp();
        auto* inGame = new qCTkInGameSettingsGo();
        inGame->SetName("InGame"_qs);
        for (u32 type : {4u, 14u})
        {
            const std::string name = "Body" + std::to_string(type);
            inGame->GetCharacterPointers()[type]->SetPath(qCTString<qChar>(("level:" + name).c_str()));
            auto* body = new qCEntitySettingsGo();
            body->SetName(qCTString<qChar>(name.c_str()));
            body->m_uPoolSize = 2;
            auto* mark = new CTkMarkCpntSettings();
            TkName(*mark, name.c_str());
            body->GetSettings().AddCpntSettings(mark);
            m_oLevel.AddGameObject(body);
        }
        m_oLevel.AddGameObject(inGame);
    }
    void TearDown() override
    {
        if (m_bStarted)
        {
            Scene().StopGame();
            Scene().RemoveLevel(&m_oLevel);
        }
        TkRootStateFixture::TearDown();
    }
    // A villager spawner at position; its controller's settings are returned for the test to fill.
    qCTkEntityCpntPnjControllerSettings* AddVillager(const char* name, const qCVec3& position,
                                                     bool active = true)
    {
        auto* spawner = new qCEntitySpawnerGo();
        spawner->SetName(qCTStringRef<qChar>(name));
        spawner->SetPosition(position);
        auto* controller = new qCTkEntityCpntPnjControllerSettings();
        TkName(*controller, "controller");
        controller->m_bInitiallyActive = active;
        spawner->GetSettings().AddCpntSettings(controller);
        m_oLevel.AddGameObject(spawner);
        return controller;
    }
    void Start()
    {
        Scene().AddLevel(&m_oLevel, true);
        Scene().StartGame();
        m_bStarted = true;
        Step(0.02f);
    }
    void Step(f32 dt)
    {
        m_oClock.Advance(dt);
        Scene().Update(m_oClock);
    }
    qCEntity* Entity(const char* name) const
    {
        auto* spawner = m_oLevel.FindGo<qCEntitySpawnerGo>(qCTStringRef<qChar>(name));
        return spawner ? spawner->GetEntity() : nullptr;
    }
    qCTkEntityCpntPnjController* Pnj(const char* name) const
    {
        qCEntity* entity = Entity(name);
        return entity ? static_cast<qCTkEntityCpntPnjController*>(
                            entity->FindCpnt(qCTkEntityCpntPnjController::s_pMetaClass))
                      : nullptr;
    }
    // The name of the body settings the controller's body came from, "" without a body.
    static std::string BodyOf(const qCTkEntityCpntBaseController* controller)
    {
        qCEntity* body = controller ? controller->GetVisualEntity() : nullptr;
        if (!body || body->GetCpnts().IsEmpty())
            return "";
        return body->GetCpnts()[0]->GetSettings()->m_oName.GetNameString().CStr();
    }

    qCGameLevel m_oLevel;
    qSTime m_oClock;
    bool m_bStarted = false;
};
