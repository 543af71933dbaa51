#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "animations/ChannelType.h"
#include "channels/Channel.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

namespace quilby {

class ChannelAnimation;

// Everything the launcher keeps on the phone: the folder layout under the data folder, channel files,
// animation packages, the temporary folders and the first-run copy of the default channels (see
// FirstRunDefaults). The folder paths are static so they can be used before and apart from the object;
// the object, when it wakes, makes the folders, empties the temporary ones and copies the defaults. At
// start-up it loads every channel file on a worker and hands the channels to the channel controller.
class SaveManager : public engine::ComponentOf<SaveManager, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "SaveManager";
    static inline SaveManager* _instance = nullptr;

    // A default channel shipped with the app: names without extension of its channel file under
    // "defaults/Channels/" and of its packages under "defaults/Animations/Icons/" and ".../Banners/"
    // in the assets. An empty package name means the channel has no such animation.
    struct DefaultChannelScript {
        std::string channelFileName;
        std::string iconFileName;
        std::string bannerFileName;
    };

    static inline std::filesystem::path SAVE_FOLDER;
    static inline std::filesystem::path SAVE_FOLDER_CHANNELS;
    static inline std::filesystem::path SAVE_FOLDER_ANIMATIONS_ICONS;
    static inline std::filesystem::path SAVE_FOLDER_ANIMATIONS_BANNERS;
    static inline std::filesystem::path TEMP_GENERAL;
    static inline std::filesystem::path TEMP_ONLINEINFO;
    static inline std::filesystem::path TEMP_ANIMATIONINFO;
    static inline std::filesystem::path TEMP_SERIALIZE;
    static inline std::filesystem::path TEMP_DESERIALIZE;
    static inline std::filesystem::path TEMP_THUMBNAIL;
    static inline std::filesystem::path TEMP_ANIMATIONS;
    static inline std::filesystem::path TEMP_REVIEW;
    // Where a package read again while its earlier copy still shows is unpacked, every other time.
    static inline std::filesystem::path TEMP_RELOAD;

    static constexpr const char* kFixedShopKey = "FixedQuilbyShop";
    static constexpr const char* kFirstTimeOpeningKey = "FirstTimeOpening";
    static constexpr const char* kShopChannelMark = "quilby.market";
    static constexpr const char* kDefaultsRoot = "defaults/";
    static constexpr const char* kUnwritableFolderPopup = "popup.datafolderunwritable";
    // Holding back, menu or escape this long while the channels load opens the phone's launcher settings.
    static constexpr float kEscapeHoldSeconds = 1;

    // Sets every path of the folder table from the data folder.
    static void SetupPaths(const std::filesystem::path& dataFolder);

    // Channel files, replaced atomically; a failed deletion is ignored.
    static bool SaveChannel(const Channel& channel);
    static void DeleteChannel(const Channel& channel);

    // Writes the animation's package under its current file name, atomically: a save that fails leaves
    // the previous package as it was. False, with a logged error, on failure.
    static bool SaveChannelAnimation(ChannelAnimation& animation);
    // The document of an installed package (by its file name) or, with isTemp, of a downloaded preview
    // ("temp_" + fileName in TEMP_ANIMATIONS). Null, with the failure logged, for a missing, old-format,
    // unreadable or broken package. A package whose media would decode past the budget of one package is
    // refused with the "cannot load" popup. The media are not loaded yet.
    static std::unique_ptr<ChannelAnimation> LoadChannelAnimation(const std::string& fileName, bool isTemp);
    // The same, unpacked under unpackRoot (TEMP_DESERIALIZE or TEMP_RELOAD) instead of TEMP_DESERIALIZE.
    static std::unique_ptr<ChannelAnimation> LoadChannelAnimation(const std::string& fileName, bool isTemp,
                                                                  const std::filesystem::path& unpackRoot);

    // What unpacking a package gave: its document, or why there is none.
    enum class PackageProblem { None, Unreadable, NoDocument, BrokenDocument };
    struct UnpackedAnimation {
        std::unique_ptr<ChannelAnimation> animation;
        PackageProblem problem = PackageProblem::None;
    };
    // Unpacks the package at zipPath into folder (made fresh by the caller) and reads its document, its
    // media (named by their plain file names, read from folder alone), its sound and its online identity.
    // Each failure is logged with the package's path.
    static UnpackedAnimation UnpackChannelAnimation(const std::filesystem::path& zipPath,
                                                    const std::filesystem::path& folder);

    static std::filesystem::path GetZipPath(const ChannelAnimation& animation);
    static std::filesystem::path GetSaveFolder(CHANNELTYPE type);
    // The folder a package belongs to by its name: "icon_" the icon folder, anything else the banners.
    static std::filesystem::path GetFolderForPackage(std::string_view fileName);

    static void DeleteChannelAnimationFile(const ChannelAnimation& animation);
    // Also finds "temp_" packages in TEMP_ANIMATIONS. Failures are ignored.
    static void DeleteChannelAnimationFile(const std::string& fileName);
    // Copies a package picked by the user into its folder, unless one of that name is there already.
    static bool ImportChannelAnimation(const std::filesystem::path& path);

    // Start-up: every channel file is read on a worker, its animations loaded into the channel
    // controller's cache, and the channels handed to the controller once their media are in. A folder
    // without channel files asks whether to restart. Ignored while a load runs.
    static void LoadAllChannels();
    // Every package of the type's folder into the channel controller's cache.
    static void LoadAllChannelAnimations(CHANNELTYPE type);
    static void SaveAllChannels();
    // Every installed package loaded, then saved again under its current name.
    static void SaveAllChannelAnimations();

    // By the service's animation id; an id that would not make a plain file name is never there.
    static bool HasOnlineChannel(const std::string& id, CHANNELTYPE type);
    static bool HasTempChannel(const std::string& id, CHANNELTYPE type);

    // The folder's files with this extension, in the order the listing gives; none when it cannot be read.
    static std::vector<std::filesystem::path> FilesWithExtension(const std::filesystem::path& folder,
                                                                 std::string_view extension);

    static bool CreateFolder(const std::filesystem::path& path);
    static bool RecreateFolder(const std::filesystem::path& path);
    static void DeleteFolder(const std::filesystem::path& path);

    // Every start counts as the first run when set.
    bool simulateFirstLoad = false;
    std::vector<DefaultChannelScript> defaultChannels;
    // True from the start of LoadAllChannels until the channels are handed over.
    bool isLoadingApps = false;
    // This start's first-run copy left defaults out (a full disk): the next start is a first run again.
    bool defaultsMissing = false;

    // Where loading finds a channel's animations; the channel controller's cache unless set.
    void SetAnimationLookup(Channel::AnimationLookup lookup) { animationLookup_ = std::move(lookup); }

    void ReadProperties(const engine::PropertyReader& reader) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    class LoadingStop;
    struct LoadedChannels;

    static Channel::AnimationLookup CacheLookup();
    static std::shared_ptr<LoadedChannels> ReadAllChannels(const Channel::AnimationLookup& lookup,
                                                           bool throughCache, const LoadingStop& stop);
    static std::unique_ptr<Channel> ReadChannelFile(const std::filesystem::path& path);
    static std::unique_ptr<Channel> ReadChannelFileCaught(const std::filesystem::path& path);
    static bool ResolveChannelCaught(Channel& channel, const std::filesystem::path& path,
                                     const Channel::AnimationLookup& lookup);
    static Channel::AnimationLookup PreloadPackages(const std::vector<std::unique_ptr<Channel>>& channels,
                                                    const Channel::AnimationLookup& lookup,
                                                    const LoadingStop& stop);
    engine::Routine LoadAllChannelsRoutine();
    void AskToRestart();
    void FinishChannelsLoad(std::vector<std::unique_ptr<Channel>> channels);
    void CancelLoading();
    void WatchEscapeHold();

    static bool CanWriteDataFolder();
    static void MakeFolders();
    static void WriteNoMedia();

    Channel::AnimationLookup animationLookup_;
    std::shared_ptr<LoadingStop> loadingStop_;
    float escapeHeldFor_ = 0;
    bool dataFolderWritable_ = true;
};

}  // namespace quilby
