/*
 * Creates, cleans up and destroys the temporary level a game stream is parsed into; the struct
 * passed in carries the level, identifier and links from CreateLevel to DestroyLevel.
 */
#include "game_framework/LevelStreamReader.h"

#include "game_framework/GameLevel.h"
#include "game_framework/GoGraph.h"
#include "game_framework/LevelIdentifier.h"

void qCGameLevelStreamReader::CreateLevel(qSGameStreamLevel& out)
{
    out.m_pLevel = new qCGameLevel();
    out.m_pIdentifier = new qCGameLevelIdentifier();
    out.m_pLinks = CreateLinks();
}

void qCGameLevelStreamReader::DestroyLevel(qSGameStreamLevel& level)
{
    delete level.m_pLevel;
    delete level.m_pIdentifier;
    DestroyLinks(level.m_pLinks);
    // The struct returns to its default state and keeps no pointer to the freed objects.
    level = qSGameStreamLevel();
}

void qCGameLevelStreamReader::DropExcludedObjects(qCGameLevel* level)
{
    if (!level)
        return;
    // This is a copy, since RemoveGameObject below changes the level's own list while the loop
    // runs.
    const qCGameLevel::GameObjects objects = level->GetGameObjects();
    for (qCGameObject* object : objects)
    {
        qIGameSceneObject* sceneObject = object ? AsSceneObject(object) : nullptr;
        if (!sceneObject || !sceneObject->IsExcluded())
            continue;
        // RemoveGameObject clears the object's level and owner and sends event 5.
        level->RemoveGameObject(object);
        // Deleted only after the level has let go of it, so the level keeps no pointer to it.
        delete AsSerializableGo(object);
    }
}

void qCGameLevelStreamReader::ApplyGameObjectContext(qCGameLevel* level)
{
    if (!level)
        return;
    qIGame* context = GetGameObjectContext();
    for (qCGameObject* object : level->GetGameObjects())
        if (qIGameSceneObject* sceneObject = object ? AsSceneObject(object) : nullptr)
            sceneObject->SetGame(context);
}
