#include "render/Image.h"

#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Counts what goes through it; can be told to refuse allocations.
class CCountingAllocator final : public qIMemoryManager
{
public:
    void* Alloc(u64 size, u64 alignment) override
    {
        if (m_bRefuse)
            return nullptr;
        ++m_iAllocs;
        m_uLastAlignment = alignment;
        return GetMemoryManager()->Alloc(size, alignment);
    }
    void* Realloc(void* block, u64 oldSize, u64 newSize, u64 alignment) override
    {
        return GetMemoryManager()->Realloc(block, oldSize, newSize, alignment);
    }
    void _Free(void* block) override
    {
        ++m_iFrees;
        GetMemoryManager()->Free(block);
    }

    int m_iAllocs = 0;
    int m_iFrees = 0;
    u64 m_uLastAlignment = 0;
    bool m_bRefuse = false;
};

void FillCounting(qCImage& image)
{
    for (u32 i = 0; i < image.GetWidth() * image.GetHeight(); ++i)
    {
        const u32 value = 0x01010101u * (i + 1);
        std::memcpy(image.GetPixels() + i * 4, &value, 4);
    }
}
} // namespace

TEST(ImageTest, CopyFromUsesTheImagesOwnAllocator)
{
    CCountingAllocator allocator;
    {
        qCImage source;
        SetSize(source, 3, 2);
        FillCounting(source);
        // Rows are width long: (2, 1) is the sixth pixel, (0, 1) the fourth.
        EXPECT_EQ(source.GetPixel(2, 1), 0x06060606u);
        EXPECT_EQ(source.GetPixel(0, 1), 0x04040404u);

        qCImage image(&allocator);
        SetSize(image, 5, 5);
        image.CopyFrom(source);
        EXPECT_EQ(image.GetWidth(), 3u);
        EXPECT_EQ(image.GetHeight(), 2u);
        EXPECT_NE(image.GetPixels(), source.GetPixels());
        EXPECT_EQ(std::memcmp(image.GetPixels(), source.GetPixels(), 3 * 2 * 4), 0);
        EXPECT_EQ(image.GetAllocator(), &allocator);
        EXPECT_EQ(allocator.m_iAllocs, 2);
        EXPECT_EQ(allocator.m_iFrees, 1);
        EXPECT_EQ(allocator.m_uLastAlignment, 4u);
        // Copying onto itself would free the pixels it reads.
        image.CopyFrom(image);
        EXPECT_EQ(image.GetPixel(2, 1), 0x06060606u);
        EXPECT_EQ(allocator.m_iAllocs, 2);

        // Copying an empty image leaves no buffer behind.
        qCImage empty;
        image.CopyFrom(empty);
        EXPECT_TRUE(image.IsEmpty());
        EXPECT_EQ(image.GetPixels(), nullptr);
        EXPECT_EQ(allocator.m_iFrees, 2);
        SetSize(image, 0, 7);
        EXPECT_EQ(allocator.m_iAllocs, 2);
        image.CopyFrom(source);
    }
    // The destructor gives the last buffer back to the same allocator.
    EXPECT_EQ(allocator.m_iAllocs, 3);
    EXPECT_EQ(allocator.m_iFrees, 3);
}

TEST(ImageTest, RefusedAllocationLeavesAnEmptyImage)
{
    CLogCapture log;
    CCountingAllocator allocator;
    allocator.m_bRefuse = true;
    qCImage image(&allocator);
    SetSize(image, 64, 32);
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.GetPixels(), nullptr);
    EXPECT_TRUE(log.Contains({"Image", "64x32"}, qSLogLevel::Error));
}
