#include "Platform/Images/KImage.h"
#include "Platform/System/KLog.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool decode(const std::string& bytes, const std::string& name, KImage& image) {
    return decodeImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), name, image);
}

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// A 16-bit RGBA PNG of w x h whose every row and column differs, plain or interlaced (Adam7).
std::string png16(int w, int h, bool interlaced) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 16, PNG_COLOR_TYPE_RGB_ALPHA,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<std::vector<png_byte>> rows(size_t(h), std::vector<png_byte>(size_t(w) * 8));
    std::vector<png_bytep> pointers;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned values[4] = {unsigned(x * 4000 + 300), unsigned(y * 5000 + 700), unsigned((x + y) * 2500),
                                        unsigned(65535 - y * 3000)};
            for (int c = 0; c < 4; ++c) {
                rows[size_t(y)][size_t(x) * 8 + size_t(c) * 2] = png_byte(values[c] >> 8);
                rows[size_t(y)][size_t(x) * 8 + size_t(c) * 2 + 1] = png_byte(values[c]);
            }
        }
        pointers.push_back(rows[size_t(y)].data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A small progressive JPEG made by libjpeg, then given the header of a 16384 x 16384 picture.
std::string progressiveJpegClaimingHugeSize() {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 16;
    info.image_height = 16;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(16 * 3, 128);
    while (info.next_scanline < info.image_height) {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    const size_t sof = bytes.find("\xFF\xC2");
    EXPECT_NE(sof, std::string::npos);
    bytes.replace(sof + 5, 4, std::string("\x40\x00\x40\x00", 4));
    return bytes;
}

std::string corpus(const std::string& name) {
    return testsupport::readFile(testsupport::sourceDir() / "fuzz/image/corpus" / name);
}

} // namespace

// libpng's simplified reading gets every other row of these wrong; they must decode exactly as
// the same picture stored without interlacing.
TEST(KImageReaders, interlaced16BitPngsDecodeLikeTheirPlainTwin) {
    for (const auto& [w, h] : {std::pair{9, 11}, std::pair{1, 7}, std::pair{16, 3}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        KImage plain, interlaced;
        ASSERT_TRUE(decode(png16(w, h, false), "plain.png", plain));
        ASSERT_TRUE(decode(png16(w, h, true), "interlaced.png", interlaced));
        ASSERT_EQ(interlaced.width, w);
        ASSERT_EQ(interlaced.height, h);
        EXPECT_EQ(interlaced.pixels, plain.pixels);
        if (h > 1) {
            EXPECT_NE(plain.pixels[0], plain.pixels[size_t(w)]) << "rows differ";
        }
    }
}

// An uncompressed TGA cut inside its last row used to decode with that row left uninitialised.
TEST(KImageReaders, truncatedTgaRowsAreRefused) {
    std::string tga(18, '\0');
    tga[2] = 2; // uncompressed true colour
    tga[12] = 4;
    tga[14] = 4;
    tga[16] = 32;
    tga += std::string(4 * 4 * 4, '\x7f');
    KImage image;
    ASSERT_TRUE(decode(tga, "whole.tga", image));
    KLog::setEcho(false);
    for (size_t cut : {size_t(1), size_t(2), size_t(16)}) {
        EXPECT_FALSE(decode(tga.substr(0, tga.size() - cut), "cut.tga", image)) << cut;
        EXPECT_TRUE(image.empty());
    }
    KLog::setEcho(true);
}

// Headers that declare 16384 x 16384 pictures over a few bytes of data are refused before the
// decoders allocate (and fill) a gigabyte for them.
TEST(KImageReaders, picturesLargerThanTheirDataAreRefused) {
    KLog::setEcho(false);
    const std::pair<std::string, std::string> inputs[] = {
        {"crash-rle-tga-huge.tga", corpus("crash-rle-tga-huge.tga")},
        {"crash-bmp-huge.bmp", corpus("crash-bmp-huge.bmp")},
        {"crash-bmp-overflow.bmp", corpus("crash-bmp-overflow.bmp")}, // 2^31 rows of 2^31 pixels
        {"timeout-gif-huge-screen.gif", corpus("timeout-gif-huge-screen.gif")}, // a 1 x 1 frame
        {"crash-png-huge.png", corpus("crash-png-huge.png")},
        {"huge-progressive.jpg", progressiveJpegClaimingHugeSize()},
    };
    for (const auto& [name, bytes] : inputs) {
        KImage image;
        EXPECT_FALSE(decode(bytes, name, image)) << name;
        EXPECT_TRUE(image.empty());
        EXPECT_EQ(image.pixels.capacity(), 0u) << name;
    }
    KLog::setEcho(true);
}
