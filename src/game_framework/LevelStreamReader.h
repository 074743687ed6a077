// The level side of game streams: the temporary level a stream parses into, and the clean-up a
// level gets before it is written into the stream's buffer. The level file reader and writer
// complete it (ReadLevelText, WriteLevelBinary) and install it with SetGameStreamLevelReader.
#pragma once

#include "resources/GameStream.h"

class qCGameLevelStreamReader : public qIGameStreamLevelReader
{
public:
    // A level and an identifier; links when CreateLinks makes them.
    void CreateLevel(qSGameStreamLevel& out) override;
    void DestroyLevel(qSGameStreamLevel& level) override;
    void DropExcludedObjects(qCGameLevel* level) override;
    // Every top-level object's owner becomes the current game-object context.
    void ApplyGameObjectContext(qCGameLevel* level) override;

protected:
    // The links class belongs to the level files: none here.
    virtual qCGameLevelLinks* CreateLinks() { return nullptr; }
    virtual void DestroyLinks(qCGameLevelLinks*) {}
};
