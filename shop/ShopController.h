#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include <nlohmann/json_fwd.hpp>
#include "animations/ChannelType.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Task.h"
#include "shop/AddRatingShopView.h"
#include "shop/RatingShopView.h"
#include "shop/ReviewShopView.h"
#include "shop/ShopView.h"
#include "shop/UpdateShopView.h"
#include "shop/UploadShopView.h"
#include "shop/WebReply.h"

namespace engine {
class Button;
class Node;
class RectTransform;
class Texture;
}  // namespace engine

namespace quilby {

class ChannelAnimation;

// The shop mode: opening and closing it with its music, its sixteen screens and the shared back and
// confirm buttons, the account flow (register, log in, the e-mailed code), the messages the service
// keeps for the user, the busy state that every service call of the shop runs under, and the downloads
// and installs of the service's animations (each package written and checked by PackageDownload).
class ShopController : public engine::ComponentOf<ShopController, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "ShopController";
    static inline ShopController* _instance = nullptr;
    static constexpr const char* kLayout = "layouts/shop.json";

    static constexpr const char* kUserNameKey = "UserName";
    static constexpr const char* kUserIdKey = "UserId";
    static constexpr const char* kNotLoggedIn = "Not logged in";
    static constexpr std::size_t kMaxUserNameLength = 16;
    static constexpr std::size_t kMaxEmailLength = 320;

    static constexpr float kSettingsSwapSeconds = 1.5f;
    static constexpr float kLoadingSoundGapSeconds = 1.2f;
    static constexpr float kLoadingSeconds = 2;
    static constexpr float kMenuMusicDelaySeconds = 0.35f;
    static constexpr float kMenuMusicStartSeconds = 2.3f;

    // Entering and leaving; both do nothing while it is already so.
    static void OpenShop();
    static void ClearShop();
    static bool IsOpen();
    // The start screen's development lock: the shop opens at start, and opening it again starts over.
    static bool IsDevelopmentLocked();

    // Who the service requests speak for: the development override when it is on, else the stored one.
    static std::string GetUserId();
    static std::string GetUserAuth();
    static std::string GetUserName();

    // Wraps one service call: the shop is busy (and shows it, as asked) until the request ends, however
    // it ends; a fault passes on to the caller.
    template <class T>
    static engine::Task<T> SendRequest(engine::Task<T> request, bool showCircle = true,
                                       bool playSound = true) {
        Begin(request, showCircle, playSound);
        try {
            T result = co_await request;
            End(showCircle);
            co_return result;
        } catch (...) {
            End(showCircle);
            throw;
        }
    }
    static bool IsHandlingRequest();
    static engine::Task<bool> IsLoggedIn(bool sendActionMessage);

    // The account flow: the forms' send button, and what each form sends.
    static void ClickedSend();
    static engine::Task<void> SentRegister();
    static engine::Task<void> SentLogin();
    static engine::Task<void> SentEmailCode();
    static engine::Task<void> EnterUploadMenu();
    // Tells the service of every installed animation that this user has it.
    static engine::Task<void> RefreshDownloadedAnimations();
    // A bare address alone (no display name, no angle brackets) once trimmed, and not ending with ".".
    static bool IsValidEmail(std::string_view email);
    // Without the blanks at either end.
    static std::string_view Trim(std::string_view text);

    // The messages: fetched while the shop opens, then greeted and shown one at a time, each deleted on
    // the service as it shows.
    static engine::Task<void> LoadMessages();
    static void ShowMessages();
    static engine::Task<void> ShowNextMessage();
    static std::size_t PendingMessageCount();

    // Downloads and installs. A package is named after the service's id,
    // which must already be a plain file name.
    static engine::Task<bool> DownloadAnimation(CHANNELTYPE type, std::string animationId, bool isTemp);
    static engine::Task<bool> TryDownloadAnimation(std::string animationId, int animationBundle, bool hasIcon,
                                                   bool hasBanner, bool isMainDownload,
                                                   engine::Button* listRow = nullptr);
    static std::optional<std::filesystem::path> GetFilePath(const ChannelAnimation* channelAnimation);
    static std::string PackageFileName(CHANNELTYPE type, const std::string& animationId, bool isTemp);
    static bool IsPlainFileName(std::string_view id);

    // Screen helpers for the views.
    static void ShowLoadingCircle();
    static void HideLoadingCircle();
    static void ChangeBackButtonName(const std::string& newId);
    static void ClearViews();
    std::vector<ShopView*> GetViews() const;
    std::vector<ShopView*> GetActiveViews() const;
    static void SendDownMessage();
    static void SendNoAccountMessage(std::function<void()> okCallBack = nullptr);
    static void SetContentPivot(float pivot);

    // The buttons of the shop's screens.
    static void ClickedBack();
    static void ClickedConfirm();
    static void ClickedBrowseAnimations();
    static void ClickedUploadAnimations();
    static void ClickedRegister();
    static void ClickedLogin();
    static void ClickedUploadMenu();
    static void ClickedUpdateButton();
    static void ClickedReviewMenu();
    static void ClickedRatingsReviewMenu();
    static void ClickedUpdateView();
    // Browsing: the search screen, the result list's arrows and the animation page.
    static void ClickedSearch();
    static void ClickedFilters();
    static void ClickedLeftArrow();
    static void ClickedRightArrow();
    static void ClickedDownload();
    static void ClickedAuthor();
    static void ClickedPreviewIcon();
    static void ClickedPreviewBanner();
    static void ClickedHeart();
    static void ClickedUninstall();
    static void ClickedDelete();
    static void ClickedRatings();
    static void ClickedDescription();
    static void ClickedReviewButton();
    // The ratings, the review editor and the package inspection.
    static void ClickedAddReview();
    static void ClickedSendReview();
    static void ClickedDeleteReview();
    static void ClickedApproveButton();
    static void ClickedRejectButton();
    static void ClickedUpdateMine();
    static void ClickedUpdateAll();
    static void ClickedSelectIcon();
    static void ClickedSelectBanner();
    static void ClickedThumbnailBack();
    static void ClickedThumbnailScreenshot();
    static void ClickedAcceptScreenshot();
    static void ClickedRetryScreenshot();

    // The settings' upload list: the animation picked, and the kind the upload screen asked for.
    static void OnSelectedAnimation(ChannelAnimation* channelAnimation);
    static CHANNELTYPE GetSelectionType();

    std::unique_ptr<ShopView> loadingView, mainView, userAuthView, registerView, loginView, emailCodeView,
        animationUploadView, browseCategoriesView, browseFiltersView, browseQueryView, browseAnimationView;
    std::unique_ptr<UploadShopView> animationNewUploadView;
    std::unique_ptr<UpdateShopView> updateView;
    std::unique_ptr<ReviewShopView> animationReviewView;
    std::unique_ptr<RatingShopView> ratingsView;
    std::unique_ptr<AddRatingShopView> addRatingsView;

    // The list rows' colours, installed and not.
    glm::vec4 installedColor{0.18f, 0.36f, 0.27f, 1}, installedHoverColor{0.22f, 0.43f, 0.32f, 1},
        installedClickColor{0.14f, 0.29f, 0.21f, 1}, installedSelectedColor{0.2f, 0.4f, 0.3f, 1};
    glm::vec4 uninstalledColor{0.11f, 0.14f, 0.19f, 1}, uninstalledHoverColor{0.15f, 0.18f, 0.25f, 1},
        uninstalledClickColor{0.09f, 0.11f, 0.15f, 1}, uninstalledSelectedColor{0.13f, 0.16f, 0.22f, 1};
    // A review row's tint runs from bad (no star) to good (five); the editor's stars, chosen and not.
    glm::vec4 reviewBadColor{0.55f, 0.23f, 0.23f, 1}, reviewGoodColor{0.18f, 0.48f, 0.33f, 1};
    glm::vec4 starClickedColor{0.94f, 0.76f, 0.25f, 1}, starUnclickedColor{0.25f, 0.29f, 0.37f, 1};
    // The animation page's heart, liked and not.
    glm::vec4 heartedAnimColor{0.94f, 0.33f, 0.42f, 1}, notHeartedAnimColor{0.55f, 0.59f, 0.67f, 1};
    // A thumbnail on its way, one missing (also an expected file without a picture in the package
    // inspection), and a file no layer uses.
    std::shared_ptr<engine::Texture> tempThumbnail, notFoundThumbnail, warningThumbnail;

    // The development identity: configuration only, off unless the scene sets it.
    std::string debugUsername, debugId, debugAuth;
    bool shouldUseDebug = false;

    ShopController() = default;
    // A copy keeps the configuration and the parts of the screen; its views are built when it wakes.
    ShopController(const ShopController& other);

    engine::Node* ShopMenu() const { return shopMenu_.Get(); }
    engine::Node* BackButton() const { return backButton_.Get(); }
    engine::Node* ConfirmButton() const { return confirmButton_.Get(); }

    void ReadProperties(const engine::PropertyReader& reader) override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static ShopController* Instance(const char* operation);
    // Outside the coroutine: GCC mishandles lambdas that copy a coroutine's locals.
    template <class T>
    static void Begin(const engine::Task<T>& request, bool showCircle, bool playSound) {
        BeginUntil([request] { return request.IsDone(); }, showCircle, playSound);
    }
    static void BeginUntil(std::function<bool()> finished, bool showCircle, bool playSound);
    static void End(bool showCircle);
    void GenerateViews();
    void BindButtons();
    void BindButton(const char* path, void (*action)());
    // The upload's buttons on the preview stage, found under its overlay once the stage is awake.
    void BindThumbnailButtons();
    static void AddClick(engine::Node* node, const std::string& path, void (*action)());
    engine::Routine OpenRoutine();
    engine::Routine RestartMainMenuMusicRoutine();
    engine::Routine LoadingSoundRoutine(std::function<bool()> finished);
    void AddMessages(const nlohmann::json& messages);
    static void ShowCodeForm();
    static void ShowWelcome();
    static void ShowMessage(const std::string& text);
    static void ShowPopupBackOnOk(const std::string& id);
    static int LowestInstalledBundle(const std::string& animationId, int animationBundle);
    // A preview at the service's bundle is there to be moved into the installed folder.
    static bool IsCurrentPreview(CHANNELTYPE type, const std::string& animationId, int animationBundle);
    // True once the package is installed; ends when the installed copy's channels show it.
    static engine::Task<bool> MovePreviewIn(CHANNELTYPE type, std::string animationId);
    static std::string FieldText(const char* path);

    engine::Ref<engine::Node> shopMenu_;
    engine::Ref<engine::RectTransform> optionsHolder_;
    engine::Ref<engine::Node> backButton_;
    engine::Ref<engine::Node> confirmButton_;
    engine::Ref<engine::Node> loadingCircles_;
    engine::Ref<engine::Node> reviewMenuButton_;
    engine::Ref<engine::Node> ratingsReviewMenuButton_;
    std::array<engine::Ref<engine::Node>, 16> viewNodes_;
    bool isHandlingRequest_ = false;
    std::vector<std::pair<std::string, std::string>> pendingMessages_;
};

}  // namespace quilby
