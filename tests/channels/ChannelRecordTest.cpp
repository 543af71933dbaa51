/*
 * Tests the channel record, its base64 helper and its links to live animations. A record becomes
 * JSON text through Serialize and comes back through Deserialize, which returns null and logs a
 * fixed error line for text it refuses. Icon bytes decode at once when read on the bound main
 * thread, but wait for MainThread::RunPending when read on a worker. Animations are stored by file
 * name and become live links once ResolveAnimations has looked them up. The id clock and the
 * main-thread queue are shared by the whole process, so the fixture cleans both up after a test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "animations/ChannelAnimation.h"
#include "channels/AppHandler.h"
#include "channels/AppInfo.h"
#include "channels/Base64.h"
#include "channels/Channel.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Node.h"
#include "engine/media/Texture.h"
#include "support/MediaPictureWriter.h"

namespace {

using quilby::AppInfo;
using quilby::Channel;
using quilby::ChannelAnimation;

// A 2 x 1 icon with two distinct half-transparent pixels, so a decoded copy can be told from any other.
std::shared_ptr<engine::Texture> MakeIcon() {
    // Four bytes make one pixel: the first is 255, 0, 0 with alpha 128, the second 0, 64, 255 with
    // alpha 255. Differing values in both pixels reveal swapped channels, swapped pixels or lost
    // alpha after a PNG round trip.
    return engine::Texture::FromPixels(2, 1, {255, 0, 0, 128, 0, 64, 255, 255});
}

class ChannelRecordTest : public testing::Test {
protected:
    // Makes the thread that runs the test the main thread. Icons read on it are decoded right
    // away, which the round-trip tests rely on when they look at the icon without running pending
    // work.
    ChannelRecordTest() { engine::MainThread::Bind(); }
    ~ChannelRecordTest() override {
        // Decodings still queued by this test must not run inside the next one, and a fixed id
        // clock set here must not hand its number to later channels.
        engine::MainThread::DiscardPending();
        Channel::ResetIdClock();
    }

    // Counts lines that have both the error level and exactly the fixed text. A line that merely
    // contains the text, or has it at another level, does not count.
    static int DeserializeErrors(const engine::LogCapture& log) {
        int count = 0;
        for (const auto& line : log.Lines()) {
            if (line.level == engine::LogLevel::Error && line.text == Channel::kDeserializeError) ++count;
        }
        return count;
    }
};

// --- Base64 -------------------------------------------------------------------------------------------

TEST(Base64Test, EncodesAndDecodesTheStandardVectors) {
    // One left-over byte gives two padding signs, two give one, and three give none. The last pair
    // needs its explicit length because the literal ends in a zero byte: ff fe 00 splits into the
    // six-bit values 63, 63, 56 and 0, which are '/', '/', '4' and 'A'.
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(quilby::EncodeBase64(bytes), text) << text;
        EXPECT_EQ(quilby::DecodeBase64(text), bytes) << text;
    }
}

// Covers zero bytes and those above 127, which are negative where char is signed. 256 bytes leave
// one over after 85 groups of three, so the text also ends in padding.
TEST(Base64Test, EveryByteValueRoundTrips) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    EXPECT_EQ(quilby::DecodeBase64(quilby::EncodeBase64(bytes)), bytes);
}

TEST(Base64Test, RejectsMalformedText) {
    // Wrong lengths, misplaced padding, foreign characters and spaces are refused. So are
    // left-over bits that are not zero: 'h' is 33, binary 100001, and its low four bits belong to
    // no byte in "Zh==". '9' in "Zm9=" is 61 and leaves 01 over. The URL alphabet's '-' and '_' do
    // not pass for '+' and '/'.
    for (const char* text : {"Zg", "Zg=", "Z===", "====", "=Zg=", "Zg==Zg==", "Zm9v!A==", "Zm 9v",
                             "Zh==", "Zm9=", "Zm-v", "Zm_v"}) {
        // Failure has to be nullopt and not an empty string, because empty text is valid input
        // that decodes to empty bytes.
        EXPECT_EQ(quilby::DecodeBase64(text), std::nullopt) << text;
    }
}

// --- File names and ids -------------------------------------------------------------------------------

TEST_F(ChannelRecordTest, FileNameIsThePackageInLowerCaseWithoutSpacesAndTheId) {
    struct Case {
        std::string packageName;
        std::int64_t id;
        std::string fileName;
    };
    // The dots of a package name stay, while capitals are lowered and spaces removed: "My App"
    // with id 7 gives channel_myapp_7.json. A channel without an id still gets a name, with -1 in
    // the id's place.
    const std::vector<Case> cases = {
        {"My App", 7, "channel_myapp_7.json"},
        {"com.Example.Mail", 42, "channel_com.example.mail_42.json"},
        {"quilby.market", 1700000000123, "channel_quilby.market_1700000000123.json"},
        {"x", Channel::kNoId, "channel_x_-1.json"},
    };
    for (const auto& c : cases) {
        Channel channel(std::make_shared<AppInfo>("Label", c.packageName));
        channel.id = c.id;
        EXPECT_EQ(channel.GetFileName(), c.fileName);
    }
}

TEST_F(ChannelRecordTest, HostilePackageNamesStillGiveAPlainFileName) {
    struct Case {
        std::string packageName;
        std::string fileName;
    };
    // Slashes, backslashes and zero bytes become '_', and a pair of dots shrinks to one. "../../x"
    // thus turns into "._._x" between the prefix and the id. The name with a zero byte is built
    // with its length, since the literal alone would end at that byte.
    const std::vector<Case> cases = {
        {"../../x", "channel_._._x_3.json"},
        {"a/b\\c", "channel_a_b_c_3.json"},
        {"..", "channel_._3.json"},
        {"/etc/passwd", "channel__etc_passwd_3.json"},
        {std::string("a\0b", 3), "channel_a_b_3.json"},
        {"..\\..\\Windows", "channel_._._windows_3.json"},
    };
    const std::filesystem::path folder = "/data/Channels";
    for (const auto& c : cases) {
        Channel channel(std::make_shared<AppInfo>("Label", c.packageName));
        channel.id = 3;
        const std::string name = channel.GetFileName();
        EXPECT_EQ(name, c.fileName);
        EXPECT_EQ(name.find(".."), std::string::npos) << name;
        // Normalising works on the path's text, so the folder need not exist. If a separator or a
        // step upwards were left in the name, the parent would no longer be the channel folder.
        EXPECT_EQ((folder / name).lexically_normal().parent_path(), folder) << name;
    }
}

TEST_F(ChannelRecordTest, CreateIdTakesTheClockInUnixMilliseconds) {
    Channel channel(std::make_shared<AppInfo>("A", "a"));
    EXPECT_EQ(channel.id, Channel::kNoId);
    // With a fixed clock the id can be compared exactly. The number does not fit 32 bits, so a
    // narrower id would fail here.
    Channel::SetIdClock([] { return std::int64_t{1709644029123}; });
    channel.CreateID();
    EXPECT_EQ(channel.id, 1709644029123);

    // Back on the system clock, the id can only be bounded: it may not lie before the time taken
    // just above, and a minute is allowed for a slow machine.
    Channel::ResetIdClock();
    const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    channel.CreateID();
    EXPECT_GE(channel.id, before);
    EXPECT_LT(channel.id, before + 60'000);
}

TEST_F(ChannelRecordTest, NewChannelStartsEmptyAndNumbersItsCellRowByRow) {
    auto info = std::make_shared<AppInfo>("A", "a");
    Channel channel(info);
    EXPECT_EQ(channel.info, info);
    EXPECT_EQ(channel.gridNumber, 0);
    EXPECT_EQ(channel.CellIndex(), 0);
    EXPECT_EQ(channel.IconAnimation(), std::nullopt);
    EXPECT_EQ(channel.BannerAnimation(), std::nullopt);
    // A page is two cells wide, so column 1 of row 2 is cell 2 * 2 + 1 = 5.
    channel.xPosition = 1;
    channel.yPosition = 2;
    EXPECT_EQ(channel.CellIndex(), 5);
}

// --- The channel file ---------------------------------------------------------------------------------

TEST_F(ChannelRecordTest, FileTextIsExactlyTheStoredForm) {
    Channel channel(std::make_shared<AppInfo>("Mail \"Pro\"", "com.Example.Mail"));
    channel.gridNumber = 2;
    channel.xPosition = 1;
    channel.yPosition = 3;
    channel.id = 1709644029123;
    channel.SetIconAnimation("icon_sun_1709644000000.zip");

    // The comparison is byte for byte: member order, the lack of spaces, the escaped quotes and
    // null for an animation that is not set are all part of the stored form. Changing any of them
    // changes files already written.
    const std::string expected =
        R"({"info":{"name":"Mail \"Pro\"","packageName":"com.Example.Mail","iconAsBytes":null},)"
        R"("gridNumber":2,"xPosition":1,"yPosition":3,"id":1709644029123,)"
        R"("IconAnimation":"icon_sun_1709644000000.zip","BannerAnimation":null})";
    EXPECT_EQ(channel.Serialize(), expected);

    auto read = Channel::Deserialize(expected);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->info->name, "Mail \"Pro\"");
    EXPECT_EQ(read->info->packageName, "com.Example.Mail");
    EXPECT_EQ(read->info->Icon(), nullptr);
    EXPECT_EQ(read->gridNumber, 2);
    EXPECT_EQ(read->xPosition, 1);
    EXPECT_EQ(read->yPosition, 3);
    EXPECT_EQ(read->id, 1709644029123);
    EXPECT_EQ(read->IconAnimation(), "icon_sun_1709644000000.zip");
    EXPECT_EQ(read->BannerAnimation(), std::nullopt);
    // Writing the record that was read must give the same text again, so loading and saving does
    // not alter a file by itself.
    EXPECT_EQ(read->Serialize(), expected);
}

TEST_F(ChannelRecordTest, IconTravelsAsBase64Png) {
    auto icon = MakeIcon();
    Channel channel(std::make_shared<AppInfo>("My App", "my.app", icon));
    channel.id = 7;
    const std::string png = icon->EncodePng();
    ASSERT_FALSE(png.empty());

    // Base64 has no character that JSON must escape, so the encoded picture can be joined into the
    // expected text as it is.
    const std::string expected = R"({"info":{"name":"My App","packageName":"my.app","iconAsBytes":")" +
                                 quilby::EncodeBase64(png) +
                                 R"("},"gridNumber":0,"xPosition":0,"yPosition":0,"id":7,)"
                                 R"("IconAnimation":null,"BannerAnimation":null})";
    const std::string text = channel.Serialize();
    EXPECT_EQ(text, expected);
    // The PNG signature carries these letters after its first byte, which shows the bytes really
    // are a PNG and not raw pixels.
    ASSERT_EQ(png.substr(1, 3), "PNG");

    auto read = Channel::Deserialize(text);
    ASSERT_TRUE(read);
    // No pending work has to run first, because this read happens on the bound main thread. The
    // pixels are compared as well as the width, so alpha must survive too.
    ASSERT_TRUE(read->info->Icon());
    EXPECT_EQ(read->info->Icon()->Width(), 2);
    EXPECT_EQ(read->info->Icon()->Pixels(), icon->Pixels());
    EXPECT_EQ(read->Serialize(), text);
}

TEST_F(ChannelRecordTest, MissingMembersKeepTheConstructorValues) {
    // Both the record and its info lack members here, and each gap is filled on its own. The info
    // object itself cannot be left out: the test of wrong types has a text without it, which is
    // refused.
    auto read = Channel::Deserialize(R"({"info":{"packageName":"my.app"},"yPosition":4})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->info->name, "");
    EXPECT_EQ(read->info->packageName, "my.app");
    EXPECT_EQ(read->info->Icon(), nullptr);
    EXPECT_EQ(read->gridNumber, 0);
    EXPECT_EQ(read->xPosition, 0);
    EXPECT_EQ(read->yPosition, 4);
    EXPECT_EQ(read->id, Channel::kNoId);
    EXPECT_EQ(read->IconAnimation(), std::nullopt);
    EXPECT_EQ(read->BannerAnimation(), std::nullopt);
}

TEST_F(ChannelRecordTest, UnknownMembersAreIgnored) {
    // Extra members are passed over at the top level and inside info, whatever their type, so a
    // file with more in it than the record knows still loads.
    auto read =
        Channel::Deserialize(R"({"$type":"Channel","info":{"name":"A","extra":[1]},"appHandler":{},"id":9})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->id, 9);
}

TEST_F(ChannelRecordTest, WrongTypesAreRefusedWithTheFixedLogLine) {
    // One fault per text. 3000000000 is past the 32-bit limit of 2147483647, and
    // 18446744073709551615 is past the signed 64-bit limit of an id: both must be refused and not
    // wrapped round. 1.5 is not rounded, text is not turned into a number, and malformed base64
    // refuses the whole record, unlike well-formed base64 that holds no picture.
    const std::vector<std::string> texts = {
        R"({"info":{"name":"A","packageName":"a"},"gridNumber":"2"})",
        R"({"info":5})",
        R"({"info":null})",
        R"({"gridNumber":1})",
        R"({"info":{"name":5}})",
        R"({"info":{"packageName":["a"]}})",
        R"({"info":{"iconAsBytes":12}})",
        R"({"info":{"iconAsBytes":"not base64!"}})",
        R"({"info":{},"xPosition":1.5})",
        R"({"info":{},"yPosition":true})",
        R"({"info":{},"gridNumber":3000000000})",
        R"({"info":{},"id":18446744073709551615})",
        R"({"info":{},"IconAnimation":3})",
        R"({"info":{},"BannerAnimation":{}})",
        R"([{"info":{}}])",
        R"({"info":{},)",
        "",
    };
    for (const auto& text : texts) {
        // A fresh capture for each text makes the count of one belong to that text, so a silent
        // refusal and a doubled message both fail.
        engine::LogCapture log;
        EXPECT_EQ(Channel::Deserialize(text), nullptr) << text;
        EXPECT_EQ(DeserializeErrors(log), 1) << text;
    }

    // The counterpart: a valid record logs no such error. The page number -2 passes, so reading
    // checks a number's type and size but not whether such a page makes sense.
    engine::LogCapture log;
    auto good = Channel::Deserialize(R"({"info":{"name":"A","packageName":"a"},"gridNumber":-2,"id":5})");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->gridNumber, -2);
    EXPECT_EQ(DeserializeErrors(log), 0);
}

TEST_F(ChannelRecordTest, TextThatCannotBeEncodedIsWrittenWithReplacements) {
    // The byte ff can never occur in UTF-8. Writing must neither fail nor produce text that cannot
    // be read back, so the byte becomes U+FFFD, whose UTF-8 form is ef bf bd.
    Channel channel(std::make_shared<AppInfo>("bad \xff name", "a"));
    const std::string text = channel.Serialize();
    auto read = Channel::Deserialize(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->info->name, "bad \xEF\xBF\xBD name");
}

// --- The icon's decoding ------------------------------------------------------------------------------

TEST_F(ChannelRecordTest, IconReadOnAWorkerAppearsOnlyOnceTheMainThreadHasRun) {
    Channel channel(std::make_shared<AppInfo>("My App", "my.app", MakeIcon()));
    const std::string text = channel.Serialize();

    std::unique_ptr<Channel> read;
    // The record is built off the main thread. Joining before it is looked at makes the worker's
    // writes visible here without a lock.
    std::thread worker([&] { read = Channel::Deserialize(text); });
    worker.join();
    ASSERT_TRUE(read);
    // The record is complete but its icon is merely queued, so code that gets a record from a
    // worker must cope with a null icon until the main thread has run.
    EXPECT_EQ(read->info->Icon(), nullptr);

    engine::MainThread::RunPending();
    ASSERT_TRUE(read->info->Icon());
    EXPECT_EQ(read->info->Icon()->Pixels(), MakeIcon()->Pixels());
}

// Bytes that are no picture log when decoded, which shows whether a pending decoding ran at all.
TEST_F(ChannelRecordTest, PendingIconOutlivingItsRecordIsDropped) {
    for (bool recordKept : {true, false}) {
        auto info = std::make_shared<AppInfo>("A", "a");
        // The lambda refers to info without owning a share of it, so the reset below really
        // destroys the record while its decoding is still queued.
        std::thread worker([&] { info->SetIconAsBytes("not a png"); });
        worker.join();
        if (!recordKept) info.reset();
        engine::LogCapture log;
        engine::MainThread::RunPending();
        // With the record kept, the decoding runs and logs its failure. With the record gone, the
        // queued work must notice that and do nothing, so the log stays silent.
        EXPECT_EQ(log.Contains("Could not decode"), recordKept) << "record kept: " << recordKept;
    }
}

TEST_F(ChannelRecordTest, BytesThatAreNoPictureLeaveTheIconAsItWas) {
    auto icon = MakeIcon();
    AppInfo info("A", "a", icon);
    engine::LogCapture log;
    info.SetIconAsBytes("not a png");
    // Runs anything the call may have queued, so the icon is compared after the failed attempt and
    // not before it.
    engine::MainThread::RunPending();
    EXPECT_EQ(info.Icon(), icon);
}

// A file's icon that cannot be shown is still the file's: saving the record writes it back unchanged.
TEST_F(ChannelRecordTest, AnIconThatCannotBeDecodedIsSavedAsItWasRead) {
    engine::LogCapture log;
    auto channel =
        Channel::Deserialize(R"({"info":{"name":"A","packageName":"a","iconAsBytes":"bm90IGEgcG5n"}})");
    ASSERT_TRUE(channel);
    // The bytes from the file are written back, not a new encoding of the icon. They have to be
    // there both while the decoding is pending and after it has failed, or saving would erase the
    // icon from the file.
    EXPECT_NE(channel->Serialize().find(R"("iconAsBytes":"bm90IGEgcG5n")"), std::string::npos)
        << "before decoding";
    engine::MainThread::RunPending();
    EXPECT_EQ(channel->info->Icon(), nullptr);
    EXPECT_NE(channel->Serialize().find(R"("iconAsBytes":"bm90IGEgcG5n")"), std::string::npos) << "after";
}

// An icon larger than the picture limit is shown scaled down, and saved as the full-size bytes it came as.
TEST_F(ChannelRecordTest, ALargeIconIsShownScaledDownAndSavedAsItWasRead) {
    testsupport::MediaPictureWriter::Png large;
    large.width = 8200;
    large.height = 2;
    // The red value follows the column and wraps round at 256, since it is cut to a byte.
    large.pixel = [](int x, int) {
        return testsupport::MediaPictureWriter::Samples{static_cast<std::uint8_t>(x), 1, 2, 255};
    };
    const std::string base64 = quilby::EncodeBase64(testsupport::MediaPictureWriter::PngBytes(large));
    auto channel =
        Channel::Deserialize(R"({"info":{"name":"A","packageName":"a","iconAsBytes":")" + base64 + R"("}})");
    ASSERT_TRUE(channel);
    engine::MainThread::RunPending();
    ASSERT_TRUE(channel->info->Icon());
    // The texture is held to 4096 while it still reports the 8200 of its source.
    EXPECT_LE(channel->info->Icon()->Width(), 4096);
    EXPECT_EQ(channel->info->Icon()->DeclaredWidth(), 8200);
    EXPECT_NE(channel->Serialize().find(base64), std::string::npos);
    // Setting an icon has to discard the kept bytes. Otherwise the next save would write the old
    // picture again.
    channel->info->SetIcon(MakeIcon());
    EXPECT_EQ(channel->Serialize().find(base64), std::string::npos) << "a new icon is saved as itself";
}

// --- Live animations ----------------------------------------------------------------------------------

class ChannelLinkTest : public ChannelRecordTest {
protected:
    // Gives the two animations the names under which the cache lists them. The members are already
    // built when this body runs, so the cache's pointers to them are valid.
    ChannelLinkTest() {
        sun.importedFileName = "icon_sun_1.zip";
        sea.importedFileName = "banner_sea_2.zip";
    }

    // Stands in for the animation cache: it notes each name it is asked for and returns null for
    // an unknown one. It holds a pointer to the fixture and must not be used after it.
    Channel::AnimationLookup Lookup() {
        return [this](const std::string& fileName) -> ChannelAnimation* {
            lookedUp.push_back(fileName);
            const auto found = cache.find(fileName);
            return found == cache.end() ? nullptr : found->second;
        };
    }

    ChannelAnimation sun{quilby::CHANNELTYPE::ICON};
    ChannelAnimation sea{quilby::CHANNELTYPE::BANNER};
    std::map<std::string, ChannelAnimation*> cache = {{"icon_sun_1.zip", &sun}, {"banner_sea_2.zip", &sea}};
    std::vector<std::string> lookedUp;
};

TEST_F(ChannelLinkTest, ResolvingFindsBothAnimationsAndNamesFollowThem) {
    auto channel = Channel::Deserialize(
        R"({"info":{},"IconAnimation":"icon_sun_1.zip","BannerAnimation":"banner_sea_2.zip"})");
    ASSERT_TRUE(channel);
    // Reading stores just the names. Nothing is linked until the look-up has run.
    EXPECT_EQ(channel->IconAnimationLink(), nullptr);

    channel->ResolveAnimations(Lookup());
    EXPECT_EQ(channel->IconAnimationLink(), &sun);
    EXPECT_EQ(channel->BannerAnimationLink(), &sea);

    // Saved under a new name, the animation's package is what the channel file names next.
    sun.importedFileName = "icon_moon_1.zip";
    EXPECT_EQ(channel->IconAnimation(), "icon_moon_1.zip");
    EXPECT_NE(channel->Serialize().find(R"("IconAnimation":"icon_moon_1.zip")"), std::string::npos);
}

TEST_F(ChannelLinkTest, NamesThatFindNoAnimationAreDropped) {
    auto channel =
        Channel::Deserialize(R"({"info":{},"IconAnimation":"icon_gone_3.zip","BannerAnimation":""})");
    ASSERT_TRUE(channel);
    channel->ResolveAnimations(Lookup());
    // An empty name counts as none and is never looked up, so the icon's name is the single one
    // recorded. A name that finds nothing is cleared, and the next save writes null.
    EXPECT_EQ(lookedUp, std::vector<std::string>{"icon_gone_3.zip"});
    EXPECT_EQ(channel->IconAnimationLink(), nullptr);
    EXPECT_EQ(channel->IconAnimation(), std::nullopt);
    EXPECT_EQ(channel->BannerAnimation(), std::nullopt);
    EXPECT_NE(channel->Serialize().find(R"("IconAnimation":null,"BannerAnimation":null)"), std::string::npos);
}

TEST_F(ChannelLinkTest, AnAnimationTheCacheLetsGoIsNoLongerLinked) {
    auto gone = std::make_unique<ChannelAnimation>(quilby::CHANNELTYPE::ICON);
    gone->importedFileName = "icon_old_4.zip";
    cache["icon_old_4.zip"] = gone.get();
    Channel channel(std::make_shared<AppInfo>("A", "a"));
    channel.SetIconAnimation("icon_old_4.zip");
    channel.ResolveAnimations(Lookup());
    ASSERT_EQ(channel.IconAnimationLink(), gone.get());

    // The channel is not told that the animation goes away, yet its link must read as null and not
    // dangle. The name remains, unlike after a failed look-up, so the animation can be found
    // again.
    gone.reset();
    EXPECT_EQ(channel.IconAnimationLink(), nullptr);
    EXPECT_EQ(channel.IconAnimation(), "icon_old_4.zip");
}

TEST_F(ChannelLinkTest, SettingANameDropsTheLiveAnimation) {
    Channel channel(std::make_shared<AppInfo>("A", "a"));
    channel.SetIconAnimation("icon_sun_1.zip");
    channel.ResolveAnimations(Lookup());
    ASSERT_EQ(channel.IconAnimationLink(), &sun);
    // Clearing the name has to cut the link too, because a live link would go on supplying its own
    // name.
    channel.SetIconAnimation(std::nullopt);
    EXPECT_EQ(channel.IconAnimationLink(), nullptr);
    EXPECT_EQ(channel.IconAnimation(), std::nullopt);
}

TEST_F(ChannelLinkTest, ResolvedChannelsAppearInTheLinkedListsOnceAndLeaveThem) {
    // Held by pointer so that it can be destroyed in the middle of the test, while the animation
    // still lists it.
    auto first = std::make_unique<Channel>(std::make_shared<AppInfo>("A", "a"));
    Channel second(std::make_shared<AppInfo>("B", "b"));
    for (Channel* channel : {first.get(), &second}) {
        channel->SetIconAnimation("icon_sun_1.zip");
        channel->ResolveAnimations(Lookup());
    }
    // Resolving has already linked this channel, so linking again must not list it twice.
    second.LinkAnimations();
    EXPECT_EQ(sun.LiveLinkedChannels(), (std::vector<Channel*>{first.get(), &second}));

    second.UnlinkAnimations();
    EXPECT_EQ(sun.LiveLinkedChannels(), std::vector<Channel*>{first.get()});
    EXPECT_EQ(second.IconAnimationLink(), &sun) << "kept, to be linked again";
    second.LinkAnimations();
    EXPECT_EQ(sun.LiveLinkedChannels(), (std::vector<Channel*>{first.get(), &second}));

    // A destroyed channel drops out of the live list by itself. Once the second one lets go as
    // well, the underlying list is empty, with no dead entry left behind.
    first.reset();
    EXPECT_EQ(sun.LiveLinkedChannels(), std::vector<Channel*>{&second});
    second.SetIconAnimation(std::nullopt);
    EXPECT_TRUE(sun.linkedChannels.empty());
}

// Two tiles show the icon; lifting one channel takes back only the display objects inside its tile.
TEST_F(ChannelLinkTest, UnlinkingTakesTheTilesDisplayObjectsOutOfTheLayers) {
    auto& layer = sun.AddImage(std::make_unique<quilby::AnimatedImage>());
    auto root = std::make_unique<engine::Node>("Root");
    engine::Node* ownTile = engine::Node::Create("Own", root.get());
    engine::Node* otherTile = engine::Node::Create("Other", root.get());
    // This picture lies two levels below its tile, so belonging to a tile has to be judged through
    // its ancestors and not by the direct parent.
    engine::Node* ownPicture = engine::Node::Create("Picture", engine::Node::Create("Icon", ownTile));
    engine::Node* otherPicture = engine::Node::Create("Picture", otherTile);
    layer.holders = {engine::Ref<engine::Node>(otherPicture), engine::Ref<engine::Node>(ownPicture)};

    Channel channel(std::make_shared<AppInfo>("A", "a"));
    channel.SetIconAnimation("icon_sun_1.zip");
    channel.ResolveAnimations(Lookup());
    // The handler sits on the channel's own tile and is how the channel knows which objects are
    // its own. It must be set before unlinking.
    channel.appHandler = ownTile->AddComponent<quilby::AppHandler>();
    channel.UnlinkAnimations();

    ASSERT_EQ(layer.holders.size(), 1u);
    EXPECT_EQ(layer.holders[0].Get(), otherPicture);
    EXPECT_TRUE(sun.linkedChannels.empty());
}

}  // namespace
