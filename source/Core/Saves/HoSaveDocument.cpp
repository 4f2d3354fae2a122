#include "Core/Saves/HoSaveDocument.h"

#include "Core/Saves/HoPendingSaves.h"
#include "Core/Saves/xml_string_writer.h"
#include "Platform/Files/KResourceFile.h"
#include "Platform/Files/KZipArchive.h"
#include "Platform/System/KLog.h"

#include <filesystem>

namespace {

// A save document is far smaller; a larger entry is damage, not something to allocate.
constexpr int64_t kMaxDocumentSize = 256 << 20;

} // namespace

std::string printSaveDocument(const pugi::xml_document& document) {
    xml_string_writer writer;
    document.save(writer, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(writer.result);
}

bool makeSaveFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directory(folder, error);
    if (error)
        KLog::print("Cannot save into '%s'", folder.c_str());
    return !error;
}

bool loadZippedXml(pugi::xml_document& document, const std::string& path) {
    HoPendingSaves::waitFor(path);
    std::unique_ptr<KZipArchive> archive = KZipArchive::load(path, "");
    std::unique_ptr<KResourceFile> entry = archive ? archive->open("data.xml") : nullptr;
    if (!entry)
        return false;
    if (entry->size() > kMaxDocumentSize) {
        KLog::print("Save file '%s' is too large", path.c_str());
        return false;
    }
    std::string bytes(size_t(entry->size()), '\0');
    if (entry->read(bytes.data(), bytes.size()) != bytes.size() || entry->failed()) {
        KLog::print("Cannot read save file '%s'", path.c_str());
        return false;
    }
    return parseSaveDocument(document, bytes, path);
}

bool parseSaveDocument(pugi::xml_document& document, std::string_view bytes, const std::string& source) {
    pugi::xml_document parsed;
    pugi::xml_parse_result result = parsed.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    if (!result) {
        // Half a state is worse than none: nothing of a damaged document is kept.
        KLog::print("Save file '%s' is damaged: %s at %lld", source.c_str(), result.description(),
                    static_cast<long long>(result.offset));
        document.reset();
        return false;
    }
    document = std::move(parsed);
    return true;
}
