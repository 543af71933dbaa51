#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "channels/ChannelHandler.h"
#include "engine/core/FreshOnCopy.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {
class CanvasGroup;
class Graphic;
class Image;
class Node;
class RectTransform;
class Sequence;
class Text;
}  // namespace engine

namespace quilby {

class Channel;

// The tile of one channel on the home grid: its frame, the cover that darkens it while another channel
// is lifted, and the name tag that pops up with the app's label after a short hover. The channel list
// owns the channel; a tile outliving it reads none.
class AppHandler : public engine::ComponentOf<AppHandler, ChannelHandler>,
                   public engine::PointerEnterHandler,
                   public engine::PointerExitHandler {
public:
    static constexpr const char* kTypeName = "AppHandler";
    static constexpr std::size_t kMaxLabelLength = 30;
    static constexpr float kTagDelay = 0.4f;
    static constexpr float kTagDuration = 0.12f;
    static constexpr float kOpenDelay = 0.1f;
    static constexpr const char* kHasTriedHoldingKey = "HasTriedHolding";

    // A label longer than 30 characters shows its first 30 and "...".
    static std::string ShortLabel(std::string_view label);

    // Shows the channel's label on the tag; false (logged) when the tile lacks its tag parts.
    bool Draw(Channel& channel);
    // The tile's tap: the channel opens, unless a second finger is down.
    void ClickedChannel();
    void MouseEnter();
    void MouseLeave();
    void KeepTagOnPage();
    void ShowTag();
    void HideTag(float duration);
    // The tile's centre in world space, where the camera and the banner grow from.
    glm::vec2 GetCenter() const;

    // Null once the channel is gone.
    Channel* GetChannel() const { return channel_.Get(); }
    engine::Node* NameTag() const { return nameTag_.Get(); }
    engine::Text* NameTagText() const { return nameTagText_.Get(); }
    engine::RectTransform* NameTagMiddle() const { return nameTagMiddle_.Get(); }
    engine::Image* Cover() const { return cover_.Get(); }
    engine::Graphic* Border() const { return border_.Get(); }
    engine::Node* IconImageHolder() const { return iconImageHolder_.Get(); }

    void OnPointerEnter(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;

    void RemapReferences(const engine::CloneMap& map) override;
    void ReadProperties(const engine::PropertyReader& reader) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine MouseEnterRoutine();
    engine::Routine ClickedChannelRoutine();
    // Two fingers on the tile, or both mouse buttons held over it.
    bool IsLiftGestureHeld() const;
    static void RemindOfHolding();
    void PlayTag(std::shared_ptr<engine::Sequence> sequence);
    void KillTag();

    engine::Ref<Channel> channel_;
    engine::Ref<engine::Graphic> border_;
    engine::Ref<engine::Image> cover_;
    engine::Ref<engine::Node> nameTag_;
    engine::Ref<engine::CanvasGroup> nameTagCanvas_;
    engine::Ref<engine::RectTransform> nameTagMiddle_;
    engine::Ref<engine::Text> nameTagText_;
    engine::Ref<engine::Node> iconImageHolder_;
    // The running tag animation; a copy of the tile starts with none.
    struct Running {
        std::shared_ptr<engine::Sequence> tag;
        engine::RoutineHandle hover;
    };
    engine::FreshOnCopy<Running> running_;
};

}  // namespace quilby
