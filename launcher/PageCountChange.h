#pragma once

#include <vector>

namespace quilby {

class Channel;

// What a new page count does to the channels placed on the pages. Nothing the user placed may vanish
// without a word: the channels of removed pages move to the free cells of the pages that stay, in reading
// order, and are saved there; those that find no cell keep their files and their pages, and show again
// when the pages come back, and a popup says how many wait on hidden pages.
class PageCountChange {
public:
    // Before the pages from pageCount on are destroyed: their channels let go of their tiles.
    static void LeaveRemovedPages(int pageCount);
    // Once the pages are built: moves what it can, puts back the channels of pages that came back, and
    // tells of the rest.
    static void PlaceChannels(int pageCount);

private:
    static std::vector<Channel*> ChannelsWithoutTile(int pageCount, bool onRemovedPages);
    static bool MoveToFreeCell(Channel& channel, int pageCount);
    static void ShowOnItsPage(Channel& channel);
};

}  // namespace quilby
