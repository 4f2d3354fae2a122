/*
 * Turns image bytes into a KImage. loadImageFile reads a whole file and passes its bytes to
 * decodeImage, which sends BID data to KImageHandlerBID and the rest to the decoder pickDecoder
 * finds. The leading bytes choose the decoder; the name's extension decides only for TGA and as a
 * second way into BID. On failure decodeImage resets the output, so callers don't see a
 * half-decoded picture.
 */
#include "Platform/Images/KImage.h"

#include "Platform/Files/KResource.h"
#include "Platform/Images/ImageDecoders.h"
#include "Platform/Images/KImageHandlerBID.h"
#include "Platform/System/KLog.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// A dot before the last slash belongs to a folder, so "art.v2/pic" gives an empty extension and
// "art/pic.TGA" gives "tga".
std::string lowerExtension(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = name.substr(dot + 1);
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // above 127 can be as plain char.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

bool startsWith(const unsigned char* data, size_t size, const char* magic, size_t length) {
    return size >= length && std::memcmp(data, magic, length) == 0;
}

using Decoder = bool (*)(const unsigned char*, size_t, KImage&);

Decoder pickDecoder(const unsigned char* data, size_t size, const std::string& name) {
    if (startsWith(data, size, "\x89PNG", 4))
        return imagecodec::decodePng;
    if (startsWith(data, size, "\xFF\xD8\xFF", 3))
        return imagecodec::decodeJpeg;
    if (startsWith(data, size, "GIF8", 4) || startsWith(data, size, "BM", 2))
        return imagecodec::decodeStb;
    if (startsWith(data, size, "DDS ", 4))
        return imagecodec::decodeDds;
    if (startsWith(data, size, "PVR\x03", 4))
        return imagecodec::decodePvr;
    if (startsWith(data, size, "PKM ", 4))
        return imagecodec::decodePkm;
    // Comes after the signatures, so a PNG misnamed ".tga" still goes to the PNG decoder.
    if (lowerExtension(name) == "tga")
        return imagecodec::decodeStb;
    return nullptr;
}

} // namespace

bool decodeImage(const unsigned char* data, size_t size, const std::string& name, KImage& out, std::string* problem) {
    out = KImage();
    auto refuse = [&](const char* reason) {
        // A decoder may have filled part of the picture before failing.
        out = KImage();
        if (problem)
            *problem = reason;
        else
            KLog::print("Error in %s: %s", name.c_str(), reason);
        return false;
    };
    if (!data || size == 0)
        return refuse("the image file is empty");
    // BID files by signature or extension; the handler logs its own refusals.
    if (startsWith(data, size, "BID", 3) || lowerExtension(name) == "bid") {
        if (KImageHandlerBID::decode(data, size, name, out))
            return true;
        out = KImage();
        return false;
    }
    Decoder decoder = pickDecoder(data, size, name);
    if (!decoder)
        return refuse("unsupported image format (PNG, JPEG, TGA, BMP, GIF, DDS, PVR, PKM and BID are read)");
    if (!decoder(data, size, out))
        return refuse("the image cannot be decoded");
    return true;
}

bool loadImageFile(const std::string& name, KImage& out, std::string* problem) {
    out = KImage();
    std::string bytes;
    if (!KResource::loadFile(name, bytes)) {
        KLog::print("Graphic: cannot open %s", name.c_str());
        return false;
    }
    return decodeImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), name, out, problem);
}
