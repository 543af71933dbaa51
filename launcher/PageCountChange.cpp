/*
 * Carries the channels over when the number of pages changes. LeaveRemovedPages runs before the
 * old pages are destroyed, and PlaceChannels after the new ones are built. Between them, a null
 * appHandler marks a channel that has no tile. Pages count from 0, so with a pageCount of 3 the
 * pages from 3 on are the removed ones.
 */
#include "launcher/PageCountChange.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "animations/AnimationController.h"
#include "channels/AppHandler.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "launcher/AppController.h"
#include "launcher/PopupController.h"

namespace quilby {

void PageCountChange::LeaveRemovedPages(int pageCount) {
    for (const auto& channel : ChannelController::LoadedChannels()) {
        if (channel->gridNumber < pageCount || !channel->appHandler) continue;
        // The animations are unlinked while appHandler still points at the tile; clearing it
        // afterwards keeps the channel from holding a tile that is about to be destroyed.
        channel->UnlinkAnimations();
        channel->appHandler = nullptr;
    }
}

void PageCountChange::PlaceChannels(int pageCount) {
    // Channels whose own page exists go back first, without moving; then those of removed pages
    // fill what is free.
    for (Channel* channel : ChannelsWithoutTile(pageCount, false)) ShowOnItsPage(*channel);
    int hidden = 0;
    for (Channel* channel : ChannelsWithoutTile(pageCount, true)) {
        if (MoveToFreeCell(*channel, pageCount))
            ShowOnItsPage(*channel);
        else
            ++hidden;
    }
    // Restarted once, after the last tile is linked, rather than for every channel.
    AnimationController::RestartIconAnimations();
    if (hidden == 0) return;
    engine::Log::Info(std::to_string(hidden) + " channels wait on hidden pages");
    PopupController::ShowPopup("popup.channelsonhiddenpages", {.replacements = {std::to_string(hidden)}});
}

// In reading order: page, row, column.
std::vector<Channel*> PageCountChange::ChannelsWithoutTile(int pageCount, bool onRemovedPages) {
    std::vector<Channel*> found;
    for (const auto& channel : ChannelController::LoadedChannels()) {
        const bool removed = channel->gridNumber >= pageCount;
        // A negative gridNumber means no page, so such a channel is left out of both lists.
        if (!channel->appHandler && channel->gridNumber >= 0 && removed == onRemovedPages)
            found.push_back(channel.get());
    }
    std::sort(found.begin(), found.end(), [](const Channel* a, const Channel* b) {
        // The row is compared before the column, the order in which MoveToFreeCell walks the
        // cells.
        return std::tuple(a->gridNumber, a->yPosition, a->xPosition) <
               std::tuple(b->gridNumber, b->yPosition, b->xPosition);
    });
    return found;
}

bool PageCountChange::MoveToFreeCell(Channel& channel, int pageCount) {
    const int cells = AppController::maxAppsPerScreen();
    for (int page = 0; page < pageCount; ++page) {
        for (int cell = 0; cell < cells; ++cell) {
            // A page has two columns, so cell 5 is column 1, row 2. The search starts from page 0
            // for each channel; the position written below makes the cell count as taken for the
            // next one.
            if (ChannelController::FindChannel(page, cell % 2, cell / 2)) continue;
            channel.gridNumber = page;
            channel.xPosition = cell % 2;
            channel.yPosition = cell / 2;
            // A failed save is logged but the move stands, so the channel still shows on its new
            // page in this run.
            if (!channel.Save())
                engine::Log::Error("PageCountChange: could not save " + channel.info->name + " on page " +
                                   std::to_string(page));
            return true;
        }
    }
    // No free cell: the channel keeps its old page and position unchanged.
    return false;
}

void PageCountChange::ShowOnItsPage(Channel& channel) {
    // Animations are linked only once the channel has been given a tile.
    if (AppController::InsertChannel(channel)) channel.LinkAnimations();
}

}  // namespace quilby
