/*
 * Exercises the particle store on plain memory: slots are taken, aged, removed, saved, reloaded
 * and copied, then gathered into shared batches keyed by how they are drawn. Many tests write the
 * live count, the box or the lives directly to reach a state quickly, so they must keep those
 * fields consistent themselves. In compact mode the live particles fill the front slots and the
 * count is also the next free index, while in sparse mode a slot is free when its life is zero.
 * The batch map test builds on the same tanks: it picks an entry with room, the caller appends to
 * it, and empty entries return to a pool.
 */
#include "kernel/system/LogTestSupport.h"
#include "maths/Matrix.h"
#include "render/particles/ParticleBatches.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A tank with one live particle per x, each of the given life.
void Fill(qCParticleTank& tank, std::initializer_list<f32> xs, f32 life = 1.0f)
{
    // AllocateAt grows the box by 0.5 around the point, so {1, 2, 3} leaves it at 0.5 to 3.5 on X
    // and -0.5 to 0.5 on Y and Z.
    for (f32 x : xs)
    {
        const i32 i = tank.AllocateAt(qCVec3(x, 0, 0), 0.5f);
        // A fatal assertion here leaves only this helper; the calling test goes on.
        ASSERT_GE(i, 0);
        tank.m_vParticles[u32(i)].m_fLife = life;
    }
}
} // namespace

TEST(ParticleTank, AllocationReusesSlotsByModeAndWrapsIds)
{
    // Ids count from 1 in each tank, so the three particles below take 1 to 3 and the next one
    // gets 4.
    qCParticleTank tank;
    Fill(tank, {1, 2, 3});
    EXPECT_EQ(tank.GetSlotCount(), 3u);
    EXPECT_GE(tank.m_vParticles.GetCapacity(), 8u);
    // Compact, 3 live in 3 slots: a fourth slot with the new-slot values, life 1 and the next id.
    EXPECT_EQ(tank.Allocate(), 3);
    // Taken after the allocation, because growing the slots can move them. It is not read again
    // once the Append below has added a slot.
    const qSParticle& fresh = tank.m_vParticles[3];
    EXPECT_EQ(fresh.m_fLife, 1.0f);
    EXPECT_EQ(fresh.m_uId, 4u);
    EXPECT_EQ(fresh.m_afColor[3], 1.0f);
    EXPECT_EQ(fresh.m_afHalfSize[1], 1.0f);
    EXPECT_EQ(fresh.m_fTotalLife, FLT_MAX);
    // Compact with 5 slots and 3 live: slot 3.
    tank.m_vParticles.Append(qSParticle{});
    // The count was 4 after the allocation. Set back to 3 of 5 slots, it makes slot 3 the next
    // free one in compact mode, whatever life that slot still holds.
    tank.m_uCount = 3;
    EXPECT_EQ(tank.Allocate(), 3);
    // Sparse: the first slot that is not live.
    tank.m_iCompact = 0;
    // Slot 4 is dead too, since an appended default record has life 0, so the result 1 shows that
    // the search starts from the front.
    tank.m_vParticles[1].m_fLife = 0.0f;
    tank.m_uCount = 3;
    EXPECT_EQ(tank.Allocate(), 1);

    // The id counter restarts at 1 after 100000001 ids.
    tank.m_uIdCounter = qCParticleTank::kMaxId + 1;
    // With no live particle in compact mode slot 0 is taken again, although its old record is
    // still there; the new id replaces the old one.
    tank.m_uCount = 0;
    tank.m_iCompact = 1;
    EXPECT_EQ(tank.Allocate(), 0);
    EXPECT_EQ(tank.m_vParticles[0].m_uId, 1u);

    // AllocateAt grows the box by the point +- size.
    qCParticleTank boxed;
    // The box of a new tank is inverted, so the first point alone sets it: X runs from 1 - 0.5 to
    // 1 + 0.5.
    boxed.AllocateAt(qCVec3(1, 2, 3), 0.5f);
    EXPECT_EQ(boxed.m_oBox, qCBox3(0.5f, 1.5f, 2.5f, 1.5f, 2.5f, 3.5f));
}

TEST(ParticleTank, RemovalFillsTheHoleInCompactModeOnly)
{
    // The same removals run in both modes; only the place of the surviving particles differs.
    for (i32 compact : {1, 0})
    {
        SCOPED_TRACE(compact);
        qCParticleTank tank;
        tank.m_iCompact = compact;
        Fill(tank, {1, 2, 3});
        // Remove returns true only when it takes the last live particle, so the first two calls
        // give false and the third gives true.
        EXPECT_FALSE(tank.Remove(0));
        EXPECT_EQ(tank.GetCount(), 2u);
        if (compact)
        {
            // The last live particle, x = 3, moves from slot 2 into the hole, which keeps the live
            // ones at the front.
            EXPECT_EQ(tank.m_vParticles[0].m_v3Position.m_fX, 3.0f);
            // The slot left behind loses its life and id, so no second copy of the moved particle
            // remains.
            EXPECT_EQ(tank.m_vParticles[2].m_fLife, 0.0f);
            EXPECT_EQ(tank.m_vParticles[2].m_uId, 0u);
        }
        else
        {
            EXPECT_EQ(tank.m_vParticles[0].m_fLife, 0.0f);
            EXPECT_EQ(tank.m_vParticles[0].m_uId, 0u);
            EXPECT_EQ(tank.m_vParticles[2].m_v3Position.m_fX, 3.0f);
        }
        EXPECT_FALSE(tank.Remove(1));
        // Compact holds x = 3 in slot 0 after the two removals; sparse never moved it from slot 2.
        EXPECT_TRUE(tank.Remove(compact ? 0 : 2));
        EXPECT_TRUE(tank.m_oBox.IsInverted());
    }
}

TEST(ParticleTank, AgeingMovesKillsAndBoundsTheParticles)
{
    qCParticleTank tank;
    // Ageing rebuilds the box from the positions and this margin; the 0.5 given by Fill no longer
    // counts.
    tank.m_fMargin = 0.25f;
    Fill(tank, {0, 10, 20});
    tank.m_vParticles[0].m_fLife = 0.05f; // dies with dt 0.05: 0.05 + 0.0001 >= 0.05
    tank.m_vParticles[1].m_fLife = 0.0502f;
    tank.m_vParticles[2].m_v3Velocity = qCVec3(0, 2, 0);
    tank.m_vParticles[2].m_fAngularSpeed = 4.0f;
    // Read before ageing, because the compaction changes what slot 0 holds.
    const u32 deadId = tank.m_vParticles[0].m_uId;
    tank.Age(0.05f);
    // Particle 1 lives: 0.0502 is above 0.05 + 0.0001.
    ASSERT_EQ(tank.GetCount(), 2u);
    EXPECT_EQ(tank.m_vParticles[0].m_v3Position.m_fX, 20.0f); // the last moved into the hole
    // The particle moved into the hole is still aged exactly once: Y is 2 x 0.05 = 0.1, the
    // rotation 4 x 0.05 = 0.2 and the life 1 - 0.05.
    EXPECT_FLOAT_EQ(tank.m_vParticles[0].m_v3Position.m_fY, 0.1f);
    EXPECT_FLOAT_EQ(tank.m_vParticles[0].m_fRotation, 0.2f);
    EXPECT_FLOAT_EQ(tank.m_vParticles[0].m_fLife, 0.95f);
    EXPECT_EQ(tank.m_vParticles[2].m_fLife, 0.0f);
    // Death by age swaps the dead record to the end with its id intact, unlike Remove, which sets
    // the id to 0.
    EXPECT_EQ(tank.m_vParticles[2].m_uId, deadId);
    // The lowest live X is 10, less the margin 0.25. The dead particle at 0 no longer counts.
    EXPECT_FLOAT_EQ(tank.m_oBox.m_v3Min.m_fX, 9.75f);
    EXPECT_FLOAT_EQ(tank.m_oBox.m_v3Max.m_fX, 20.25f);
    // The highest Y is 0.1 after the move, plus the margin 0.25.
    EXPECT_FLOAT_EQ(tank.m_oBox.m_v3Max.m_fY, 0.35f);

    // Sparse: the dead slot stays where it was.
    qCParticleTank sparse;
    sparse.m_iCompact = 0;
    Fill(sparse, {0, 10, 20});
    sparse.m_vParticles[1].m_fLife = 0.01f;
    sparse.Age(0.1f);
    EXPECT_EQ(sparse.GetCount(), 2u);
    EXPECT_EQ(sparse.m_vParticles[1].m_fLife, 0.0f);
    EXPECT_EQ(sparse.m_vParticles[2].m_v3Position.m_fX, 20.0f);
    // The two survivors have 1 - 0.1 = 0.9 left, less than the step of 1, so both die and the box
    // goes back to inverted.
    sparse.Age(1.0f);
    EXPECT_EQ(sparse.GetCount(), 0u);
    EXPECT_TRUE(sparse.m_oBox.IsInverted());
}

TEST(ParticleTank, MarginOnlyWidensAndClearEmpties)
{
    qCParticleTank tank;
    tank.SetMargin(0.0f);
    Fill(tank, {1});
    // Fill left the box 0.5 wide on each side; the rebuild with margin 0 shrinks it to the point
    // (1, 0, 0).
    tank.RecomputeBox();
    // The box grows by the difference of the margins, 1 - 0, on each side.
    tank.SetMargin(1.0f);
    EXPECT_EQ(tank.m_oBox, qCBox3(0, -1, -1, 2, 1, 1));
    // A smaller margin is stored but the box stays as wide as it was, until something rebuilds it.
    tank.SetMargin(0.5f);
    EXPECT_EQ(tank.m_oBox, qCBox3(0, -1, -1, 2, 1, 1));
    EXPECT_EQ(tank.m_fMargin, 0.5f);

    // From the margin a tank starts with (-1), by the whole difference; an empty tank keeps its box.
    qCParticleTank fresh;
    fresh.SetMargin(2.0f);
    EXPECT_TRUE(fresh.m_oBox.IsInverted());
    EXPECT_EQ(fresh.m_fMargin, 2.0f);
    qCParticleTank unit;
    Fill(unit, {0});
    // Set by hand so that the growth can be read off: the margin goes from -1 to 2, so each side
    // moves by 3, 0 to -3 and 1 to 4.
    unit.m_oBox = qCBox3(0, 0, 0, 1, 1, 1);
    ASSERT_EQ(unit.m_fMargin, -1.0f);
    unit.SetMargin(2.0f);
    EXPECT_EQ(unit.m_oBox, qCBox3(-3, -3, -3, 4, 4, 4));
    unit.SetMargin(1.0f);
    EXPECT_EQ(unit.m_oBox, qCBox3(-3, -3, -3, 4, 4, 4));
    EXPECT_EQ(unit.m_fMargin, 1.0f);

    // True drops the slots but keeps their memory for the next fill; false, further down, frees
    // the memory as well.
    tank.Clear(true);
    EXPECT_EQ(tank.GetSlotCount(), 0u);
    EXPECT_GT(tank.m_vParticles.GetCapacity(), 0u);
    EXPECT_TRUE(tank.m_oBox.IsInverted());
    Fill(tank, {1});
    tank.Clear(false);
    EXPECT_EQ(tank.m_vParticles.GetCapacity(), 0u);
}

TEST(ParticleTank, SavedHolesReloadDenseAndBadCountsAreRefused)
{
    qCParticleTank tank;
    tank.m_iCompact = 0;
    tank.m_uStoredWord = 77;
    tank.m_fMargin = 0.5f;
    Fill(tank, {1, 2, 3});
    tank.m_vParticles[1].m_fLife = 0.0f;
    // The life was zeroed directly, so the count has to be lowered by hand to match the two live
    // particles.
    tank.m_uCount = 2;
    qSParticle& p = tank.m_vParticles[2];
    p.m_afColor[0] = 0.25f;
    p.m_afPivot[1] = 0.5f;
    p.m_afUvOffset[0] = 0.75f; // not stored
    p.m_fSubImage = 3.0f;
    p.m_bInfiniteLife = true;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(tank.Serialize(saver));

    qCParticleTank back;
    CRecordingLoader loader(records);
    ASSERT_TRUE(back.Serialize(loader));
    // The loader must consume exactly what the saver wrote; a field added on one side only would
    // show here.
    EXPECT_EQ(loader.GetPosition(), records.size());
    ASSERT_EQ(back.GetCount(), 2u);
    // The hole in slot 1 is not written, so the third particle comes back in slot 1, although the
    // tank itself stays sparse.
    ASSERT_EQ(back.GetSlotCount(), 2u);
    EXPECT_EQ(back.m_uStoredWord, 77u);
    EXPECT_EQ(back.m_iCompact, 0);
    const qSParticle& q = back.m_vParticles[1];
    EXPECT_EQ(q.m_v3Position.m_fX, 3.0f);
    EXPECT_EQ(q.m_afColor[0], 0.25f);
    EXPECT_EQ(q.m_afPivot[1], 0.5f);
    EXPECT_EQ(q.m_afUvOffset[0], 0.0f);
    EXPECT_EQ(q.m_fSubImage, 3.0f);
    EXPECT_TRUE(q.m_bInfiniteLife);
    // The box is not among the stored values. It is rebuilt from the positions 1 and 3 and the
    // stored margin 0.5.
    EXPECT_EQ(back.m_oBox, qCBox3(0.5f, -0.5f, -0.5f, 3.5f, 0.5f, 0.5f));

    // Header records: version, stored word, margin, refresh mode, compact, maximum, count.
    const auto header = [](u64 maximum, u64 count) {
        // For the margin only the kind of the record is set, since these cases do not depend on
        // its value.
        return CRecords{MakeRecordU('U', 0), MakeRecordU('U', 0), [] { CRecord r; r.m_cKind = 'F'; return r; }(),
                        MakeRecordU('I', 0), MakeRecordU('I', 1), MakeRecordU('U', maximum),
                        MakeRecordU('U', count)};
    };
    for (u64 maximum : {4ull, 1000000ull})
    {
        // A stored maximum is kept but reserves nothing: the slots grow as particles come.
        qCParticleTank loaded;
        const CRecords file = header(maximum, 0);
        CRecordingLoader l(file);
        ASSERT_TRUE(loaded.Serialize(l));
        EXPECT_EQ(loaded.m_uMaxParticles, maximum);
        EXPECT_EQ(loaded.GetSlotCount(), 0u);
        EXPECT_EQ(loaded.m_vParticles.GetCapacity(), 0u);
        EXPECT_EQ(loaded.Allocate(), 0);
        EXPECT_LE(loaded.m_vParticles.GetCapacity(), 8u);
    }
    {
        // A count the file does not hold reserves a bounded number of slots, not the count's.
        qCParticleTank loaded;
        // The count itself is within the limit, so loading starts and fails on the first particle,
        // for which there are no records.
        const CRecords file = header(0, 1000000);
        CRecordingLoader l(file);
        EXPECT_FALSE(loaded.Serialize(l));
        EXPECT_EQ(loaded.GetCount(), 0u);
        EXPECT_LE(loaded.m_vParticles.GetCapacity(), qCParticleTank::kReadReserve);
    }
    {
        // An input that tells its size: a count its remaining bytes cannot hold (26 a particle at
        // the least) is refused before a slot is reserved, so tanks of a few bytes each take no
        // memory their records do not back.
        struct CSizedLoader : CRecordingLoader
        {
            CSizedLoader(const CRecords& in, u64 bytes) : CRecordingLoader(in), m_uBytes(bytes) {}
            // Reports a fixed size however much has been read, which puts the check right at its
            // limit.
            u64 GetBytesRemaining() override { return m_uBytes; }
            u64 m_uBytes;
        };
        const CRecords file = header(0, 1000);
        // 1000 particles at 26 bytes need 26000. One byte less is refused up front with a log
        // line; exactly 26000 passes the check, reserves slots and fails later on the absent
        // records.
        for (auto [bytes, refused] : {std::pair{25999ull, true}, std::pair{26000ull, false}})
        {
            SCOPED_TRACE(bytes);
            qCParticleTank loaded;
            CSizedLoader l(file, bytes);
            CLogCapture log;
            EXPECT_FALSE(loaded.Serialize(l)) << "the records are not there either way";
            EXPECT_EQ(log.Contains({"particle tank", "1000 particles need more than the 25999 bytes left"}), refused);
            EXPECT_EQ(loaded.m_vParticles.GetCapacity() == 0, refused);
        }
    }
    // 1000001 is one above the largest count accepted, and 0xFFFFFFFF the largest a 32-bit count
    // can hold. Both are refused before a slot exists.
    for (u64 count : {1000001ull, 0xFFFFFFFFull})
    {
        qCParticleTank loaded;
        const CRecords file = header(0, count);
        CRecordingLoader l(file);
        CLogCapture log;
        EXPECT_FALSE(loaded.Serialize(l));
        EXPECT_EQ(loaded.GetSlotCount(), 0u);
        EXPECT_TRUE(log.Contains({"particle tank", "more than a tank holds"}));
    }
    {
        // A file cut inside the second particle keeps the first.
        CRecords cut(records.begin(), records.end() - 3);
        // The cut drops the second particle's angular speed, sub-image and flag. A particle read
        // in part is not counted, so one is left.
        qCParticleTank loaded;
        CRecordingLoader l(cut);
        EXPECT_FALSE(loaded.Serialize(l));
        EXPECT_EQ(loaded.GetCount(), 1u);
    }
}

TEST(ParticleRecord, StoresTwentySixValuesInOrderAndACutReadKeepsTheFirst)
{
    qSParticle p;
    // The fields from the position on are written as one run of 24 floats, so the expected values
    // depend on their order in the struct. Each word holds its own place counted from 1.
    f32* words = &p.m_v3Position.m_fX;
    for (u32 i = 0; i < 24; ++i)
        words[i] = f32(i + 1); // position 1..3 up to the UV offset 23, 24
    p.m_fLife = 25.0f;
    p.m_fTotalLife = 26.0f;
    p.m_fRotation = 28.0f;
    p.m_fAngularSpeed = 29.0f;
    p.m_fSubImage = 30.0f;
    p.m_bInfiniteLife = true;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(p.Serialize(saver));
    // Words 0..17, the pivot (21, 22), life, total life, rotation, angular speed, sub-image, flag.
    const f32 stored[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 21, 22, 25, 26, 28, 29, 30};
    // 25 floats and the flag. The values 19, 20, 23 and 24 were set above but are not stored.
    ASSERT_EQ(records.size(), 26u);
    for (u32 i = 0; i < 25; ++i)
        EXPECT_EQ(records[i].m_fValue, stored[i]) << i;
    EXPECT_EQ(records[25].m_cKind, 'B');

    // Cut inside the pivot: the values before stay, the rest keep their defaults.
    CRecords cut(records.begin(), records.begin() + 19);
    qSParticle back;
    CRecordingLoader loader(cut);
    EXPECT_FALSE(back.Serialize(loader));
    EXPECT_EQ(back.m_afHalfSize[1], 18.0f);
    // Record 18 is the last one left and holds the first pivot value; the second is already past
    // the cut.
    EXPECT_EQ(back.m_afPivot[0], 21.0f);
    EXPECT_EQ(back.m_afPivot[1], 0.0f);
    EXPECT_EQ(back.m_fLife, 0.0f);
}

TEST(ParticleTank, AppendingCopiesAndTransformsTheLiveRecords)
{
    qCParticleTank source;
    Fill(source, {1, 2});
    source.m_vParticles[0].m_v3At = qCVec3(1, 0, 0);
    source.m_vParticles[0].m_v3Up = qCVec3(0, 1, 0);
    // Larger than the particles need, so the results show that appending merges the source's box
    // instead of measuring the particles.
    source.m_oBox = qCBox3(0, 0, 0, 2, 2, 2);

    qCParticleTank shared;
    Fill(shared, {-5});
    shared.Append(source);
    ASSERT_EQ(shared.GetCount(), 3u);
    EXPECT_EQ(shared.m_vParticles[1].m_v3Position.m_fX, 1.0f);
    // Ids are copied, not given anew: the source's second particle has id 2 here, where the shared
    // tank's own counter would have given 3. Ids in a shared tank can therefore repeat.
    EXPECT_EQ(shared.m_vParticles[2].m_uId, source.m_vParticles[1].m_uId);
    // The union of the box around -5, which reaches from -5.5 to -4.5 on X, and the source's 0 to
    // 2.
    EXPECT_EQ(shared.m_oBox, qCBox3(-5.5f, -0.5f, -0.5f, 2, 2, 2));

    // A copy of the identity is not the identity: the records are transformed.
    qCMatrix4 m;
    m.m_af[0][0] = 0.0f;
    m.m_af[0][1] = 2.0f; // x goes to 2y
    m.m_af[1][0] = -2.0f;
    m.m_af[1][1] = 0.0f; // y goes to -2x
    m.m_af[2][2] = 2.0f;
    m.m_af[3][0] = 10.0f;
    qCParticleTank moved;
    moved.AppendTransformed(source, m);
    ASSERT_EQ(moved.GetCount(), 2u);
    const qSParticle& p = moved.m_vParticles[0];
    // Vectors are rows: x = 1 takes row 0, (0, 2, 0), and the translation adds 10 on X.
    EXPECT_EQ(p.m_v3Position, qCVec3(10, 2, 0));
    EXPECT_EQ(p.m_v3At, qCVec3(0, 2, 0)); // not renormalised
    EXPECT_EQ(p.m_v3Up, qCVec3(-2, 0, 0));
    EXPECT_EQ(p.m_afHalfSize[0], 1.0f); // 0.5 times the length of row 1
    // The source box is transformed as well: X is 10 - 2y, from 6 to 10, and Y is 2x, from 0 to 4.
    EXPECT_EQ(moved.m_oBox, qCBox3(6, 0, 0, 10, 4, 4));
}

// The frame's shared batch tank is cleared with its memory kept and filled again every frame.
TEST(ParticleTank, RefillingAClearedSharedTankKeepsItsStorage)
{
    qCParticleTank source;
    Fill(source, {1, 2, 3});
    qCParticleTank shared;
    // Six particles a frame for 40 frames; if the storage grew with each append instead of being
    // reused, the bound of 12 would be passed.
    for (int frame = 0; frame < 40; ++frame)
    {
        shared.Clear(true);
        shared.AppendTransformed(source, qCMatrix4::Identity);
        shared.AppendTransformed(source, qCMatrix4::Identity);
    }
    EXPECT_EQ(shared.GetCount(), 6u);
    EXPECT_LE(shared.m_vParticles.GetCapacity(), 12u);
}

TEST(ParticleTank, RefreshRuleByMode)
{
    qCMatrix4 camera;
    qCMatrix4 turned;
    // A change of 0.01 in one element, which lies between the two distances 0.001 and 0.1 used
    // below.
    turned.m_af[2][0] = 0.01f;
    struct Case
    {
        i32 mode;
        f32 distance;
        bool newCounter, turn, expected;
    };
    // Mode 0 refreshes each time, mode 1 only on a new counter, and mode 2 on a new counter or
    // when the camera has changed by more than the distance.
    const Case cases[] = {
        {0, 0.0f, false, false, true},  {1, 0.0f, false, false, false}, {1, 0.0f, true, false, true},
        {1, 0.0f, false, true, false},  {2, 0.0f, false, false, false}, {2, 0.0f, false, true, true},
        {2, 0.1f, false, true, false},  {2, 0.001f, false, true, true}, {2, 0.1f, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.distance << " " << c.newCounter << c.turn);
        qCParticleTank tank;
        tank.m_iRefreshMode = c.mode;
        tank.m_fRefreshDistance = c.distance;
        // Gives the tank its camera and counter to compare with; the counter is advanced only
        // afterwards, so that it counts as new.
        tank.RememberCamera(camera);
        if (c.newCounter)
            tank.AdvanceRefreshCounter();
        EXPECT_EQ(tank.IsRefreshNeeded(c.turn ? turned : camera), c.expected);
        if (c.newCounter && c.mode != 0)
        {
            // A check that answers true also stores the counter, so asking again with the same
            // camera gives false.
            EXPECT_FALSE(tank.IsRefreshNeeded(camera)) << "the counter is remembered";
        }
    }
    qCParticleTank tank;
    tank.m_uRefreshCounter = 0xFFFFFFFDu;
    tank.AdvanceRefreshCounter();
    EXPECT_EQ(tank.m_uRefreshCounter, 0xFFFFFFFEu);
    // The counter skips 0xFFFFFFFF and goes from 0xFFFFFFFE straight to 0.
    tank.AdvanceRefreshCounter();
    EXPECT_EQ(tank.m_uRefreshCounter, 0u);
}

TEST(ParticleTank, DynamicTanksOfTheLibraryReportTheirSlots)
{
    qCParticleTankPtr tank = CreateDynamicParticleTank();
    ASSERT_TRUE(tank);
    EXPECT_NE(tank.Get(), CreateDynamicParticleTank().Get());
    Fill(*tank, {1, 2});
    qCTString<> info;
    tank->GetInfo(info);
    EXPECT_STREQ(info.CStr(), "2 parts");
    u64 ram = 0, vram = 0;
    tank->GetMemoryUsage(ram, vram);
    // Memory is counted by capacity, 128 bytes a slot, and not by the two live particles.
    EXPECT_EQ(ram, sizeof(qCParticleTank) + tank->m_vParticles.GetCapacity() * 128);
    EXPECT_EQ(vram, 0u);
    tank->m_uMaxParticles = 9;
    tank->m_uUploadRequest = 1;
    // Locking takes over the maximum and clears the pending upload request. Invalidate raises the
    // request again while locked, and Unlock clears it.
    tank->Lock();
    EXPECT_EQ(tank->m_uLoadedMax, 9u);
    EXPECT_EQ(tank->m_uUploadRequest, 0u);
    tank->Invalidate();
    EXPECT_EQ(tank->m_uUploadRequest, 1u);
    tank->Unlock();
    EXPECT_EQ(tank->m_uUploadRequest, 0u);
    EXPECT_FALSE(tank->IsLocked());
}

TEST(ParticleBatchMap, CloudsMergeByKeyBelowTheLimit)
{
    qCParticleBatchMap map;
    qSParticleBatchKey key;
    key.m_fMaxDistance = 10.0f;
    key.m_uReceiveShadow = 1;
    qCParticleTank big;
    big.m_vParticles.Resize(10000);
    // Set by hand, because resizing the slots does not count them as live.
    big.m_uCount = 10000;
    qCParticleTank small;
    small.m_vParticles.Resize(7000);
    small.m_uCount = 7000;

    // FindOrCreate only looks at the size of the tank passed in; nothing is copied until the
    // caller appends it.
    qCParticleBatchMap::Entry* first = map.FindOrCreate(key, small);
    ASSERT_NE(first, nullptr);
    EXPECT_GE(first->m_pTank->m_vParticles.GetCapacity(), qCParticleBatchMap::kReservedParticles);
    first->m_pTank->Append(small);
    // 7000 + 10000 would not stay below 16383: a new entry at the head.
    qCParticleBatchMap::Entry* second = map.FindOrCreate(key, big);
    EXPECT_NE(second, first);
    EXPECT_EQ(map.GetFirst(), second);
    // Another distance and shadow byte still match; the distance is taken, the byte kept.
    qSParticleBatchKey other = key;
    other.m_fMaxDistance = 20.0f;
    other.m_uReceiveShadow = 0;
    // Both entries have room, since the first would reach 14000 and the second is still empty. The
    // one at the head wins.
    EXPECT_EQ(map.FindOrCreate(other, small), second);
    EXPECT_EQ(second->m_oKey.m_fMaxDistance, 20.0f);
    EXPECT_EQ(second->m_oKey.m_uReceiveShadow, 1);
    // The orient type, unlit byte, node byte, material and parameters separate batches.
    for (auto change : {+[](qSParticleBatchKey& k) { k.m_iOrientType = 2; },
                        +[](qSParticleBatchKey& k) { k.m_uUnlit = 1; },
                        +[](qSParticleBatchKey& k) { k.m_uNodeFlag = 1; },
                        +[](qSParticleBatchKey& k) { k.m_afParams[2] = 1.0f; },
                        +[](qSParticleBatchKey& k) { k.m_pMaterial = reinterpret_cast<const qCMaterial*>(&k); }})
    {
        // Each change starts from a fresh copy, so exactly one field differs from the key.
        qSParticleBatchKey changed = key;
        change(changed);
        EXPECT_FALSE(changed.Matches(key));
    }

    std::vector<u32> drawn;
    const auto record = [](void* context, qCParticleTank& tank, const qSParticleBatchKey&) {
        static_cast<std::vector<u32>*>(context)->push_back(tank.GetCount());
    };
    map.DrawAll(record, &drawn);
    // The second entry never received a particle and is skipped.
    EXPECT_EQ(drawn, std::vector<u32>{7000});
    map.ReleaseEmpty();
    EXPECT_EQ(map.GetCount(), 1u);
    map.EmptyAll();
    // Emptying keeps the entry and its storage, so the pointer is still good; only ReleaseEmpty
    // takes the entry out of the map.
    EXPECT_EQ(first->m_pTank->GetCount(), 0u);
    EXPECT_GE(first->m_pTank->m_vParticles.GetCapacity(), 7000u);
    map.ReleaseEmpty();
    EXPECT_EQ(map.GetCount(), 0u);
    // Pooled entries are taken again.
    qCParticleBatchMap::Entry* reused = map.FindOrCreate(key, small);
    EXPECT_TRUE(reused == first || reused == second);
}
