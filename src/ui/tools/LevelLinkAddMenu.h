// The link editor's "add" menu: the levels of the level database that an edited link vector does
// not hold yet. Choosing one appends a link to it and tells the editor that the edited object
// changed.
#pragma once

#include "game_framework/LevelLink.h"

class qCGameLevelDatabase;
class qCUIMenu;
class qCUIWindow;

// One item per level links lacks, labelled archive name + "/" + file name, in link order; null
// when there is none. links must outlive the menu; the menu keeps its own copy of the entries.
qCUIMenu* CreateLevelLinkAddMenu(qCGameLevelLinkVector& links, qCGameLevelDatabase& database);
// The menu above, opened at the pointer on root; false (nothing opened) when no level is left to
// link or there is no root.
bool OpenLevelLinkAddMenu(qCUIWindow* root, qCUIWindow* owner, qCGameLevelLinkVector& links,
                          qCGameLevelDatabase& database);
