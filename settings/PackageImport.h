#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quilby {

// A package file the user picked, brought among the animations: into the icon folder when its name
// starts with "icon_", else among the banners, under its own name. It is read as every package is
// (bounded, one plain entry name each, a readable document) before anything is copied; a file that is
// refused leaves nothing behind.
class PackageImport {
public:
    enum class Result { Imported, AlreadyThere, Refused };
    static constexpr const char* kRefusedPopup = "popup.cantloadchannel";

    // A package of that name already there is left alone and nothing is copied.
    static Result Import(const std::filesystem::path& path);
    // Why the file cannot be a package; none when it can.
    static std::optional<std::string> Check(const std::filesystem::path& path);
};

}  // namespace quilby
