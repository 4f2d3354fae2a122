#pragma once

#include "MiniGames/Match3Engine/Level/EInfoTable.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace NSMatch3 {

// A ".m3bin" level file in memory: the header and one record per board of the scene.
//
// A file that cannot be read, or whose magic, version or size field is wrong, gives none and the
// scene plays on the default record (the scene tells the author). A file whose record count asks for more bytes
// than it has is refused the same way, with one log line. A record whose columns or rows lie
// outside 1..20 becomes a copy of the default record (logged); a drop side outside 0..3 is taken
// modulo 4, and figure slots outside -1..29 read as -1 (empty).
class EInfoFile {
public:
    // Reads "<folder>/<name>.m3bin" through the file layer (archives first, then the folder).
    static std::unique_ptr<EInfoFile> read(const std::string& folder, const std::string& name);
    // The same from bytes in memory; path only names the file in the log.
    static std::unique_ptr<EInfoFile> parse(const uint8_t* data, size_t size, const std::string& path);

    // The record of the board at index (boards in the order of their "index" values): surplus
    // boards take the file's last record; without a file or records, the default record.
    static const EInfoTable& recordForBoard(const EInfoFile* file, size_t index);

    uint32_t magic = 0;
    uint32_t version = 0;
    uint32_t size = 0;
    std::vector<EInfoTable> records;
};

} // namespace NSMatch3
