// Making the heap's growth resident leaves every allocation as it was.
#include <core/base/fw_heap.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

TEST(Heap, PopulatingTheGrowthKeepsWhatTheBlocksHold)
{
    // Many small blocks, as a list of objects makes them, each filled with its own pattern
    // and checked after the growth under them and after them was made resident.
    std::vector<unsigned char *> blocks;
    for (int i = 0; i < 60000; ++i) {
        if (i % 64 == 0)
            fwPopulateHeapGrowth();
        const size_t size = 24 + size_t(i % 7) * 40;
        auto *b = static_cast<unsigned char *>(std::malloc(size));
        ASSERT_NE(b, nullptr);
        std::memset(b, i & 0xff, size);
        blocks.push_back(b);
    }
    fwPopulateHeapGrowth();
    for (int i = 0; i < int(blocks.size()); ++i) {
        const size_t size = 24 + size_t(i % 7) * 40;
        for (size_t k = 0; k < size; ++k)
            ASSERT_EQ(blocks[size_t(i)][k], i & 0xff) << i;
    }
    // Freed and made again, the heap may shrink below what was made resident before.
    for (unsigned char *b : blocks)
        std::free(b);
    fwPopulateHeapGrowth();
    auto *again = static_cast<unsigned char *>(std::calloc(1 << 20, 1));
    fwPopulateHeapGrowth();
    for (int k = 0; k < (1 << 20); k += 4096)
        ASSERT_EQ(again[k], 0);
    std::free(again);
}

TEST(Heap, SettingsScopesKeepEveryBlockWholeAndNestWithoutHarm)
{
    // Inside nested scopes (the heap growing in large steps, large blocks from the heap, no
    // trimming), blocks small and large keep what they hold, before and after the settings
    // return.
    struct Block
    {
        unsigned char *at;
        size_t size;
        unsigned char pattern;
    };
    std::vector<Block> blocks;
    auto make = [&blocks](int i) {
        const size_t size = i % 97 == 0 ? size_t(300000 + i) : 24 + size_t(i % 7) * 40;
        auto *b = static_cast<unsigned char *>(std::malloc(size));
        ASSERT_NE(b, nullptr);
        std::memset(b, i & 0xff, size);
        blocks.push_back(Block {b, size, static_cast<unsigned char>(i & 0xff)});
    };
    {
        TFWHeapSettingsScope::Settings steps;
        steps.topPad = 8 * 1024 * 1024;
        const TFWHeapSettingsScope outer(steps);
        for (int i = 0; i < 40000; ++i) {
            if (i % 64 == 0)
                fwPopulateHeapGrowth();
            make(i);
            if (i == 20000) {
                TFWHeapSettingsScope::Settings render;
                render.mmapThreshold = 32 * 1024 * 1024;
                render.trimThreshold = 256 * 1024 * 1024;
                const TFWHeapSettingsScope inner(render);
                make(-97);
            }
        }
    }
    for (int i = 0; i < 1000; ++i)
        make(40000 + i);
    for (size_t n = 0; n < blocks.size(); ++n) {
        const Block &b = blocks[n];
        for (size_t k = 0; k < b.size; k += 61)
            ASSERT_EQ(b.at[k], b.pattern) << n;
        std::free(b.at);
    }
}
