/*
 * Turns an icon file into PNG bytes in two steps. ReadBounded loads the file whole under the size
 * limit, then Draw picks by extension: a PNG goes back unchanged, an SVG goes through DrawSvg,
 * which renders it with librsvg onto a cairo surface and encodes that. The steps share one error
 * string, and Draw logs it in a single warning before it returns empty.
 */
#include "engine/platform/desktop/IconPicture.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDestroy {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

// Takes over the GError: the message is copied first, because g_error_free releases it too.
std::string TakeMessage(GError* error) {
    std::string message = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    return message;
}

// Cairo hands over the encoded PNG in pieces, so the bytes are added to the string behind closure,
// DrawSvg's png.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

bool ReadBounded(const std::filesystem::path& file, std::string& bytes, std::string& error) {
    std::error_code failed;
    const auto size = std::filesystem::file_size(file, failed);
    // The size is checked before anything is loaded, so an oversized file costs no memory; exactly
    // 4194304 bytes still passes.
    if (failed || size > IconPicture::kMaxFileBytes) {
        error = failed ? "it cannot be read (" + failed.message() + ")" : "it is larger than 4 MB";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    // Streaming an empty buffer sets the fail bit, so an empty file is refused here too.
    if (!in || !(text << in.rdbuf())) {
        error = "it cannot be read";
        return false;
    }
    bytes = text.str();
    return true;
}

}  // namespace

std::string IconPicture::Draw(const std::filesystem::path& file, int size) {
    std::string bytes;
    std::string error;
    if (ReadBounded(file, bytes, error)) {
        if (file.extension() == ".png") {
            if (bytes.starts_with(kPngSignature)) return bytes;
            error = "it is not a PNG file";
        } else if (file.extension() == ".svg") {
            // An empty result means DrawSvg has set error, which the warning below then reports.
            if (std::string png = DrawSvg(bytes, size, error); !png.empty()) return png;
        } else {
            error = "it is neither PNG nor SVG";
        }
    }
    Log::Warning("Icon " + file.string() + " not drawn: " + error);
    return {};
}

std::string IconPicture::DrawSvg(const std::string& svg, int size, std::string& error) {
    // The limit also bounds the surface: at 4 bytes a pixel, 1024 by 1024 takes 4 MB.
    if (size <= 0 || size > kMaxSize) {
        error = "the size " + std::to_string(size) + " is out of range";
        return {};
    }
    GError* failure = nullptr;
    std::unique_ptr<RsvgHandle, GObjectUnref> handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &failure));
    if (!handle) {
        error = "librsvg cannot read it (" + TakeMessage(failure) + ")";
        return {};
    }
    std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
    std::unique_ptr<cairo_t, ContextDestroy> context(cairo_create(surface.get()));
    const RsvgRectangle viewport{0, 0, static_cast<double>(size), static_cast<double>(size)};
    if (!rsvg_handle_render_document(handle.get(), context.get(), &viewport, &failure)) {
        error = "librsvg cannot draw it (" + TakeMessage(failure) + ")";
        return {};
    }
    cairo_surface_flush(surface.get());
    std::string png;
    if (cairo_surface_write_to_png_stream(surface.get(), &AppendBytes, &png) != CAIRO_STATUS_SUCCESS) {
        error = "its picture cannot be encoded";
        return {};
    }
    return png;
}

}  // namespace engine
