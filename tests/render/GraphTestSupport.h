// A plain plug and node for tests of the node graphs and the graphs built on them.
#pragma once

#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "render/2dGraph.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <string>

class qCTestPlug : public qI2dGraphPlug
{
    Q_META_CLASS(qCTestPlug, 0x7E5D1001u)

public:
    const char* GetTypeName() const override { return "float"; }
    void GetDefaultValueCode(qCTString<qChar>& out) const override { out = "0"_qs; }
};

class qCTestNode : public qI2dGraphNode
{
    Q_META_CLASS(qCTestNode, 0x7E5D1002u)
};

// Starts the meta classes; saves an object as text.
class CGraphTestFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    static std::string Save(qISerializable& object)
    {
        qCTString<qChar> text;
        EXPECT_TRUE(SaveObjectToTextString(&object, text));
        return text.CStr();
    }
};

// Registered in exactly one source of each program that includes this header (two lines: the
// registration's stub is named after its line).
#define Q_TEST_GRAPH_PLUG_REGISTER() Q_META_CLASS_REGISTER(qCTestPlug, qI2dGraphPlug, MetaClassOption_None, nullptr)
#define Q_TEST_GRAPH_NODE_REGISTER() Q_META_CLASS_REGISTER(qCTestNode, qI2dGraphNode, MetaClassOption_None, nullptr)
