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

// Logged as "Save file '<path>' <what>", or handed to the caller.
void tellProblem(const std::string& path, const std::string& what, std::string* problem) {
    if (problem)
        *problem = what;
    else
        KLog::print("Save file '%s' %s", path.c_str(), what.c_str());
}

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

bool loadZippedXml(pugi::xml_document& document, const std::string& path, std::string* problem) {
    HoPendingSaves::waitFor(path);
    std::unique_ptr<KZipArchive> archive = KZipArchive::load(path, "");
    std::unique_ptr<KResourceFile> entry = archive ? archive->open("data.xml") : nullptr;
    if (!entry) {
        // Only a caller that knows the file is there hears of it; a missing one is no problem.
        if (problem)
            *problem = "is no ZIP file holding data.xml";
        return false;
    }
    if (entry->size() > kMaxDocumentSize) {
        tellProblem(path, "is too large", problem);
        return false;
    }
    std::string bytes(size_t(entry->size()), '\0');
    if (entry->read(bytes.data(), bytes.size()) != bytes.size() || entry->failed()) {
        tellProblem(path, "cannot be read whole", problem);
        return false;
    }
    return parseSaveDocument(document, bytes, path, problem);
}

bool parseSaveDocument(pugi::xml_document& document, std::string_view bytes, const std::string& source,
                       std::string* problem) {
    pugi::xml_document parsed;
    pugi::xml_parse_result result = parsed.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    if (!result) {
        // Half a state is worse than none: nothing of a damaged document is kept.
        tellProblem(source, std::string("is damaged: ") + result.description() + " at " + std::to_string(result.offset),
                    problem);
        document.reset();
        return false;
    }
    document = std::move(parsed);
    return true;
}
