#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

// The file form of every XML save document: a ZIP file whose one entry "data.xml" holds the
// document printed with a tab per indentation level and no XML declaration.

// The document as the save files hold it.
std::string printSaveDocument(const pugi::xml_document& document);

// Makes the folder a save is written into, inside an existing one; false (logged) when it
// cannot be made. Queued saves need their folder before the writer takes them.
bool makeSaveFolder(const std::string& folder);

// Fills the document from the entry "data.xml" of the ZIP file at path (no password), with the
// encoding detected from its first bytes. A missing file or entry leaves the document as it was
// and gives false; an entry that does not parse empties the document (logged) and gives false.
// With problem, nothing is logged: what is wrong is put there for the caller's own line.
bool loadZippedXml(pugi::xml_document& document, const std::string& path, std::string* problem = nullptr);

// Parses bytes into the document the same way; source names them in the log.
bool parseSaveDocument(pugi::xml_document& document, std::string_view bytes, const std::string& source,
                       std::string* problem = nullptr);
