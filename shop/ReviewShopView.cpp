/*
 * Lets a moderator inspect an animation's two packages file by file and then approve or reject it.
 * Show empties the list and loads each package: it is unpacked into its own review folder and
 * every regular file directly in it gets a row. A row shows the picture of the layer that uses the
 * file, a neutral thumbnail for files a package may hold, or a warning. Pressing a picture shows a
 * copy of its layer alone through one of two scratch animations. New rows and separators go to the
 * top of the list, so everything is added in reverse of the order it is read in.
 */
#include "shop/ReviewShopView.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>
#include <utility>
#include <vector>

#include "animations/AnimatedImage.h"
#include "animations/ChannelAnimation.h"
#include "animations/PreviewController.h"
#include "channels/SaveManager.h"
#include "channels/ZipPackage.h"
#include "engine/assets/Layouts.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/media/Texture.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "launcher/PopupController.h"
#include "settings/LongClickButton.h"
#include "shop/AnimationShopView.h"
#include "shop/QueryShopView.h"
#include "shop/ShopController.h"
#include "shop/WebRequestController.h"

namespace quilby {
namespace fs = std::filesystem;
namespace {

constexpr std::array<std::string_view, 5> kMediaExtensions = {".jpg", ".png", ".jpeg", ".gif", ".mp4"};
// Files every package may hold that have no picture of their own.
constexpr std::array<std::string_view, 6> kExpectedFiles = {"onlineinfo.json", "animation.json", "audio.bin",
                                                            "audio.wav",       "audio.mp3",      "audio.ogg"};
constexpr glm::vec4 kWarningTextColor{0.94f, 0.33f, 0.31f, 1};

// The ending is compared in lower case, so "A.PNG" counts as media. The characters pass through
// unsigned char because tolower is undefined for negative values.
bool IsMediaName(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(kMediaExtensions.begin(), kMediaExtensions.end(),
                       [&lower](std::string_view extension) { return lower.ends_with(extension); });
}

// The match is exact, case included: "audio.ogg" is expected, "Audio.ogg" is not.
bool IsExpectedFile(const std::string& name) {
    return std::find(kExpectedFiles.begin(), kExpectedFiles.end(), name) != kExpectedFiles.end();
}

// The first layer with exactly this file name, or null if none uses it. The animation keeps
// ownership of the layer.
const AnimatedImage* LayerUsing(const ChannelAnimation& animation, const std::string& fileName) {
    for (const auto& layer : animation.images) {
        if (layer && layer->GetFileName() == fileName) return layer.get();
    }
    return nullptr;
}

// The regular files directly in folder, sorted by name so that the list reads the same everywhere.
std::vector<fs::path> FilesByName(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    // The error-code overloads keep a bad folder from throwing. A failure ends the loop and is
    // logged, and the files found until then are still returned.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // A separate code, so that one entry whose kind cannot be read is skipped without ending
        // the listing.
        std::error_code kind;
        if (it->is_regular_file(kind)) files.push_back(it->path());
    }
    if (error) engine::Log::Error("Could not list " + folder.string() + ": " + error.message());
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    return files;
}

}  // namespace

ReviewShopView::ReviewShopView(engine::Node* root)
    : ShopView(
          root, [] {}, nullptr),
      previewIcon(std::make_unique<ChannelAnimation>(CHANNELTYPE::ICON)),
      previewBanner(std::make_unique<ChannelAnimation>(CHANNELTYPE::BANNER)) {
    content = root ? root->Find(kContentPath) : nullptr;
    if (!content) engine::Log::Error("The package inspection has no list");
}

// Defaulted here, where the full ChannelAnimation type is included, as deleting the two scratch
// animations needs it.
ReviewShopView::~ReviewShopView() = default;

ReviewShopView* ReviewShopView::Live() {
    return ShopController::_instance ? ShopController::_instance->animationReviewView.get() : nullptr;
}

// The type is part of the name so that an icon and a banner with the same id do not share a
// folder. The id goes into the path as it is, so ListPackage checks it first.
fs::path ReviewShopView::ReviewFolder(CHANNELTYPE type, const std::string& animationId) {
    return SaveManager::TEMP_REVIEW / (std::string(ChannelTypeName(type)) + "_" + animationId);
}

void ReviewShopView::Show(std::string id, ChannelAnimation* lower, ChannelAnimation* upper) {
    ShopView::Show();
    animId = std::move(id);
    ClearList();
    // The lower part is loaded first because the upper one is then put on top of it.
    LoadAnimation(lower);
    LoadAnimation(upper);
}

void ReviewShopView::ClearList() {
    engine::Node* list = content.Get();
    if (!list) return;
    // Built rows and separators sit above the fixed parts, so they are the first children, and the
    // last kFixedParts must be left alone. On a list with nothing built the count is 0 and nothing
    // is destroyed.
    const int built = list->ChildCount() - kFixedParts;
    for (int index = 0; index < built; ++index) engine::Destroy(list->Child(index));
}

// A null part is skipped entirely. One without a package file still gets its separator, just no
// rows.
void ReviewShopView::LoadAnimation(ChannelAnimation* anim) {
    if (!anim) return;
    if (const auto package = ShopController::GetFilePath(anim)) {
        // The pictures of the rows are the layers' own.
        anim->DecodeMediaNow();
        ListPackage(*anim, *package);
    }
    // Inserted after the rows so that it ends up above them as their heading.
    InsertSeparator(anim->type);
}

// The folder's name comes from the package: an id that is not a plain file name could name a folder
// anywhere, so it is refused rather than reduced.
void ReviewShopView::ListPackage(const ChannelAnimation& anim, const fs::path& package) {
    const std::string id = anim.onlineInfo ? anim.onlineInfo->animationId : std::string();
    if (!ShopController::IsPlainFileName(id)) {
        engine::Log::Error("A package whose animation id is not a plain file name was not unpacked: " +
                           package.string());
        return;
    }
    const fs::path folder = ReviewFolder(anim.type, id);
    std::error_code error;
    // Files left from an earlier inspection would otherwise be listed as if they belonged to this
    // package. A folder that does not exist yet is not an error.
    fs::remove_all(folder, error);
    if (error) {
        engine::Log::Error("Could not empty " + folder.string() + ": " + error.message());
        return;
    }
    if (!ZipPackage::UnzipFile(package, folder)) {
        engine::Log::Error("Could not unpack " + package.string() + " for review");
        return;
    }
    // Each row goes on top, so the last name goes first.
    const std::vector<fs::path> files = FilesByName(folder);
    // With "a.png" and "b.png", b is added first and a is then put above it, so the list reads a,
    // b.
    for (auto file = files.rbegin(); file != files.rend(); ++file) SpawnItem(anim, *file);
}

void ReviewShopView::InsertSeparator(CHANNELTYPE type) {
    engine::Node* list = content.Get();
    if (!list) return;
    const char* name = type == CHANNELTYPE::ICON ? kIconSeparatorTemplate : kBannerSeparatorTemplate;
    if (engine::Node* separator = engine::Layouts::Instantiate(ShopController::kLayout, name, list))
        separator->SetAsFirstSibling();
}

// "bg.png" shows its thumbnail if a layer uses it, "audio.ogg" gets the neutral picture, and
// "notes.txt" gets the warning with a bold, coloured title. A media file that no layer uses is
// warned about as well.
void ReviewShopView::SpawnItem(const ChannelAnimation& animation, const fs::path& path) {
    engine::Node* list = content.Get();
    engine::Node* row =
        list ? engine::Layouts::Instantiate(ShopController::kLayout, kItemTemplate, list) : nullptr;
    if (!row) return;
    row->SetAsFirstSibling();
    const std::string name = path.filename().string();
    auto* title = row->Find<engine::Text>("Title");
    auto* texture = row->Find<engine::RawImage>("Image/Texture");
    if (title) title->SetText(name);
    if (!texture) return;
    const AnimatedImage* layer = IsMediaName(name) ? LayerUsing(animation, name) : nullptr;
    if (layer) {
        // The handlers hold a reference to the layer and test it when pressed, along with the
        // view, so a press after either is gone does nothing.
        const engine::Ref<const AnimatedImage> shown(layer);
        if (auto* button = row->Find<engine::Button>("Image")) {
            button->onClick.AddListener([shown] {
                if (ReviewShopView* inspection = Live(); inspection && shown)
                    inspection->OnClickImage(*shown.Get());
            });
        }
        if (auto* hold = row->Find<LongClickButton>("Image")) {
            hold->onLongClick.AddListener([shown] {
                if (ReviewShopView* inspection = Live(); inspection && shown)
                    inspection->OnLongClick(*shown.Get());
            });
        }
        texture->SetTexture(layer->GetThumbnail());
    }
    // Asks the element rather than the layer, so a layer that has no thumbnail falls through to
    // the cases below.
    if (texture->GetTexture()) return;
    const ShopController* shop = ShopController::_instance;
    if (IsExpectedFile(name)) {
        if (shop) texture->SetTexture(shop->notFoundThumbnail);
        return;
    }
    if (shop) texture->SetTexture(shop->warningThumbnail);
    if (title) {
        title->SetColor(kWarningTextColor);
        title->SetBold(true);
    }
}

void ReviewShopView::OnClickImage(const AnimatedImage& image) {
    ShowAlone(image, true);
}

void ReviewShopView::OnLongClick(const AnimatedImage& image) {
    ShowAlone(image, false);
}

// Shows one layer by itself. With plain, from a click, the copy is reset and a still picture is
// scaled to a set width; without it, from a long press, the copy keeps the layer's own settings.
void ReviewShopView::ShowAlone(const AnimatedImage& image, bool plain) {
    if (!image.channelAnimation) return;
    ChannelAnimation& scratch =
        image.channelAnimation->type == CHANNELTYPE::ICON ? *previewIcon : *previewBanner;
    // The scratch is reused, so the layer shown before must go first. If a later step gives up,
    // the scratch stays empty and no preview opens.
    scratch.ClearImages();
    // A clone is changed and handed over, which leaves the inspected animation as it was.
    std::unique_ptr<AnimatedImage> copy = image.DeepClone(SaveManager::TEMP_SERIALIZE);
    if (!copy) return;
    if (plain) {
        copy->Reset();
        if (!copy->isVideo) {
            const std::shared_ptr<engine::Texture> thumbnail = copy->GetThumbnail();
            // This also keeps the division below from dividing by zero.
            if (!thumbnail || thumbnail->DeclaredWidth() <= 0) return;
            // The scale brings the picture to a fixed share of the design width: if that share
            // comes to 800, a picture 400 wide gets 2 and one 1600 wide gets 0.5.
            const float scale =
                engine::Screen::kDesignWidth * kShownWidth / static_cast<float>(thumbnail->DeclaredWidth());
            copy->initialLocalScale = {scale, scale, 0};
        }
    }
    scratch.AddImage(std::move(copy));
    // The scratch belongs to the view, so the address stays valid after this call returns.
    PreviewController::ShowDecoy(&scratch, true, false, false);
}

void ReviewShopView::ClickedApprove() {
    Decide(true);
}

void ReviewShopView::ClickedReject() {
    Decide(false);
}

// Nothing is sent until the moderator answers yes. The handler keeps only the choice and looks the
// view up again, as the shop may have closed while the question was open.
void ReviewShopView::Decide(bool approve) {
    PopupController::ShowPopup(approve ? "popup.mod.approveanim" : "popup.mod.rejectanim",
                               {.onYes =
                                    [approve] {
                                        PopupController::ClosePopup();
                                        if (ReviewShopView* inspection = Live())
                                            (void)inspection->ReviewAnimation(approve);
                                    },
                                .onNo = [] { PopupController::ClosePopup(); }});
}

// The moderator hears the outcome they chose whatever the service answered.
engine::Task<void> ReviewShopView::ReviewAnimation(bool approve) {
    // Copied before the request, since a later Show can replace animId while this one waits.
    const std::string id = animId;
    engine::Task<WebReply> request =
        ShopController::SendRequest(WebRequestController::SendReviewAnimation(approve, id));
    (void)co_await request;
    // OK leads to the first page of the uploads awaiting review, queried again because reset is
    // true.
    PopupController::ShowPopup(approve ? "popup.mod.animapproved" : "popup.mod.animrejected", {.onOk = [] {
                                   if (QueryShopView* list = QueryShopView::Get())
                                       (void)list->Show(SearchMode::REVIEW, true, 1, "", "");
                               }});
}

void ReviewShopView::ClickedBack() {
    if (AnimationShopView* page = AnimationShopView::Get()) page->ShowWithoutChanging();
}

}  // namespace quilby
