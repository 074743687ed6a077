// Stored forms of the float vectors and the quaternion.
#include "maths/Quaternion.h"
#include "maths/Vector.h"
#include "maths/Vector3f.h"
#include "kernel/serialize/Serializer.h"

#include "maths/ValueTapeTestSupport.h"

#include <gtest/gtest.h>

// One tape carries four values in a row, so reading must follow the order of writing: nothing but
// position tells the 2 + 3 + 4 + 4 = 13 floats apart, as their labels are empty.
TEST(VectorSerialize, ComponentsInMemoryOrderUnlabelled)
{
    CValueTape tape;
    qCVec2 v2(1.0f, 2.0f);
    qCVec3 v3(3.0f, 4.0f, 5.0f);
    qCVec4 v4(6.0f, 7.0f, 8.0f, 9.0f);
    qCQuaternion q(0.5f, -0.5f, 0.25f, 0.75f);
    ASSERT_TRUE(SerializeVec2(tape, v2) && Serialize(tape, v3) && Serialize(tape, v4) && Serialize(tape, q));
    EXPECT_EQ(tape.Floats(), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0.5f, -0.5f, 0.25f, 0.75f}));
    EXPECT_EQ(tape.Labels(), std::vector<std::string>(13, ""));

    tape.Rewind();
    qCVec2 r2;
    qCVec3 r3;
    qCVec4 r4;
    qCQuaternion rq;
    ASSERT_TRUE(r2.Serialize(tape) && r3.Serialize(tape) && r4.Serialize(tape) && rq.Serialize(tape));
    EXPECT_EQ(r2, v2);
    EXPECT_EQ(r3, v3);
    EXPECT_EQ(r4, v4);
    EXPECT_TRUE(rq.m_fX == q.m_fX && rq.m_fY == q.m_fY && rq.m_fZ == q.m_fZ && rq.m_fW == q.m_fW);
}

TEST(VectorSerialize, StopsAtTheFirstFailedComponent)
{
    CValueTape tape;
    qCVec3 written(1.0f, 2.0f, 3.0f);
    ASSERT_TRUE(written.Serialize(tape));
    tape.Rewind();
    tape.m_iFailAt = 1; // y fails: x is read, z is not touched
    // Start values that differ from the stored 1, 2, 3 show which components were overwritten.
    qCVec3 read(7.0f, 8.0f, 9.0f);
    EXPECT_FALSE(read.Serialize(tape));
    EXPECT_EQ(read, qCVec3(1.0f, 8.0f, 9.0f));

    // Saving stops the same way: the default quaternion's x, 0.0, is on the tape before the
    // failure at index 1, and nothing follows it.
    CValueTape saver;
    saver.m_iFailAt = 1;
    qCQuaternion q;
    EXPECT_FALSE(q.Serialize(saver));
    EXPECT_EQ(saver.Floats(), std::vector<float>{0.0f}); // only x was written
}

TEST(VectorSerialize, Vec3fLanesAreLabelledAndLane3Stays)
{
    CValueTape tape;
    qCVec3f v(1.0f, 2.0f, 3.0f, 4.0f);
    ASSERT_TRUE(v.Serialize(tape));
    EXPECT_EQ(tape.Floats(), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(tape.Labels(), (std::vector<std::string>{"m_fX", "m_fY", "m_fZ"}));

    tape.Rewind();
    // Three floats were stored, so the 7 in lane 3 can only survive if reading neither overwrites
    // nor clears that lane.
    qCVec3f read(0.0f, 0.0f, 0.0f, 7.0f);
    ASSERT_TRUE(read.Serialize(tape));
    EXPECT_EQ(read.ToVec3(), qCVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(read.GetLane(3), 7.0f);
}
