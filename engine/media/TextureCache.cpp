/*
 * Keeps one list of borrowed entry pointers in order of use and holds their total size to a byte
 * budget. Add puts an entry at the back and Touch moves it there, while Trim walks from the front,
 * so list order alone decides what goes first. Sizes are asked of the entries on each count, not
 * stored. An entry leaves the list in its destructor, so the list does not point at destroyed
 * entries.
 */
#include "engine/media/TextureCache.h"

#include <algorithm>
#include <vector>

namespace engine {

TextureCache::Entry::~Entry() {
    TextureCache::Remove(*this);
}

std::list<TextureCache::Entry*>& TextureCache::Entries() {
    static std::list<Entry*> entries;
    return entries;
}

void TextureCache::SetBudget(std::size_t bytes) {
    budget_ = bytes;
    Trim();
}

std::size_t TextureCache::Budget() {
    return budget_;
}

void TextureCache::Add(Entry& entry) {
    // Taken out first so that an entry added twice is listed, and counted, once.
    Remove(entry);
    Entries().push_back(&entry);
    Trim();
}

void TextureCache::Touch(Entry& entry) {
    auto& entries = Entries();
    // The entry used last is at the back already nearly always: looked for from there.
    const auto found = std::find(entries.rbegin(), entries.rend(), &entry);
    if (found == entries.rend() || found == entries.rbegin()) return;
    entries.splice(entries.end(), entries, std::prev(found.base()));
}

void TextureCache::Remove(Entry& entry) {
    Entries().remove(&entry);
}

bool TextureCache::Holds(const Entry& entry) {
    const auto& entries = Entries();
    return std::find(entries.begin(), entries.end(), &entry) != entries.end();
}

std::size_t TextureCache::UsedBytes() {
    std::size_t used = 0;
    for (const Entry* entry : Entries()) used += entry->DecodedBytes();
    return used;
}

std::size_t TextureCache::Count() {
    return Entries().size();
}

void TextureCache::Trim() {
    // Dropping media may stop what shows it, which must not trim again meanwhile.
    if (trimming_) return;
    trimming_ = true;
    std::size_t used = UsedBytes();
    // Collected first and dropped afterwards, since DropDecoded may call Remove, which would break
    // a walk over the list.
    std::vector<Entry*> dropped;
    for (Entry* entry : Entries()) {
        if (used <= budget_) break;
        if (entry->Pinned()) continue;
        used -= std::min(used, entry->DecodedBytes());
        dropped.push_back(entry);
    }
    for (Entry* entry : dropped) {
        Remove(*entry);
        entry->DropDecoded();
    }
    trimming_ = false;
}

void TextureCache::Reset() {
    Entries().clear();
    budget_ = kDefaultBudgetBytes;
}

}  // namespace engine
