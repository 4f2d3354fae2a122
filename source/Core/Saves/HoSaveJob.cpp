/*
 * Packs the finished text under data.xml, the entry loadZippedXml opens.
 */
#include "Core/Saves/HoSaveJob.h"

#include "Platform/Files/KZipWriter.h"

bool HoSaveJob::write() const { return KZipWriter::writeSingleEntry(path, "data.xml", text); }
