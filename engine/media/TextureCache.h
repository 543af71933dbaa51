#pragma once

#include <cstddef>
#include <list>

namespace engine {

// The decoded media kept in memory, least recently used first. The budget is soft: when what is held
// passes it, the least recently used entries that are not pinned drop their decoded media, and pinned
// ones (what is on screen) stay even past it. Entries are whatever holds decoded media and can decode it
// again; each adds itself once decoded and removes itself when it drops its media or goes.
// Main thread only.
class TextureCache {
public:
    static constexpr std::size_t kDefaultBudgetBytes = std::size_t{512} << 20;

    class Entry {
    public:
        virtual ~Entry();
        // The memory its decoded media takes.
        virtual std::size_t DecodedBytes() const = 0;
        // Must stay decoded whatever the budget.
        virtual bool Pinned() const = 0;
        // Lets go of its decoded media; it is decoded again when next needed.
        virtual void DropDecoded() = 0;

    protected:
        Entry() = default;
        Entry(const Entry&) {}
        Entry& operator=(const Entry&) { return *this; }
    };

    static void SetBudget(std::size_t bytes);
    static std::size_t Budget();
    // Held now, the most recently used; then trimmed to the budget.
    static void Add(Entry& entry);
    // Used now: the last to be dropped.
    static void Touch(Entry& entry);
    static void Remove(Entry& entry);
    static bool Holds(const Entry& entry);
    // What the held entries' media take.
    static std::size_t UsedBytes();
    static std::size_t Count();
    // Drops the least recently used entries that are not pinned until the rest fit the budget.
    static void Trim();
    // Forgets every entry (their media stay with them) and the budget set.
    static void Reset();

private:
    static std::list<Entry*>& Entries();
    static inline std::size_t budget_ = kDefaultBudgetBytes;
    static inline bool trimming_ = false;
};

}  // namespace engine
