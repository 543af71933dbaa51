/*
 * Runs the shop: owns its screens, opens and closes it, routes clicks to the screen concerned, and
 * holds the account, message and download flows that the screens share. Awake claims the single
 * instance, builds the views and binds their buttons; Start gives the web client its source of
 * identity and binds the buttons of the preview stage. The static entry points reach the shop
 * through _instance and give up quietly when there is none. BeginUntil and End keep the busy flag
 * that many click handlers check first. The longer flows are coroutines, so they look at _instance
 * again after a wait.
 */
#include "shop/ShopController.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>

#include "animations/ChannelAnimation.h"
#include "animations/PreviewController.h"
#include "channels/ChannelController.h"
#include "channels/PackageFiles.h"
#include "channels/SaveManager.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "launcher/AppController.h"
#include "launcher/AudioController.h"
#include "launcher/AudioLibrary.h"
#include "launcher/PopupController.h"
#include "launcher/SingleInstance.h"
#include "launcher/TranslatedText.h"
#include "launcher/WarningController.h"
#include "settings/SettingsController.h"
#include "shop/AnimationShopView.h"
#include "shop/AuthToken.h"
#include "shop/EmailAddress.h"
#include "shop/ExtensionMethods.h"
#include "shop/PackageDownload.h"
#include "shop/QueryFiltersView.h"
#include "shop/QueryShopView.h"
#include "shop/SearchCategoriesView.h"
#include "shop/WebRequestController.h"

namespace quilby {
namespace {

// The scene properties of the sixteen view roots, in the order GenerateViews builds them.
constexpr std::array<const char*, 16> kViewProperties = {"shopLoadingView",
                                                         "shopMainView",
                                                         "shopUserAuthView",
                                                         "shopRegisterView",
                                                         "shopLoginView",
                                                         "shopEmailCodeView",
                                                         "shopAnimationUploadView",
                                                         "shopAnimationNewUploadView",
                                                         "shopBrowseCategoriesView",
                                                         "shopBrowseFiltersView",
                                                         "shopBrowseQueryView",
                                                         "shopBrowseAnimationView",
                                                         "shopAnimationReviewView",
                                                         "shopUpdateView",
                                                         "shopRatingsView",
                                                         "shopAddRatingsView"};

// The whole text must be one number that fits: "12a" leaves a rest and "2147483648" overflows, so
// both fail. from_chars does not accept a leading plus, so one is stepped over first; a lone "+"
// then has no digits and fails.
bool IsInt32(std::string_view text) {
    std::int32_t value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (!text.empty() && text.front() == '+') ++begin;
    const auto [rest, error] = std::from_chars(begin, end, value);
    return begin != end && error == std::errc() && rest == end;
}

// Returns void, so a Task<void> can refuse its input in one statement with co_return Popup(...).
void Popup(const std::string& id) {
    PopupController::ShowPopup(id);
}

// Takes a pointer to a member instead of a clip, so the library is looked up at the moment of use.
// Without a library the clip is null.
AudioLibrary::Clip LibraryClip(AudioLibrary::Clip AudioLibrary::*clip) {
    return AudioLibrary::_instance ? AudioLibrary::_instance->*clip : nullptr;
}

template <class View>
void ShowView(const std::unique_ptr<View>& view) {
    // A view that has not been built is skipped, so callers need to check nothing but the shop
    // itself.
    if (view) view->Show();
}

// The upload screen's own actions, while it exists.
template <class Action>
void ForUploadView(Action action) {
    if (ShopController::_instance && ShopController::_instance->animationNewUploadView)
        action(*ShopController::_instance->animationNewUploadView);
}

}  // namespace

// The result points into the caller's text and must not outlive it. The account forms trim a
// temporary from FieldText, which works because they copy the result into a std::string within the
// same expression.
std::string_view ShopController::Trim(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// For operations that need a live shop. The name of the operation is handed on to Require, and the
// callers still test the result for null.
ShopController* ShopController::Instance(const char* operation) {
    return SingleInstance<ShopController>::Require(operation);
}

// Copies the settings and the scene references, nothing else: the views, the waiting messages and
// the busy flag start out fresh, and the copy builds its own views if it wins the claim in Awake.
// The references still name the nodes of the source until RemapReferences runs. A new setting has
// to be added to this list by hand, or copies will lose it.
ShopController::ShopController(const ShopController& other)
    : ComponentOf(other),
      installedColor(other.installedColor),
      installedHoverColor(other.installedHoverColor),
      installedClickColor(other.installedClickColor),
      installedSelectedColor(other.installedSelectedColor),
      uninstalledColor(other.uninstalledColor),
      uninstalledHoverColor(other.uninstalledHoverColor),
      uninstalledClickColor(other.uninstalledClickColor),
      uninstalledSelectedColor(other.uninstalledSelectedColor),
      reviewBadColor(other.reviewBadColor),
      reviewGoodColor(other.reviewGoodColor),
      starClickedColor(other.starClickedColor),
      starUnclickedColor(other.starUnclickedColor),
      heartedAnimColor(other.heartedAnimColor),
      notHeartedAnimColor(other.notHeartedAnimColor),
      tempThumbnail(other.tempThumbnail),
      notFoundThumbnail(other.notFoundThumbnail),
      warningThumbnail(other.warningThumbnail),
      debugUsername(other.debugUsername),
      debugId(other.debugId),
      debugAuth(other.debugAuth),
      shouldUseDebug(other.shouldUseDebug),
      shopMenu_(other.shopMenu_),
      optionsHolder_(other.optionsHolder_),
      backButton_(other.backButton_),
      confirmButton_(other.confirmButton_),
      loadingCircles_(other.loadingCircles_),
      reviewMenuButton_(other.reviewMenuButton_),
      ratingsReviewMenuButton_(other.ratingsReviewMenuButton_),
      viewNodes_(other.viewNodes_) {}

// A property the scene leaves out keeps its present value: nodes and textures are guarded by Has,
// while colours, strings and the switch pass the present value as the fallback.
void ShopController::ReadProperties(const engine::PropertyReader& reader) {
    if (reader.Has("shopMenu")) shopMenu_ = reader.NodeRef("shopMenu");
    if (reader.Has("optionsHolder"))
        optionsHolder_ = reader.ComponentRef<engine::RectTransform>("optionsHolder");
    if (reader.Has("backButton")) backButton_ = reader.NodeRef("backButton");
    if (reader.Has("confirmButton")) confirmButton_ = reader.NodeRef("confirmButton");
    if (reader.Has("loadingCircles")) loadingCircles_ = reader.NodeRef("loadingCircles");
    if (reader.Has("reviewMenuButton")) reviewMenuButton_ = reader.NodeRef("reviewMenuButton");
    if (reader.Has("ratingsReviewMenuButton"))
        ratingsReviewMenuButton_ = reader.NodeRef("ratingsReviewMenuButton");
    // Slot i belongs to kViewProperties[i]. GenerateViews, OpenRoutine (slot 7) and FieldText
    // (slots 3 to 5) use fixed slot numbers, so the order of that array cannot change without
    // changing them too.
    for (std::size_t i = 0; i < kViewProperties.size(); ++i) {
        if (reader.Has(kViewProperties[i])) viewNodes_[i] = reader.NodeRef(kViewProperties[i]);
    }
    installedColor = reader.Color("installedColor", installedColor);
    installedHoverColor = reader.Color("installedHoverColor", installedHoverColor);
    installedClickColor = reader.Color("installedClickColor", installedClickColor);
    installedSelectedColor = reader.Color("installedSelectedColor", installedSelectedColor);
    uninstalledColor = reader.Color("uninstalledColor", uninstalledColor);
    uninstalledHoverColor = reader.Color("uninstalledHoverColor", uninstalledHoverColor);
    uninstalledClickColor = reader.Color("uninstalledClickColor", uninstalledClickColor);
    uninstalledSelectedColor = reader.Color("uninstalledSelectedColor", uninstalledSelectedColor);
    reviewBadColor = reader.Color("reviewBadColor", reviewBadColor);
    reviewGoodColor = reader.Color("reviewGoodColor", reviewGoodColor);
    starClickedColor = reader.Color("starClickedColor", starClickedColor);
    starUnclickedColor = reader.Color("starUnclickedColor", starUnclickedColor);
    if (reader.Has("notFoundThumbnail")) notFoundThumbnail = reader.TextureAsset("notFoundThumbnail");
    if (reader.Has("warningThumbnail")) warningThumbnail = reader.TextureAsset("warningThumbnail");
    heartedAnimColor = reader.Color("heartedAnimColor", heartedAnimColor);
    notHeartedAnimColor = reader.Color("notHeartedAnimColor", notHeartedAnimColor);
    if (reader.Has("tempThumbnail")) tempThumbnail = reader.TextureAsset("tempThumbnail");
    debugUsername = reader.String("debugUsername", debugUsername);
    debugId = reader.String("debugId", debugId);
    debugAuth = reader.String("debugAuth", debugAuth);
    shouldUseDebug = reader.Bool("shouldUseDebug", shouldUseDebug);
}

// Has to cover the same references as the copy constructor. One left out here would keep a cloned
// shop tied to a node of the shop it was cloned from.
void ShopController::RemapReferences(const engine::CloneMap& map) {
    shopMenu_ = map.Remap(shopMenu_);
    optionsHolder_ = map.Remap(optionsHolder_);
    backButton_ = map.Remap(backButton_);
    confirmButton_ = map.Remap(confirmButton_);
    loadingCircles_ = map.Remap(loadingCircles_);
    reviewMenuButton_ = map.Remap(reviewMenuButton_);
    ratingsReviewMenuButton_ = map.Remap(ratingsReviewMenuButton_);
    for (auto& node : viewNodes_) node = map.Remap(node);
}

void ShopController::Awake() {
    // A shop that does not get the claim stops here, with neither views nor listeners.
    if (!SingleInstance<ShopController>::Claim(this)) return;
    GenerateViews();
    BindButtons();
}

// The client asks for the identity with every request; it wakes before or after the shop. The preview
// stage wakes after the shop.
void ShopController::Start() {
    // A shop that lost the claim in Awake must not bind the overlay's buttons a second time or
    // replace the identity source.
    if (_instance != this) return;
    BindThumbnailButtons();
    if (WebRequestController::_instance)
        WebRequestController::_instance->identity = [] {
            return ServiceIdentity{GetUserId(), GetUserAuth()};
        };
    if (IsDevelopmentLocked()) OpenShop();
}

// The start screen's lock for working on the shop: it opens at start, and opening it again starts over.
bool ShopController::IsDevelopmentLocked() {
    return WarningController::_instance && WarningController::_instance->debugLockScreen;
}

void ShopController::OnDestroy() {
    // A duplicate that never held the claim leaves here, so its end does not cut the live shop's
    // identity off from the client.
    if (!SingleInstance<ShopController>::Release(this)) return;
    if (WebRequestController::_instance) WebRequestController::_instance->identity = nullptr;
}

// The table of screens: what back and confirm do on each. The screens whose own behaviour comes later
// go back along the way they are reached.
void ShopController::GenerateViews() {
    auto node = [this](std::size_t index) { return viewNodes_[index].Get(); };
    // Makes a back action that shows one screen. It keeps a pointer to the member, not to the
    // view, so it can be made before that view exists, and it finds the shop at the time of the
    // click.
    auto showing = [](std::unique_ptr<ShopView> ShopController::*target) {
        return [target] {
            if (_instance) ShowView(_instance->*target);
        };
    };
    // Neither back nor confirm does anything of its own here, so loading cannot be left by a back
    // action from this table.
    loadingView = std::make_unique<ShopView>(node(0), nullptr, nullptr);
    mainView = std::make_unique<ShopView>(
        node(1), [] { SettingsController::OpenSettings(SettingsController::GENERAL); }, nullptr, true);
    userAuthView = std::make_unique<ShopView>(node(2), showing(&ShopController::mainView), nullptr);
    registerView = std::make_unique<ShopView>(node(3), showing(&ShopController::userAuthView), nullptr);
    loginView = std::make_unique<ShopView>(node(4), showing(&ShopController::userAuthView), nullptr);
    emailCodeView = std::make_unique<ShopView>(node(5), showing(&ShopController::userAuthView), nullptr);
    animationUploadView = std::make_unique<ShopView>(node(6), showing(&ShopController::mainView), nullptr);
    animationNewUploadView = std::make_unique<UploadShopView>(
        node(7), [] {},
        [] {
            // The upload runs on as a task of its own; the cast to void drops the handle on
            // purpose.
            if (_instance) (void)_instance->animationNewUploadView->ClickedUpload();
        });
    browseCategoriesView = std::make_unique<SearchCategoriesView>(node(8));
    browseFiltersView = std::make_unique<QueryFiltersView>(node(9));
    browseQueryView = std::make_unique<QueryShopView>(node(10));
    browseAnimationView = std::make_unique<AnimationShopView>(node(11));
    animationReviewView = std::make_unique<ReviewShopView>(node(12));
    updateView = std::make_unique<UpdateShopView>(node(13), showing(&ShopController::mainView));
    ratingsView = std::make_unique<RatingShopView>(node(14));
    addRatingsView = std::make_unique<AddRatingShopView>(node(15));
    // A missing node is reported, yet its view has been built around a null root all the same. The
    // view pointers are therefore set once Awake is through, and some click handlers use them
    // without a check.
    for (std::size_t i = 0; i < viewNodes_.size(); ++i) {
        if (!viewNodes_[i])
            engine::Log::Error(std::string("The shop has no screen \"") + kViewProperties[i] + "\"");
    }
}

// The entries are null until GenerateViews has run, which is why those who walk the list test each
// one. The pointers stay owned by the shop. A new screen must be added here, or ClearViews will
// not hide it and back and confirm will not reach it.
std::vector<ShopView*> ShopController::GetViews() const {
    return {loadingView.get(),
            mainView.get(),
            userAuthView.get(),
            registerView.get(),
            loginView.get(),
            emailCodeView.get(),
            animationUploadView.get(),
            animationNewUploadView.get(),
            browseCategoriesView.get(),
            browseQueryView.get(),
            browseAnimationView.get(),
            animationReviewView.get(),
            updateView.get(),
            ratingsView.get(),
            addRatingsView.get(),
            browseFiltersView.get()};
}

// A snapshot: screens shown or hidden while a caller walks the result do not change it.
std::vector<ShopView*> ShopController::GetActiveViews() const {
    std::vector<ShopView*> active;
    for (ShopView* view : GetViews()) {
        if (view && view->IsActive()) active.push_back(view);
    }
    return active;
}

// Each lambda captures nothing, so it converts to the plain function pointer that BindButton
// takes. Several buttons share a handler: the three send buttons lead to ClickedSend, adding and
// editing a rating to ClickedAddReview, and the arrows of both paged lists to one pair that finds
// out which list is up.
void ShopController::BindButtons() {
    BindButton("backButton", [] { ClickedBack(); });
    BindButton("confirmButton", [] { ClickedConfirm(); });
    BindButton("shopMainView/Buttons/BrowseButton", [] { ClickedBrowseAnimations(); });
    BindButton("shopMainView/Buttons/UploadButton", [] { ClickedUploadAnimations(); });
    BindButton("shopMainView/Buttons/UpdatesButton", [] { ClickedUpdateView(); });
    BindButton("shopUserAuthView/Buttons/RegisterButton", [] { ClickedRegister(); });
    BindButton("shopUserAuthView/Buttons/LoginButton", [] { ClickedLogin(); });
    BindButton("shopRegisterView/SendButton", [] { ClickedSend(); });
    BindButton("shopLoginView/SendButton", [] { ClickedSend(); });
    BindButton("shopEmailCodeView/SendButton", [] { ClickedSend(); });
    BindButton("shopAnimationUploadView/Buttons/NewUploadButton", [] { ClickedUploadMenu(); });
    BindButton("shopAnimationUploadView/Buttons/MyAnimationsButton", [] { ClickedUpdateButton(); });
    BindButton("reviewMenuButton", [] { ClickedReviewMenu(); });
    BindButton("ratingsReviewMenuButton", [] { ClickedRatingsReviewMenu(); });
    BindButton("shopRatingsView/Content/Scroll View/Viewport/Content/AddReviewButton",
               [] { ClickedAddReview(); });
    BindButton("shopRatingsView/Content/Scroll View/Viewport/Content/EditReviewButton",
               [] { ClickedAddReview(); });
    BindButton("shopRatingsView/Pages/LeftArrow", [] { ClickedLeftArrow(); });
    BindButton("shopRatingsView/Pages/RightArrow", [] { ClickedRightArrow(); });
    BindButton("shopAddRatingsView/Buttons/SendReviewButton", [] { ClickedSendReview(); });
    BindButton("shopAddRatingsView/Buttons/DeleteReviewButton", [] { ClickedDeleteReview(); });
    BindButton("shopAnimationReviewView/Content/Scroll View/Viewport/Content/ApproveButton",
               [] { ClickedApproveButton(); });
    BindButton("shopAnimationReviewView/Content/Scroll View/Viewport/Content/RejectButton",
               [] { ClickedRejectButton(); });
    BindButton("shopAnimationNewUploadView/Content/IconAnimation", [] { ClickedSelectIcon(); });
    BindButton("shopAnimationNewUploadView/Content/BannerAnimation", [] { ClickedSelectBanner(); });
    BindButton("shopUpdateView/Buttons/UpdateMineButton", [] { ClickedUpdateMine(); });
    BindButton("shopUpdateView/Buttons/UpdateAllButton", [] { ClickedUpdateAll(); });
    BindButton("shopBrowseCategoriesView/Content/Buttons/SearchButton", [] { ClickedSearch(); });
    BindButton("shopBrowseCategoriesView/Content/Buttons/FiltersButton", [] { ClickedFilters(); });
    BindButton("shopBrowseQueryView/Pages/LeftArrow", [] { ClickedLeftArrow(); });
    BindButton("shopBrowseQueryView/Pages/RightArrow", [] { ClickedRightArrow(); });
    BindButton("shopBrowseAnimationView/Content/Buttons/DownloadButton", [] { ClickedDownload(); });
    BindButton("shopBrowseAnimationView/Content/AuthorButton", [] { ClickedAuthor(); });
    BindButton("shopBrowseAnimationView/Content/Previews/IconPreview", [] { ClickedPreviewIcon(); });
    BindButton("shopBrowseAnimationView/Content/Previews/BannerPreview", [] { ClickedPreviewBanner(); });
    BindButton("shopBrowseAnimationView/Content/Buttons/HeartButton", [] { ClickedHeart(); });
    BindButton("shopBrowseAnimationView/Content/Buttons/UninstallButton", [] { ClickedUninstall(); });
    BindButton("shopBrowseAnimationView/Content/Buttons/DeleteButton", [] { ClickedDelete(); });
    BindButton("shopBrowseAnimationView/Content/Buttons/RatingsButton", [] { ClickedRatings(); });
    BindButton("shopBrowseAnimationView/Content/DescriptionButton", [] { ClickedDescription(); });
    BindButton("shopBrowseAnimationView/Content/Buttons/ReviewButton", [] { ClickedReviewButton(); });
}

void ShopController::BindThumbnailButtons() {
    // These buttons lie on the overlay of the preview stage and not under a view, so they skip the
    // lookup by property name. If there is no overlay, each of the four is logged as missing.
    engine::Node* overlay = PreviewController::GlobalOverlay();
    AddClick(overlay, "Overlay/ThumbnailButtons/UploadCapture/BackButton", [] { ClickedThumbnailBack(); });
    AddClick(overlay, "Overlay/ThumbnailButtons/UploadCapture/ScreenshotButton",
             [] { ClickedThumbnailScreenshot(); });
    AddClick(overlay, "ThumbnailPreview/UploadPicture/AcceptButton", [] { ClickedAcceptScreenshot(); });
    AddClick(overlay, "ThumbnailPreview/UploadPicture/RetryButton", [] { ClickedRetryScreenshot(); });
}

// A path starts with the property that names its node: a view's, or one of the shop's own buttons.
void ShopController::BindButton(const char* path, void (*action)()) {
    // "shopLoginView/SendButton" splits into the view's property, 13 characters, and the rest from
    // position 14, "SendButton". "backButton" has no slash, so find gives npos, the first part is
    // the whole path and the rest is empty, which makes the named node itself the button.
    const std::string_view whole(path);
    const std::string_view first = whole.substr(0, whole.find('/'));
    engine::Node* node = nullptr;
    for (std::size_t i = 0; i < kViewProperties.size(); ++i) {
        if (first == kViewProperties[i]) node = viewNodes_[i].Get();
    }
    if (first == "backButton") node = backButton_.Get();
    if (first == "confirmButton") node = confirmButton_.Get();
    if (first == "reviewMenuButton") node = reviewMenuButton_.Get();
    if (first == "ratingsReviewMenuButton") node = ratingsReviewMenuButton_.Get();
    AddClick(node, first.size() < whole.size() ? std::string(whole.substr(first.size() + 1)) : "", action);
}

void ShopController::AddClick(engine::Node* node, const std::string& path, void (*action)()) {
    // An empty path keeps the node as it is. A null node, a path that leads nowhere and a node
    // without a Button all end in the same log entry, and the other buttons are still bound.
    if (node && !path.empty()) node = node->Find(path);
    auto* button = node ? node->GetComponent<engine::Button>() : nullptr;
    if (!button) {
        engine::Log::Error("The shop has no button \"" + path + "\"");
        return;
    }
    // The listener holds a plain function pointer, so it does not depend on the object that bound
    // it.
    button->onClick.AddListener([action] { action(); });
}

// --- Opening and closing ---

bool ShopController::IsOpen() {
    // Goes by the menu node's own flag, so the shop already counts as open while its loading
    // screen is up.
    return _instance && _instance->shopMenu_ && _instance->shopMenu_->ActiveSelf();
}

void ShopController::OpenShop() {
    ShopController* self = Instance("OpenShop");
    // A request to open during a transition is dropped, not put off until later.
    if (!self || AppController::IsTransitioning()) return;
    self->StartRoutine(self->OpenRoutine());
}

engine::Routine ShopController::OpenRoutine() {
    // The settings have to be gone before the shop comes up, hence the pause after closing them.
    // The background audio is muted for the change unless the new upload screen is active in slot
    // 7.
    if (SettingsController::IsOpen()) {
        SettingsController::ExitSettings(false);
        const engine::Node* upload = viewNodes_[7].Get();
        if (!upload || !upload->ActiveSelf()) AudioController::MuteBackgroundAudio(true);
        co_await engine::WaitForSeconds(kSettingsSwapSeconds);
    }
    // A shop that is already open stays on its screen, so coming back from the settings does not
    // load it again. Under the development lock it goes on and starts over.
    if (IsOpen() && !IsDevelopmentLocked()) co_return;
    // The screens are hidden while the menu is still inactive, so a screen from the last visit
    // does not show up with it.
    ClearViews();
    if (shopMenu_) shopMenu_->SetActive(true);
    // Opened over the start screen, which would cover it.
    if (IsDevelopmentLocked()) AppController::ShowHomeScreen();
    ShowView(loadingView);
    // Started before the two pauses and awaited after them: the loading screen lasts for both
    // pauses, and longer if the messages are not in by then.
    const engine::Task<void> messages = LoadMessages();
    AudioController::PlaySoundEffect(LibraryClip(&AudioLibrary::SHOP_LOADING));
    co_await engine::WaitForSeconds(kLoadingSoundGapSeconds);
    AudioController::PlaySoundEffect(LibraryClip(&AudioLibrary::SHOP_LOADING));
    co_await engine::WaitForSeconds(kLoadingSeconds);
    co_await messages;
    // Lifts a mute set on the way in, before the shop's own music starts.
    AudioController::UnmuteBackgroundAudio();
    AudioController::PlayBackgroundAudio(LibraryClip(&AudioLibrary::MUSIC_SHOP_START),
                                         LibraryClip(&AudioLibrary::MUSIC_SHOP_LOOP), 0);
    ShowView(mainView);
    // Comes after the main screen is shown, so the greeting opens over it and not over the loading
    // screen.
    ShowMessages();
}

void ShopController::ClearShop() {
    ShopController* self = Instance("ClearShop");
    // IsOpen has also made sure that shopMenu_ is set, which the SetActive call below relies on.
    if (!self || !IsOpen()) return;
    AudioController::MuteBackgroundAudio(true);
    ClearViews();
    self->shopMenu_->SetActive(false);
    // The menu music comes back after a delay, and the mute above covers the gap until then.
    self->StartRoutine(self->RestartMainMenuMusicRoutine());
}

engine::Routine ShopController::RestartMainMenuMusicRoutine() {
    co_await engine::WaitForSeconds(kMenuMusicDelaySeconds);
    AudioController::UnmuteBackgroundAudio();
    const AudioLibrary::Clip menuLoop = LibraryClip(&AudioLibrary::MUSIC_MENU_LOOP);
    // The loop serves as the start clip too, since the menu has no separate opening here; the last
    // argument is the position at which it starts.
    AudioController::PlayBackgroundAudio(menuLoop, menuLoop, kMenuMusicStartSeconds);
}

// --- Service calls ---

void ShopController::BeginUntil(std::function<bool()> finished, bool showCircle, bool playSound) {
    // Marks the shop as busy. The predicate is used for the loading sound and nothing else: the
    // flag and the circle stay until End is called, which must get the same showCircle. The flag
    // is set, not counted, so a single End clears it.
    ShopController* self = Instance("SendRequest");
    if (!self) return;
    self->isHandlingRequest_ = true;
    if (showCircle) ShowLoadingCircle();
    if (playSound) self->StartRoutine(self->LoadingSoundRoutine(std::move(finished)));
}

void ShopController::End(bool showCircle) {
    // The shop may have been destroyed while the call was under way.
    if (!_instance) return;
    _instance->isHandlingRequest_ = false;
    if (showCircle) HideLoadingCircle();
}

// The predicate is asked until it turns true, so whatever it captures has to live that long.
engine::Routine ShopController::LoadingSoundRoutine(std::function<bool()> finished) {
    AudioController::PlayShopLoadingAudio();
    co_await engine::WaitUntil(std::move(finished));
    AudioController::StopShopLoadingAudio();
}

bool ShopController::IsHandlingRequest() {
    return _instance && _instance->isHandlingRequest_;
}

// Asks the service and does not go by the stored id and token, which may have expired. With
// sendActionMessage set, a failure is also explained: a network error as the shop being down, and
// any other answer as a problem with the account.
engine::Task<bool> ShopController::IsLoggedIn(bool sendActionMessage) {
    const WebReply reply = co_await SendRequest(WebRequestController::SendCheckLogin());
    if (reply.Succeeded()) co_return true;
    if (sendActionMessage) {
        if (reply.networkError)
            SendDownMessage();
        else
            SendNoAccountMessage();
    }
    co_return false;
}

// --- Identity ---

std::string ShopController::GetUserId() {
    // The debug switch replaces id, token and name alike, so requests and greetings speak for the
    // same user.
    if (_instance && _instance->shouldUseDebug) return _instance->debugId;
    return engine::Prefs::GetString(kUserIdKey);
}

std::string ShopController::GetUserAuth() {
    if (_instance && _instance->shouldUseDebug) return _instance->debugAuth;
    return AuthToken::Load();
}

std::string ShopController::GetUserName() {
    if (_instance && _instance->shouldUseDebug) return _instance->debugUsername;
    // The fallback is a text for display. Whether someone is logged in is judged by the id and the
    // token, not by this name.
    return engine::Prefs::GetString(kUserNameKey, kNotLoggedIn);
}

// --- Account flow ---

std::string ShopController::FieldText(const char* path) {
    if (!_instance) return {};
    // Slots 3 to 5 are the register, login and code screens. Each path carries the name of its
    // form, as in "Content/Login/...", so the first match is the right field even though all three
    // screens are searched.
    for (std::size_t i = 3; i <= 5; ++i) {
        engine::Node* view = _instance->viewNodes_[i].Get();
        if (auto* field = view ? view->Find<engine::InputField>(path) : nullptr) return field->GetText();
    }
    engine::Log::Error(std::string("The shop has no field \"") + path + "\"");
    return {};
}

void ShopController::ClickedSend() {
    // The busy check keeps a second click from sending the same form twice.
    if (!_instance || IsHandlingRequest()) return;
    if (_instance->registerView->IsActive())
        (void)SentRegister();
    else if (_instance->loginView->IsActive())
        (void)SentLogin();
    else if (_instance->emailCodeView->IsActive())
        (void)SentEmailCode();
}

bool ShopController::IsValidEmail(std::string_view email) {
    const std::string_view trimmed = Trim(email);
    if (trimmed.empty() || trimmed.back() == '.') return false;
    return EmailAddress::IsBareAddress(trimmed);
}

// The shared last step of registering and logging in. Both get here after waiting for the service,
// hence the check for the shop.
void ShopController::ShowCodeForm() {
    if (_instance) ShowView(_instance->emailCodeView);
}

engine::Task<void> ShopController::SentRegister() {
    const std::string username(Trim(FieldText("Content/Register/Username/Vector/Text")));
    const std::string email(Trim(FieldText("Content/Register/Email/Vector/Text")));
    // The checks run in the order of the form and stop at the first failure, with a popup and
    // nothing sent. The lengths are counted in bytes, so a letter that takes two bytes in UTF-8
    // counts twice.
    if (username.empty() || email.empty()) co_return Popup("popup.bothuseremail");
    if (!IsValidEmail(email) || email.size() > kMaxEmailLength) co_return Popup("popup.invalidemail");
    if (username.size() > kMaxUserNameLength) co_return Popup("popup.invalidusername");
    const WebReply reply = co_await SendRequest(WebRequestController::SendCreateUser(username, email));
    if (reply.Succeeded()) {
        // The name and the id are stored now, while the token follows once the emailed code has
        // been accepted. Until then SendNoAccountMessage may still find the token empty.
        engine::Prefs::SetString(kUserNameKey, username);
        engine::Prefs::SetString(kUserIdKey, ExtensionMethods::GetJsonResponse(reply).value("userId", ""));
        engine::Prefs::Save();
        co_return ShowCodeForm();
    }
    if (reply.statusCode == 409) {
        const bool sameName = ExtensionMethods::GetJsonResponse(reply).value("username", "") == username;
        Popup(sameName ? "popup.emailused" : "popup.usernameused");
    }
}

// The email is all the user gives. The name and the id come from the answer, and as with
// registering, the token has to be earned on the code screen.
engine::Task<void> ShopController::SentLogin() {
    const std::string email(Trim(FieldText("Content/Login/Email/Vector/Text")));
    if (email.empty()) co_return Popup("popup.emailneeded");
    if (!IsValidEmail(email)) co_return Popup("popup.invalidemail");
    const WebReply reply = co_await SendRequest(WebRequestController::SendLoginUser(email));
    if (reply.Succeeded()) {
        const nlohmann::json answer = ExtensionMethods::GetJsonResponse(reply);
        engine::Prefs::SetString(kUserNameKey, answer.value("username", ""));
        engine::Prefs::SetString(kUserIdKey, answer.value("userId", ""));
        engine::Prefs::Save();
        co_return ShowCodeForm();
    }
    if (reply.statusCode == 404) Popup("popup.notfoundemail");
}

engine::Task<void> ShopController::SentEmailCode() {
    const std::string code(Trim(FieldText("Content/EmailCode/Code/Vector/Text")));
    if (code.empty()) co_return Popup("popup.codeneeded");
    // Checked here so that a mistyped code costs no request. Blanks around it are already gone,
    // and a code such as "12 34" is refused because of the blank inside.
    if (!IsInt32(code)) co_return Popup("popup.invalidcode");
    const WebReply reply = co_await SendRequest(WebRequestController::SendAuthUser(code));
    if (reply.Succeeded()) {
        // Without a stored token the requests that follow would not speak for the user, so a
        // failed Store ends the flow before the welcome. The order matters: the identity is read
        // for each request, so the refresh below already uses the new token.
        if (!AuthToken::Store(ExtensionMethods::GetJsonResponse(reply).value("auth", ""))) co_return;
        co_await RefreshDownloadedAnimations();
        ShowWelcome();
        co_return;
    }
    // A wrong code leaves the form up for another try. An expired one goes back after OK to the
    // choice between registering and logging in, where a new code can be asked for.
    switch (reply.statusCode) {
        case 401:
            Popup("popup.wrongcode");
            break;
        case 403:
            ShowPopupBackOnOk("popup.expiredcode");
            break;
        case 404:
            Popup("popup.cachednotfound");
            break;
        default:
            break;
    }
}

// One request after another, with the results ignored, so a failed count does not stop the login.
engine::Task<void> ShopController::RefreshDownloadedAnimations() {
    for (const OnlineInfo& info : ChannelController::GetAllOnlineInfos())
        (void)co_await SendRequest(WebRequestController::SendIncreaseDownloadRegistered(info.animationId));
}

// Sends the login check itself instead of calling IsLoggedIn, because it needs the rank from the
// answer.
engine::Task<void> ShopController::EnterUploadMenu() {
    const WebReply reply = co_await SendRequest(WebRequestController::SendCheckLogin());
    // Read after the wait, since the shop may have been destroyed in the meantime.
    ShopController* self = _instance;
    if (!self) co_return;
    if (reply.Succeeded()) {
        ShowView(self->animationUploadView);
        // Ranks from 2 up see the two review buttons. Rank 1 does not, and neither does an answer
        // without a rank, which counts as 0. The buttons are set on each entry, so a change of
        // account also takes them away again.
        const bool moderator = ExtensionMethods::GetJsonResponse(reply).value("rank", 0) > 1;
        if (self->reviewMenuButton_) self->reviewMenuButton_->SetActive(moderator);
        if (self->ratingsReviewMenuButton_) self->ratingsReviewMenuButton_->SetActive(moderator);
    } else if (reply.networkError) {
        SendDownMessage();
    } else {
        SendNoAccountMessage([] {
            if (_instance) ShowView(_instance->userAuthView);
        });
    }
    ChangeBackButtonName("ap.button.back");
}

// --- Messages ---

engine::Task<void> ShopController::LoadMessages() {
    const WebReply reply = co_await SendRequest(WebRequestController::SendGetMessages(), false, false);
    // A failed fetch leaves the list as it was, and the shop opens without any notice of it.
    if (!reply.Succeeded() || !_instance) co_return;
    _instance->AddMessages(ExtensionMethods::GetJsonArrayResponse(reply));
}

// Both members are taken as text; a message known already keeps its place.
void ShopController::AddMessages(const nlohmann::json& messages) {
    for (const auto& message : messages) {
        if (!message.is_object()) continue;
        // An id may arrive as a number or as a string: 42 and "42" both become the text 42, so
        // they match as the same message. A missing member gives an empty text.
        const auto text = [&message](const char* key) {
            const auto found = message.find(key);
            if (found == message.end()) return std::string();
            return found->is_string() ? found->get<std::string>() : found->dump();
        };
        const std::string id = text("id");
        // The messages are fetched again at each opening, so one that is still waiting gets its
        // text replaced and is not listed twice. The search is linear to keep the order of
        // arrival.
        const auto known = std::find_if(pendingMessages_.begin(), pendingMessages_.end(),
                                        [&id](const auto& entry) { return entry.first == id; });
        if (known != pendingMessages_.end())
            known->second = text("text");
        else
            pendingMessages_.emplace_back(id, text("text"));
    }
}

std::size_t ShopController::PendingMessageCount() {
    return _instance ? _instance->pendingMessages_.size() : 0;
}

void ShopController::ShowMessages() {
    // With nothing waiting there is no greeting at all. Otherwise OK on the greeting starts the
    // chain in which ShowNextMessage and ShowMessage call each other until the list is empty.
    if (PendingMessageCount() == 0) return;
    PopupController::ShowPopup("popup.welcomemessages",
                               {.replacements = {GetUserName(), std::to_string(PendingMessageCount())},
                                .onOk = [] { (void)ShowNextMessage(); }});
}

engine::Task<void> ShopController::ShowNextMessage() {
    // The message popups stay open on OK, so the end of the chain has to close the last one. A
    // count above 0 also proves that the shop exists, which the lines below depend on.
    if (PendingMessageCount() == 0) co_return PopupController::ClosePopup();
    // The id and the text are copied before the erase destroys the entry. The entry leaves the
    // list before the request is sent, so another click during the wait cannot pick it again. The
    // message is shown whether or not the service managed to delete it.
    const std::string id = _instance->pendingMessages_.front().first;
    const std::string text = _instance->pendingMessages_.front().second;
    _instance->pendingMessages_.erase(_instance->pendingMessages_.begin());
    (void)co_await SendRequest(WebRequestController::SendDeleteMessage(id));
    ShowMessage(text);
}

// --- Downloads ---

// Refused rather than reduced: two reduced ids could name one file, and a hostile service must not
// write outside the animation folders.
bool ShopController::IsPlainFileName(std::string_view id) {
    constexpr std::size_t kMaxIdLength = 128;
    // Refusing a leading dot rules out "." and "..", and as neither slash nor backslash is among
    // the characters below, "a/b" fails while "1.2_a-b" passes.
    if (id.empty() || id.size() > kMaxIdLength || id.front() == '.') return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_' || c == '.';
    });
}

// Puts together temp prefix, kind prefix, id and extension. The kind keeps the icon and the banner
// of one id apart, and the temp prefix keeps a preview apart from the installed package.
std::string ShopController::PackageFileName(CHANNELTYPE type, const std::string& animationId, bool isTemp) {
    return std::string(isTemp ? PackageFiles::kTempPrefix : "") + PackageFiles::KindPrefix(type) +
           animationId + PackageFiles::kPackageExtension;
}

engine::Task<bool> ShopController::DownloadAnimation(CHANNELTYPE type, std::string animationId, bool isTemp) {
    // The id becomes part of a file name below, so it is checked before anything is requested or
    // written.
    if (!IsPlainFileName(animationId)) {
        engine::Log::Error("An animation id that is not a plain file name was refused");
        co_return false;
    }
    WebReply reply = co_await SendRequest(WebRequestController::SendDownloadAnimation(animationId, type));
    if (!reply.Succeeded()) co_return false;
    const std::filesystem::path folder =
        isTemp ? SaveManager::TEMP_ANIMATIONS : SaveManager::GetSaveFolder(type);
    if (!SaveManager::CreateFolder(folder)) co_return false;
    const std::string fileName = PackageFileName(type, animationId, isTemp);
    // The body is moved and not copied, and shared ownership lets the writing work hold on to the
    // bytes away from the main thread.
    auto bytes = std::make_shared<const std::string>(std::move(reply.body));
    engine::Task<PackageDownload::Outcome> writing =
        PackageDownload::WriteOffMainThread(folder / fileName, bytes);
    const PackageDownload::Outcome outcome = co_await SendRequest(std::move(writing), false, false);
    // Any outcome other than Failed counts as downloaded, but the channels are reloaded for
    // Replaced alone. The reload gets the name without the temp prefix, with isTemp passed beside
    // it, and its own result does not change the answer.
    if (outcome == PackageDownload::Outcome::Failed) co_return false;
    if (outcome == PackageDownload::Outcome::Replaced) {
        // Read and decoded on the worker pool; the busy state lasts until the channels show it.
        engine::Task<bool> reloading =
            ChannelController::RefreshAnimation(PackageFileName(type, animationId, false), isTemp);
        (void)co_await SendRequest(std::move(reloading), false, false);
    }
    co_return true;
}

// Gets the missing parts of an animation in four steps: find out which are needed, take over
// previews that are recent enough, download what is left, and report. Without isMainDownload there
// are no popups from here and no download is counted, so a caller that handles several animations
// gets just the result. The id is taken by value because the coroutine outlives the call that
// started it.
engine::Task<bool> ShopController::TryDownloadAnimation(std::string animationId, int animationBundle,
                                                        bool hasIcon, bool hasBanner, bool isMainDownload,
                                                        engine::Button* listRow) {
    if (animationId.empty() || IsHandlingRequest() || !IsPlainFileName(animationId)) co_return false;
    bool needsIcon = hasIcon && !SaveManager::HasOnlineChannel(animationId, CHANNELTYPE::ICON);
    bool needsBanner = hasBanner && !SaveManager::HasOnlineChannel(animationId, CHANNELTYPE::BANNER);
    if (!needsIcon && !needsBanner) {
        // Both parts are there, so what matters now is their age. With bundle 5 on offer, an icon
        // at 5 and a banner at 4 give 4, and both are fetched again; with both at 5 there is
        // nothing to do.
        if (LowestInstalledBundle(animationId, animationBundle) >= animationBundle) {
            if (isMainDownload) Popup("popup.alreadydownloaded");
            co_return false;
        }
        needsIcon = hasIcon;
        needsBanner = hasBanner;
    }
    // A preview already on disk saves the download. If moving it fails, needsIcon stays true and
    // the icon is downloaded after all.
    if (needsIcon && IsCurrentPreview(CHANNELTYPE::ICON, animationId, animationBundle)) {
        engine::Task<bool> moving = MovePreviewIn(CHANNELTYPE::ICON, animationId);
        needsIcon = !co_await SendRequest(std::move(moving), false, false);
    }
    if (needsBanner && IsCurrentPreview(CHANNELTYPE::BANNER, animationId, animationBundle)) {
        engine::Task<bool> moving = MovePreviewIn(CHANNELTYPE::BANNER, animationId);
        needsBanner = !co_await SendRequest(std::move(moving), false, false);
    }
    // These start as true so that a part which was installed before or moved in from the previews
    // counts as found.
    bool iconFound = true;
    bool bannerFound = true;
    if (needsIcon) iconFound = co_await DownloadAnimation(CHANNELTYPE::ICON, animationId, false);
    if (needsBanner) bannerFound = co_await DownloadAnimation(CHANNELTYPE::BANNER, animationId, false);
    // One part is enough for success: if the icon fails and the banner arrives, the animation
    // still counts as downloaded. The has flags keep a part the animation does not offer from
    // counting.
    if ((hasIcon && iconFound) || (hasBanner && bannerFound)) {
        if (!isMainDownload) co_return true;
        ShopView::RecolorInstalledListButton(listRow);
        // Decides which of the two counters is used, the one for registered users or the one for
        // anonymous downloads.
        const bool loggedIn = co_await IsLoggedIn(true);
        // Named, not chosen inside the await: GCC destroys a conditional's temporaries there twice.
        engine::Task<WebReply> counted =
            loggedIn ? WebRequestController::SendIncreaseDownloadRegistered(animationId)
                     : WebRequestController::SendIncreaseDownloadAnon(animationId);
        (void)co_await SendRequest(std::move(counted));
        ShowPopupBackOnOk("popup.downloadedanim");
        co_return true;
    }
    if (isMainDownload) ShowPopupBackOnOk("popup.finished");
    co_return false;
}

// The coroutines leave braced lists to plain functions: GCC destroys their temporaries twice.
int ShopController::LowestInstalledBundle(const std::string& animationId, int animationBundle) {
    // Starts at the bundle on offer, so a part without information does not lower the result, and
    // a newer part does not raise it: with 5 on offer, an icon at 7 and no banner give 5. The
    // result falls below the offer exactly when some installed part is older.
    int lowest = animationBundle;
    for (const CHANNELTYPE type : {CHANNELTYPE::ICON, CHANNELTYPE::BANNER}) {
        if (const auto info =
                ChannelController::GetOnlineInfo(PackageFileName(type, animationId, false), true, false))
            lowest = std::min(lowest, static_cast<int>(info->bundle));
    }
    return lowest;
}

bool ShopController::IsCurrentPreview(CHANNELTYPE type, const std::string& animationId, int animationBundle) {
    // The file must exist and its information must be readable, and a preview older than the
    // bundle on offer does not count, so it is downloaded anew.
    if (!SaveManager::HasTempChannel(animationId, type)) return false;
    const auto info = ChannelController::GetOnlineInfo(PackageFileName(type, animationId, true), false, true);
    return info && info->bundle >= animationBundle;
}

engine::Task<bool> ShopController::MovePreviewIn(CHANNELTYPE type, std::string animationId) {
    engine::Log::Info(type == CHANNELTYPE::ICON ? "Retrieving icon from temp files!"
                                                : "Retrieving banner from temp files!");
    // The import returns nothing, so its success is read from whether the package is found among
    // the installed ones afterwards.
    engine::Task<void> moving = ChannelController::ImportTempChannelAnimation(animationId, type);
    co_await moving;
    co_return SaveManager::HasOnlineChannel(animationId, type);
}

void ShopController::ShowPopupBackOnOk(const std::string& id) {
    // OK acts like a press on the back button, so where it leads depends on the screen that is up
    // by then.
    PopupController::ShowPopup(id, {.onOk = [] { ClickedBack(); }});
}

void ShopController::ShowWelcome() {
    // The name is read when the popup is made, which is after the login has stored it.
    PopupController::ShowPopup("popup.welcomelogin", {.replacements = {GetUserName()}, .onOk = [] {
                                                          if (_instance) ShowView(_instance->mainView);
                                                      }});
}

void ShopController::ShowMessage(const std::string& text) {
    // The popup stays open on OK, because ShowNextMessage either puts the next message in its
    // place or closes it.
    PopupController::ShowPopup(text, {.onOk = [] { (void)ShowNextMessage(); }, .closeOnOk = false});
}

std::optional<std::filesystem::path> ShopController::GetFilePath(const ChannelAnimation* channelAnimation) {
    if (!channelAnimation) return std::nullopt;
    // Previews lie in the temp folder whatever their kind, while installed packages lie in the
    // folder of their type.
    const std::filesystem::path folder = channelAnimation->isTemp
                                             ? SaveManager::TEMP_ANIMATIONS
                                             : SaveManager::GetSaveFolder(channelAnimation->type);
    std::filesystem::path path = folder / channelAnimation->GetImportedFileName();
    // With an error code the check does not throw, so a path that cannot be read is treated like a
    // missing file.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    return path;
}

// --- Screen helpers ---

void ShopController::ShowLoadingCircle() {
    if (_instance && _instance->loadingCircles_) _instance->loadingCircles_->SetActive(true);
}

void ShopController::HideLoadingCircle() {
    if (_instance && _instance->loadingCircles_) _instance->loadingCircles_->SetActive(false);
}

void ShopController::ChangeBackButtonName(const std::string& newId) {
    engine::Node* back = _instance ? _instance->backButton_.Get() : nullptr;
    auto* title = back ? back->Find<TranslatedText>("TitleHolder/Title") : nullptr;
    if (!title) return;
    // Setting the id comes first, so that the refresh shows the text of the new id.
    title->SetId(newId);
    title->Refresh();
}

void ShopController::ClearViews() {
    if (!_instance) return;
    // Hides each view whether it is active or not, so no screen is left over, whichever one was
    // up.
    for (ShopView* view : _instance->GetViews()) {
        if (view) view->Hide();
    }
}

void ShopController::SendDownMessage() {
    Popup("popup.shopdown");
}

void ShopController::SendNoAccountMessage(std::function<void()> okCallBack) {
    // Without an id or a token nobody has logged in here. If both are stored and the service still
    // refused them, they are out of date, and the popup says so.
    const bool missing = GetUserId().empty() || GetUserAuth().empty();
    PopupController::ShowPopup(missing ? "popup.accountneeded" : "popup.accountexpired",
                               {.onOk = std::move(okCallBack)});
}

void ShopController::SetContentPivot(float pivot) {
    engine::RectTransform* holder = _instance ? _instance->optionsHolder_.Get() : nullptr;
    // The horizontal pivot is kept; just the vertical one changes.
    if (holder) holder->SetPivot({holder->Pivot().x, pivot});
}

// --- Buttons ---

void ShopController::ClickedBack() {
    if (!_instance) return;
    // The active screens are collected before the first one reacts. A screen that a back action
    // has just shown is therefore not in the list and does not get the same click, which would
    // take the user back two steps.
    for (ShopView* view : _instance->GetActiveViews()) view->ClickedBack();
}

void ShopController::ClickedConfirm() {
    if (!_instance) return;
    for (ShopView* view : _instance->GetActiveViews()) view->ClickedConfirm();
}

void ShopController::ClickedBrowseAnimations() {
    if (_instance && !IsHandlingRequest()) ShowView(_instance->browseCategoriesView);
}

void ShopController::ClickedUploadAnimations() {
    // The upload menu needs an answer from the service first, so this starts a task that shows the
    // screen later.
    if (_instance && !IsHandlingRequest()) (void)EnterUploadMenu();
}

void ShopController::ClickedRegister() {
    if (_instance && !IsHandlingRequest()) ShowView(_instance->registerView);
}

void ShopController::ClickedLogin() {
    if (_instance && !IsHandlingRequest()) ShowView(_instance->loginView);
}

void ShopController::ClickedUploadMenu() {
    if (_instance && !IsHandlingRequest() && _instance->animationNewUploadView)
        _instance->animationNewUploadView->Show(true);
}

void ShopController::ClickedUpdateButton() {
    // The user's own id is passed along here, while the review list below needs no id.
    if (QueryShopView* list = QueryShopView::Get(); list && !IsHandlingRequest())
        (void)list->Show(SearchMode::MY_ANIMATIONS, true, 1, GetUserId(), "");
}

void ShopController::ClickedReviewMenu() {
    if (QueryShopView* list = QueryShopView::Get(); list && !IsHandlingRequest())
        (void)list->Show(SearchMode::REVIEW, true, 1, "", "");
}

void ShopController::ClickedRatingsReviewMenu() {
    if (_instance && !IsHandlingRequest()) (void)_instance->ratingsView->Show("", true, 1);
}

void ShopController::ClickedUpdateView() {
    if (_instance && !IsHandlingRequest()) ShowView(_instance->updateView);
}

void ShopController::ClickedAddReview() {
    // One handler for adding and editing; the ratings screen tells the two apart, not this class.
    if (_instance && !IsHandlingRequest()) (void)_instance->ratingsView->ClickedRating();
}

void ShopController::ClickedSendReview() {
    if (_instance) (void)_instance->addRatingsView->ClickedSendReview();
}

void ShopController::ClickedDeleteReview() {
    if (_instance) _instance->addRatingsView->ClickedDeleteReview();
}

void ShopController::ClickedApproveButton() {
    if (_instance) _instance->animationReviewView->ClickedApprove();
}

void ShopController::ClickedRejectButton() {
    if (_instance) _instance->animationReviewView->ClickedReject();
}

// --- Updates and uploads ---

void ShopController::ClickedUpdateMine() {
    if (_instance && _instance->updateView) _instance->updateView->ClickedUpdateMine();
}

void ShopController::ClickedUpdateAll() {
    if (_instance && _instance->updateView) _instance->updateView->ClickedUpdateAll();
}

// This and the five handlers after it go through ForUploadView, so a click that arrives without an
// upload screen does nothing.
void ShopController::ClickedSelectIcon() {
    ForUploadView([](UploadShopView& upload) { upload.ClickedSelect(CHANNELTYPE::ICON); });
}

void ShopController::ClickedSelectBanner() {
    ForUploadView([](UploadShopView& upload) { upload.ClickedSelect(CHANNELTYPE::BANNER); });
}

void ShopController::ClickedThumbnailBack() {
    ForUploadView([](UploadShopView& upload) { upload.ClickedThumbnailBack(); });
}

void ShopController::ClickedThumbnailScreenshot() {
    ForUploadView([](UploadShopView& upload) { upload.ClickedThumbnailScreenshot(); });
}

void ShopController::ClickedAcceptScreenshot() {
    ForUploadView([](UploadShopView& upload) { upload.ClickedAcceptScreenshot(); });
}

void ShopController::ClickedRetryScreenshot() {
    ForUploadView([](UploadShopView& upload) { upload.ClickedRetryScreenshot(); });
}

void ShopController::OnSelectedAnimation(ChannelAnimation* channelAnimation) {
    if (!channelAnimation) return;
    // The action runs before ForUploadView returns, so the captured pointer is used while the
    // caller's animation is still there. The null check above is what allows it to be passed as a
    // reference.
    ForUploadView(
        [channelAnimation](UploadShopView& upload) { upload.OnSelectedAnimation(*channelAnimation); });
}

CHANNELTYPE ShopController::GetSelectionType() {
    const bool shown = _instance && _instance->animationNewUploadView;
    // Without an upload screen the answer is ICON, so callers get a valid type in either case.
    return shown ? _instance->animationNewUploadView->selectionChannelType : CHANNELTYPE::ICON;
}

// --- Browsing ---

void ShopController::ClickedSearch() {
    // A new search starts at page 1. The mode tells the list to use the criteria of the search
    // screen, so no id is passed.
    if (QueryShopView* list = QueryShopView::Get()) (void)list->Show(SearchMode::REGULAR, true, 1, "", "");
}

void ShopController::ClickedFilters() {
    if (_instance) ShowView(_instance->browseFiltersView);
}

void ShopController::ClickedLeftArrow() {
    // The query list is asked first, and the ratings get the click when that list is not the
    // active one. If neither is up, nothing happens.
    if (QueryShopView* list = QueryShopView::Get(); list && list->IsActive())
        list->ClickedLeftArrow();
    else if (_instance && _instance->ratingsView->IsActive())
        _instance->ratingsView->ClickedLeftArrow();
}

void ShopController::ClickedRightArrow() {
    if (QueryShopView* list = QueryShopView::Get(); list && list->IsActive())
        list->ClickedRightArrow();
    else if (_instance && _instance->ratingsView->IsActive())
        _instance->ratingsView->ClickedRightArrow();
}

void ShopController::ClickedDownload() {
    // The handlers from here on pass the click to the animation page and do nothing when Get finds
    // none.
    if (AnimationShopView* page = AnimationShopView::Get()) page->ClickedDownload();
}

void ShopController::ClickedAuthor() {
    if (AnimationShopView* page = AnimationShopView::Get()) page->ClickedAuthor();
}

void ShopController::ClickedPreviewIcon() {
    if (AnimationShopView* page = AnimationShopView::Get()) page->ClickedPreviewIcon();
}

void ShopController::ClickedPreviewBanner() {
    if (AnimationShopView* page = AnimationShopView::Get()) page->ClickedPreviewBanner();
}

void ShopController::ClickedHeart() {
    // Unlike its neighbours this one returns a task, which is left to run on its own.
    if (AnimationShopView* page = AnimationShopView::Get()) (void)page->ClickedHeart();
}

void ShopController::ClickedUninstall() {
    if (AnimationShopView* page = AnimationShopView::Get()) page->ClickedUninstall();
}

void ShopController::ClickedDelete() {
    if (AnimationShopView* page = AnimationShopView::Get()) page->ClickedDelete();
}

void ShopController::ClickedRatings() {
    if (AnimationShopView* page = AnimationShopView::Get()) page->ClickedRating();
}

void ShopController::ClickedDescription() {
    if (AnimationShopView* page = AnimationShopView::Get()) page->ClickedDescription();
}

void ShopController::ClickedReviewButton() {
    if (AnimationShopView* page = AnimationShopView::Get()) page->ClickedReview();
}

}  // namespace quilby
