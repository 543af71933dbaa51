/*
 * Checks the editable options that documents and layers hand to the editor. GetOptions returns a
 * list whose order matters: the tests compare the tags first, then pick an option by index and
 * cast it to the OptionOf type of its value. Getters and setters work on the live object, so an
 * edit through an option shows up in the document or layer, and the other way round. The last test
 * covers options kept after their object is gone.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "animations/AnimatedImage.h"
#include "animations/ChannelAnimation.h"
#include "animations/OptionOf.h"
#include "engine/core/Log.h"
#include "support/OptionTags.h"

namespace {

using quilby::AnimatedImage;
using quilby::ChannelAnimation;
using quilby::CHANNELTYPE;
using quilby::OptionOf;
using testsupport::OptionTags;

TEST(DocumentOptionsTest, IconsAndBannersOfferTheirOwnDocumentOptions) {
    engine::LogCapture quiet;
    ChannelAnimation icon(CHANNELTYPE::ICON);
    icon.SetupBackground();
    EXPECT_EQ(OptionTags(icon.GetOptions()),
              (std::vector<std::string>{"editor.title.animname", "editor.title.loopduration",
                                        "editor.title.bgcolor"}));
    ChannelAnimation banner(CHANNELTYPE::BANNER);
    banner.SetupBackground();
    banner.name = "Sea";
    auto options = banner.GetOptions();
    EXPECT_EQ(OptionTags(options), (std::vector<std::string>{"editor.title.animname", "editor.title.bgcolor",
                                                             "editor.title.loopaudio"}));

    // The cast is unchecked, so index and value type must both match the tag order compared above.
    auto& name = static_cast<OptionOf<std::string>&>(*options[0]);
    EXPECT_EQ(name.getter(), "Sea");
    name.setter("Ocean");
    EXPECT_EQ(banner.requestedNewName, "Ocean");
    EXPECT_EQ(banner.name, "Sea") << "the name changes when the document is saved";
    // The getter prefers the requested name, so the editor shows what was typed although the
    // stored name is still "Sea".
    EXPECT_EQ(name.getter(), "Ocean");

    static_cast<OptionOf<glm::vec4>&>(*options[1]).setter({0, 0, 1, 1});
    EXPECT_EQ(banner.background->initialColor, glm::vec4(0, 0, 1, 1));
}

// An edit never stores NaN or an infinity, which the document could not be saved with.
TEST(DocumentOptionsTest, OptionsStoreOnlyFiniteNumbers) {
    engine::LogCapture quiet;
    ChannelAnimation icon(CHANNELTYPE::ICON);
    icon.SetupBackground();
    auto options = icon.GetOptions();
    auto& duration = static_cast<OptionOf<float>&>(*options[1]);
    // Infinity is clamped to the largest float, while NaN has no nearest value and becomes 0.
    duration.setter(std::numeric_limits<float>::infinity());
    EXPECT_EQ(icon.duration, std::numeric_limits<float>::max());
    duration.setter(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(icon.duration, 0);
    // Colours are cleaned per component: only the NaN in red turns to 0 and the other three keep
    // their 1.
    static_cast<OptionOf<glm::vec4>&>(*options[2]).setter({std::numeric_limits<float>::quiet_NaN(), 1, 1, 1});
    EXPECT_EQ(icon.background->initialColor, glm::vec4(0, 1, 1, 1));
}

TEST(DocumentOptionsTest, LayersAddTheSwitchesThatApplyToThem) {
    engine::LogCapture quiet;
    const std::vector<std::string> head = {"editor.title.enabled", "editor.title.initpos",
                                           "editor.title.initscale", "editor.title.initrot"};
    const std::vector<std::string> tail = {"editor.title.layer", "editor.title.initcolor",
                                           "editor.title.starttime", "editor.title.endtime.full"};
    // Builds the full expected list by placing the extra switches between the fixed head and tail,
    // so a still layer passes an empty middle.
    auto expect = [&](std::vector<std::string> middle) {
        std::vector<std::string> all = head;
        all.insert(all.end(), middle.begin(), middle.end());
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };

    ChannelAnimation banner(CHANNELTYPE::BANNER);
    AnimatedImage& still = banner.AddImage(std::make_unique<AnimatedImage>());
    EXPECT_EQ(OptionTags(still.GetOptions()), expect({}));

    ChannelAnimation icon(CHANNELTYPE::ICON);
    AnimatedImage& gif = icon.AddImage(std::make_unique<AnimatedImage>());
    // This layer differs from the still one in two ways, its animated flag and its icon document;
    // its three extra switches land between rotation and layer order.
    gif.isGif = true;
    EXPECT_EQ(OptionTags(gif.GetOptions()),
              expect({"editor.title.refreshafterend", "editor.title.freezelastframe", "editor.title.speed"}));

    still.initialLocalRotation = {10, 20, 30};
    auto options = still.GetOptions();
    // Rotation is edited as a single number, the z angle. Writing it clears x and y, so (10, 20,
    // 30) becomes (0, 0, 45) and not (10, 20, 45).
    auto& rotation = static_cast<OptionOf<float>&>(*options[3]);
    EXPECT_FLOAT_EQ(rotation.getter(), 30);
    rotation.setter(45);
    EXPECT_EQ(still.initialLocalRotation, glm::vec3(0, 0, 45));
    // Scale is edited as two numbers, and the stored z becomes 0.
    static_cast<OptionOf<glm::vec2>&>(*options[2]).setter({2, 3});
    EXPECT_EQ(still.initialLocalScale, glm::vec3(2, 3, 0));
}

TEST(DocumentOptionsTest, OptionsThatOutliveTheirDocumentOrLayerReadDefaultsAndWriteNothing) {
    engine::LogCapture quiet;
    auto document = std::make_unique<ChannelAnimation>(CHANNELTYPE::ICON);
    document->SetupBackground();
    document->name = "Sea";
    auto layer = std::make_unique<AnimatedImage>();
    layer->initialLocalRotation = {0, 0, 30};
    auto documentOptions = document->GetOptions();
    auto layerOptions = layer->GetOptions();
    // These references point to the options and not to the document or layer, so the two lists
    // must stay alive to the end of the test.
    auto& name = static_cast<OptionOf<std::string>&>(*documentOptions[0]);
    auto& background = static_cast<OptionOf<glm::vec4>&>(*documentOptions[2]);
    auto& rotation = static_cast<OptionOf<float>&>(*layerOptions[3]);
    // Proves that the getter reads the document while it exists, so the empty string below can
    // only come from its destruction.
    ASSERT_EQ(name.getter(), "Sea");

    document.reset();
    layer.reset();
    EXPECT_EQ(name.getter(), "");
    EXPECT_EQ(background.getter(), glm::vec4(0));
    EXPECT_FLOAT_EQ(rotation.getter(), 0);
    // The setters must do nothing now, and the getters are read again to show that no value was
    // kept in the option itself.
    name.setter("Ocean");
    background.setter({1, 0, 0, 1});
    rotation.setter(45);
    EXPECT_EQ(name.getter(), "");
    EXPECT_FLOAT_EQ(rotation.getter(), 0);
}

}  // namespace
