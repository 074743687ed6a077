// The maths shapes stored by value inside an object, through the real savers and loaders of both
// object formats.
#include "maths/AxisValueCompute.h"
#include "maths/Cone.h"
#include "maths/EdgeMesh2d.h"
#include "maths/ExtentUnion.h"
#include "maths/Line.h"
#include "maths/OBox.h"
#include "maths/Sphere.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "meta/Serializable.h"
#include "kernel/serialize/Serializer.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Puts one filled holder through a save and a load in each object format and compares the fresh
// copy with the values set by hand. The holder serializes its shapes one after another and a plain
// integer last, so a shape that reads more or less than it wrote shows up in what follows it.
// RoundTrip picks the saver and loader pair, and the test calls it once per format with a new
// target each time. The meta system has to be started before either format is used.
class qCShapesTestHolder : public qISerializable
{
    Q_META_CLASS(qCShapesTestHolder, 0x7E5B2501u)

public:
    bool Serialize(qISerializer& s) override
    {
        return qISerializable::Serialize(s) && m_oLine.Serialize(s) && m_oThick.Serialize(s) &&
               m_oExtent.Serialize(s) && m_oOExtent.Serialize(s) && m_oMesh.Serialize(s) &&
               m_oCylinder.Serialize(s) && m_oSphere.Serialize(s) && m_oCompute.Serialize(s) &&
               s.SerializeInt(m_iAfter, "After");
    }

    qCLine3d m_oLine;
    qCThickLine3d m_oThick;
    qCExtentUnion m_oExtent;
    qCOExtentUnion m_oOExtent;
    qC2dEdgeMesh m_oMesh;
    qCCylinder m_oCylinder;
    qCSphere m_oSphere;
    qCVec3ValueCompute m_oCompute;
    i32 m_iAfter = 0;
};

// Returns false at the first step that fails, which may leave the target partly filled. Only the
// text branch writes through the text pointer.
bool RoundTrip(qISerializable& saved, qISerializable& loaded, bool binary, std::string* text)
{
    if (binary)
    {
        qCTVector<u8> bytes;
        return SaveObjectToBinaryBuffer(&saved, bytes) && LoadObjectFromBinaryBuffer(bytes, &loaded);
    }
    qCMemoryTextStream out;
    qCTextSaver saver;
    if (!(saver.Open(out) && saver.SerializeRoot(&saved, "Object")))
        return false;
    // Copied out before loading, so a failed load can still print what was saved.
    text->assign(out.m_sText.CStr(), out.m_sText.GetLength());
    qCMemoryTextStream in;
    in.m_sText = out.m_sText;
    qCTextLoader loader;
    return loader.Open(in) && loader.SerializeRoot(&loaded, "Object");
}
} // namespace

Q_META_CLASS_REGISTER(qCShapesTestHolder, qISerializable, MetaClassOption_None, nullptr)

namespace
{
class ShapesFiles : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};
} // namespace

TEST_F(ShapesFiles, RoundTripThroughBothFormats)
{
    qCShapesTestHolder saved;
    saved.m_oLine.AddPoint({0, 0, 0});
    saved.m_oLine.AddPoint({3, 4, 0});
    // The two segments measure 5 and 2.5, hence the length of 7.5 expected after loading.
    saved.m_oLine.AddPoint({3, 4, -2.5f});
    saved.m_oThick.AddPoint({1, 1, 1});
    saved.m_oThick.AddPoint({1, 2, 1});
    // The thickness array grows with the points, so index 1 exists only after the second AddPoint.
    saved.m_oThick.m_vfThickness[1] = 0.25f;
    saved.m_oExtent.SetCapsule(0.5f, 3.0f);
    qCMatrix4 m({0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {10, 2, 3});
    saved.m_oOExtent = qCOExtentUnion(qCExtentUnion::MakeCylinder(2.0f, 1.5f), m);
    saved.m_oMesh.m_v2Vertices.Append({0, 0});
    saved.m_oMesh.m_v2Vertices.Append({1, 0.5f});
    saved.m_oMesh.m_vEdges.AppendDefault()->Set(0, 1);
    saved.m_oMesh.m_b2Bounds = qCBox2({0, 0}, {1, 0.5f});
    saved.m_oCylinder = qCCylinder({1, 2, 3}, 4, 5, -6);
    saved.m_oSphere = qCSphere({7, 8, 9}, 1.5f);
    saved.m_oCompute.m_uInputMethod = qEInputMethod_Separate;
    saved.m_oCompute.m_oInterval = qCVec3Interval({1, 2, 3}, {4, 5, 6});
    saved.m_iAfter = 77;

    for (const bool binary : {false, true})
    {
        SCOPED_TRACE(binary ? "binary" : "text");
        // A new holder per format, so values from the text pass cannot hide a binary load that
        // skipped something. Its integer starts at 0, not 77.
        qCShapesTestHolder loaded;
        std::string text;
        ASSERT_TRUE(RoundTrip(saved, loaded, binary, &text)) << text;
        EXPECT_EQ(loaded.m_iAfter, 77);
        // An assertion, because the next line indexes the third point.
        ASSERT_EQ(loaded.m_oLine.GetPointCount(), 3u);
        EXPECT_EQ(loaded.m_oLine.m_v3Points[2], qCVec3(3, 4, -2.5f));
        EXPECT_EQ(loaded.m_oLine.GetLength(), 7.5f);
        ASSERT_EQ(loaded.m_oThick.m_vfThickness.GetCount(), 2u);
        EXPECT_EQ(loaded.m_oThick.m_vfThickness[1], 0.25f);
        EXPECT_EQ(loaded.m_oExtent.m_uKind, u32(qEExtentKind_Capsule));
        EXPECT_EQ(loaded.m_oExtent.m_fCapsuleHeight, 3.0f);
        EXPECT_EQ(loaded.m_oOExtent.m_m4Transform, m);
        EXPECT_EQ(loaded.m_oOExtent.m_oExtent.m_fCylinderHalfHeight, 1.5f);
        ASSERT_EQ(loaded.m_oMesh.m_vEdges.GetCount(), 1u);
        EXPECT_EQ(loaded.m_oMesh.m_vEdges[0].m_uSecond, 1u);
        EXPECT_EQ(loaded.m_oMesh.m_v2Vertices[1], qCVec2(1, 0.5f));
        EXPECT_EQ(loaded.m_oMesh.m_b2Bounds, saved.m_oMesh.m_b2Bounds);
        EXPECT_EQ(loaded.m_oCylinder.m_fBottom, -6.0f);
        // The square of the radius 1.5 given to the constructor.
        EXPECT_EQ(loaded.m_oSphere.m_fSquaredRadius, 2.25f);
        // The x of the interval's second vector (4, 5, 6); the test itself does not set this
        // field.
        EXPECT_EQ(loaded.m_oCompute.m_fSingleMax, 4.0f);
        if (!binary)
        {
            // Field names are looked for in the text pass only, as the string stays empty in the
            // binary one.
            EXPECT_NE(text.find("Capsule height"), std::string::npos) << text;
            EXPECT_NE(text.find("Vector.Length"), std::string::npos) << text;
        }
    }
}
