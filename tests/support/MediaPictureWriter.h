#pragma once

#include <jpeglib.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Writes small pictures whose every detail a test chooses: PNGs of any colour type, bit depth and
// interlacing (chunk by chunk, compressed with zlib), JPEGs in colour or CMYK with or without the Adobe
// segment, and headers that declare sizes no real file of the test has.
class MediaPictureWriter {
public:
    using Samples = std::vector<std::uint8_t>;
    struct Chunk {
        std::string type;
        std::string data;
    };
    struct Png {
        int width = 1;
        int height = 1;
        int colourType = 6;
        int bitDepth = 8;
        bool interlaced = false;
        // The stored samples of the pixel at (x, y): whole bytes (bit depths 8 and 16).
        std::function<Samples(int x, int y)> pixel;
        // Written between the header and the data (tRNS, PLTE).
        std::vector<Chunk> extra;
    };

    static std::string PngBytes(const Png& png) {
        std::string raw;
        if (!png.interlaced) {
            AppendPass(png, raw, 0, 0, 1, 1);
        } else {
            constexpr std::array<int, 7> kRow{0, 0, 4, 0, 2, 0, 1}, kColumn{0, 4, 0, 2, 0, 1, 0};
            constexpr std::array<int, 7> kRowStep{8, 8, 8, 4, 4, 2, 2}, kColumnStep{8, 8, 4, 4, 2, 2, 1};
            for (std::size_t pass = 0; pass < 7; ++pass)
                AppendPass(png, raw, kRow[pass], kColumn[pass], kRowStep[pass], kColumnStep[pass]);
        }
        uLongf size = compressBound(static_cast<uLong>(raw.size()));
        std::string compressed(size, '\0');
        compress2(reinterpret_cast<Bytef*>(compressed.data()), &size,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 6);
        compressed.resize(size);
        std::string bytes = Header(png.width, png.height, png.colourType, png.bitDepth, png.interlaced);
        for (const Chunk& chunk : png.extra) bytes += ChunkBytes(chunk.type, chunk.data);
        bytes += ChunkBytes("IDAT", compressed) + ChunkBytes("IEND", "");
        return bytes;
    }

    // The signature and a header declaring the size, and nothing after.
    static std::string PngHeaderOnly(int width, int height) { return Header(width, height, 6, 8, false); }

    // A colour JPEG (4:4:4) of the picture rgb(x, y).
    static std::string Jpeg(int width, int height,
                            const std::function<std::array<std::uint8_t, 3>(int, int)>& rgb) {
        std::vector<std::uint8_t> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const auto colour = rgb(x, y);
                pixels.insert(pixels.end(), colour.begin(), colour.end());
            }
        tjhandle handle = tjInitCompress();
        unsigned char* out = nullptr;
        unsigned long size = 0;
        tjCompress2(handle, pixels.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_444, 95, 0);
        std::string bytes(reinterpret_cast<const char*>(out), size);
        tjFree(out);
        tjDestroy(handle);
        return bytes;
    }

    // A JPEG of one CMYK colour as stored; with adobe, the Adobe segment says so (no colour transform).
    static std::string CmykJpeg(int width, int height, std::array<std::uint8_t, 4> stored, bool adobe) {
        jpeg_compress_struct compress{};
        jpeg_error_mgr errors{};
        compress.err = jpeg_std_error(&errors);
        jpeg_create_compress(&compress);
        unsigned char* out = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&compress, &out, &size);
        compress.image_width = static_cast<JDIMENSION>(width);
        compress.image_height = static_cast<JDIMENSION>(height);
        compress.input_components = 4;
        compress.in_color_space = JCS_CMYK;
        jpeg_set_defaults(&compress);
        jpeg_set_colorspace(&compress, JCS_CMYK);
        jpeg_set_quality(&compress, 95, TRUE);
        compress.write_Adobe_marker = adobe ? TRUE : FALSE;
        jpeg_start_compress(&compress, TRUE);
        std::vector<std::uint8_t> row;
        for (int x = 0; x < width; ++x) row.insert(row.end(), stored.begin(), stored.end());
        while (compress.next_scanline < compress.image_height) {
            JSAMPROW rows[1] = {row.data()};
            jpeg_write_scanlines(&compress, rows, 1);
        }
        jpeg_finish_compress(&compress);
        jpeg_destroy_compress(&compress);
        std::string bytes(reinterpret_cast<const char*>(out), size);
        std::free(out);
        return bytes;
    }

    // The JPEG with its frame header changed to declare another size; the data stays what it was.
    static std::string WithDeclaredSize(std::string jpeg, int width, int height) {
        for (std::size_t at = 2; at + 9 < jpeg.size();) {
            const auto marker = static_cast<std::uint8_t>(jpeg[at + 1]);
            const std::size_t length =
                (static_cast<std::uint8_t>(jpeg[at + 2]) << 8) | static_cast<std::uint8_t>(jpeg[at + 3]);
            if (marker == 0xC0 || marker == 0xC2) {
                jpeg[at + 5] = static_cast<char>(height >> 8);
                jpeg[at + 6] = static_cast<char>(height & 0xFF);
                jpeg[at + 7] = static_cast<char>(width >> 8);
                jpeg[at + 8] = static_cast<char>(width & 0xFF);
                break;
            }
            at += 2 + length;
        }
        return jpeg;
    }

private:
    static void AppendPass(const Png& png, std::string& raw, int firstRow, int firstColumn, int rowStep,
                           int columnStep) {
        if (firstColumn >= png.width) return;
        for (int y = firstRow; y < png.height; y += rowStep) {
            raw += '\0';  // no filter
            for (int x = firstColumn; x < png.width; x += columnStep)
                for (std::uint8_t sample : png.pixel(x, y)) raw += static_cast<char>(sample);
        }
    }

    static std::string Header(int width, int height, int colourType, int bitDepth, bool interlaced) {
        std::string data = Word(width) + Word(height);
        data += static_cast<char>(bitDepth);
        data += static_cast<char>(colourType);
        data += std::string(2, '\0');
        data += static_cast<char>(interlaced ? 1 : 0);
        return std::string("\x89PNG\r\n\x1a\n", 8) + ChunkBytes("IHDR", data);
    }

    static std::string Word(std::uint32_t value) {
        return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                static_cast<char>(value)};
    }

    static std::string ChunkBytes(const std::string& type, const std::string& data) {
        const std::string body = type + data;
        const auto crc =
            crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        return Word(static_cast<std::uint32_t>(data.size())) + body + Word(static_cast<std::uint32_t>(crc));
    }
};

}  // namespace testsupport
