#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/media/MediaHeader.h"

namespace engine {

class Texture;

// JPEG through TurboJPEG, bounded: the header is read first, and a picture larger than the media limit on
// a side is decoded at the decoder's n/8 scaling that fits (a box filter shrinks what even 1/8 leaves too
// large). CMYK pictures are converted to colour, inverted CMYK when an Adobe segment marks them as
// written that way. Damaged data the decoder gets past is kept, with a warning in problem. Safe on any
// thread.
class JpegDecoder {
public:
    static bool IsJpeg(std::string_view bytes);
    static MediaHeader ReadHeader(std::string_view bytes);
    // Null with problem set when the bytes do not decode; a picture decoded past damage comes with
    // problem set too.
    static std::shared_ptr<Texture> Decode(std::string_view bytes, std::string& problem);
    // Whether an Adobe (APP14) segment comes before the picture data.
    static bool HasAdobeSegment(std::string_view bytes);
};

}  // namespace engine
