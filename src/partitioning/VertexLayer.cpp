#include "partitioning/VertexLayer.h"

#include "kernel/serialize/Serializer.h"

Q_META_CLASS_REGISTER(qIVertexLayer, qISerializable, MetaClassOption_Abstract, nullptr)

bool qIVertexLayer::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && s.SerializeString(m_sName, nullptr);
}
