// A shader parameter set read from the input as an object text file (input starting with "//")
// or an object binary file: every kind of parameter, the old plain-name form included. A set that
// loads holds no null parameter, finds each of its parameters by id, prints, copies and resets
// them, and writes back a form that reads again with the same parameters.
#include "FuzzSupport.h"

#include "render/ShaderParamSet.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectText.h"

#include <cstring>

namespace
{
void Check(qCShaderParamSet& set)
{
    for (qIShaderParam* param : set.GetParams())
    {
        Q_FUZZ_CHECK(param != nullptr);
        const qIShaderParam* found = set.FindParam(param->GetName().GetId());
        Q_FUZZ_CHECK(found && found->GetName().GetId() == param->GetName().GetId());
        qCTString<qChar> text;
        param->AppendValueText(text);
        Q_FUZZ_CHECK(param->GetCount() == 0 || param->GetData() != nullptr);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    if (size > 0xFFFFFFu)
        return 0;
    qCShaderParamSet set;
    if (!FuzzLoadRoot(set, data, size))
        return 0;
    Check(set);

    qCShaderParamSet copy;
    copy.CopyFrom(set);
    Q_FUZZ_CHECK(copy.GetCount() == set.GetCount());
    copy.ResetParams();
    Check(copy);

    qCMemoryBinaryStream written;
    {
        qCBinarySaver saver;
        Q_FUZZ_CHECK(saver.Open(written) && saver.SerializeRoot(&set, "Object"));
    }
    written.Rewind();
    qCShaderParamSet again;
    {
        qCBinaryLoader loader;
        Q_FUZZ_CHECK(loader.Open(written) && loader.SerializeRoot(&again, "Object"));
    }
    Q_FUZZ_CHECK(again.GetCount() == set.GetCount());
    for (u32 i = 0; i < set.GetCount(); ++i)
        Q_FUZZ_CHECK(again.GetParams()[i]->GetTypeId() == set.GetParams()[i]->GetTypeId());
    return 0;
}
