#include "TkPlayerTestSupport.h"

#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(CTkMarkCpnt, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(CTkMarkCpntSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CTkTraverserCpnt, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CTkTraverserSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, nullptr)
