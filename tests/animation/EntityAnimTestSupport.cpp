// The entity test helpers, built into this binary as well.
#include "entity/EntityTestSupport.cpp"
#include "entity/EntityLogicTestSupport.cpp"

#include "EntityAnimTestSupport.h"

Q_META_CLASS_REGISTER(CTestNodeCpnt, qIEntityCpntAnimNode, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CTestNodeSettings, qIEntityCpntAnimNodeSettings, MetaClassOption_NoCopy, nullptr)

