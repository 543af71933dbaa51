#pragma once

#include <string>
#include <string_view>

namespace quilby {

class AnimatedImage;

// What the editor makes of a file the user picked: the name it takes in the package, and whether a
// picture is an animated GIF or a still one.
class PickedMedia {
public:
    // For a picked name nothing of which is left that a package accepts.
    static constexpr const char* kGeneratedName = "media";

    // The picked file's name reduced to one the package writer accepts: every character a file name or
    // a link may not hold (phone pickers give display names with "/" in them) becomes "z", and a name
    // that is still refused (".." or nothing) becomes kGeneratedName with the picked extension when it
    // is plain.
    static std::string PackageName(std::string_view pickedName);
    // The file name of path (after its last "/"), as PackageName makes it.
    static std::string PackageNameOfPath(std::string_view path);
    // A name no other layer of the layer's document uses for other media: two files of one name would be
    // written over each other in the package. "name_2.ext", "name_3.ext"... when taken.
    static std::string UnusedName(const AnimatedImage& layer, const std::string& name,
                                  const std::string& sourcePath);
    // GIF by the file's first bytes; a file whose content is neither GIF, PNG nor JPEG by its extension.
    static bool IsGif(std::string_view bytes, std::string_view path);
};

}  // namespace quilby
