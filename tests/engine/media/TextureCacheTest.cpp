#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/media/TextureCache.h"

namespace {

using engine::TextureCache;

// An entry of a given size that records when it is asked to let go of its media.
class SizedEntry : public TextureCache::Entry {
public:
    SizedEntry(std::string name, std::size_t bytes, std::vector<std::string>& dropped)
        : name_(std::move(name)), bytes_(bytes), dropped_(dropped) {}
    std::size_t DecodedBytes() const override { return bytes_; }
    bool Pinned() const override { return pinned; }
    void DropDecoded() override { dropped_.push_back(name_); }
    bool pinned = false;

private:
    std::string name_;
    std::size_t bytes_;
    std::vector<std::string>& dropped_;
};

class TextureCacheTest : public ::testing::Test {
protected:
    ~TextureCacheTest() override { TextureCache::Reset(); }
    std::vector<std::string> dropped;
};

TEST_F(TextureCacheTest, PastItsBudgetTheLeastRecentlyUsedUnpinnedEntriesGoFirst) {
    TextureCache::SetBudget(300);
    SizedEntry a("a", 100, dropped), b("b", 100, dropped), c("c", 100, dropped), d("d", 100, dropped);
    TextureCache::Add(a);
    TextureCache::Add(b);
    TextureCache::Add(c);
    EXPECT_TRUE(dropped.empty());
    // a is used again: b is now the oldest.
    TextureCache::Touch(a);
    TextureCache::Add(d);
    EXPECT_EQ(dropped, std::vector<std::string>{"b"});
    EXPECT_FALSE(TextureCache::Holds(b));
    EXPECT_EQ(TextureCache::UsedBytes(), 300u);
}

// What is on screen stays whatever the budget; it goes once it is no longer pinned and room is needed.
TEST_F(TextureCacheTest, PinnedEntriesStayPastTheBudget) {
    TextureCache::SetBudget(150);
    SizedEntry shown("shown", 100, dropped), next("next", 100, dropped);
    shown.pinned = next.pinned = true;
    TextureCache::Add(shown);
    TextureCache::Add(next);
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(TextureCache::UsedBytes(), 200u);
    shown.pinned = false;
    TextureCache::Trim();
    EXPECT_EQ(dropped, std::vector<std::string>{"shown"});
    EXPECT_EQ(TextureCache::Count(), 1u);
}

TEST_F(TextureCacheTest, AnEntryThatGoesLeavesTheCache) {
    {
        SizedEntry gone("gone", 10, dropped);
        TextureCache::Add(gone);
        EXPECT_EQ(TextureCache::Count(), 1u);
    }
    EXPECT_EQ(TextureCache::Count(), 0u);
    EXPECT_EQ(TextureCache::UsedBytes(), 0u);
}

}  // namespace
