// The content set's save machinery: the XML archive and its writer thread.
#include "Core/Saves/HoXmlArchive.h"
#include "Game/Content/HoContent.h"

void HoContent::startSaveWriter() {
    if (!xmlArchive_)
        xmlArchive_ = std::make_unique<HoXmlArchive>(&saveResolver);
    saveWriter.start();
}
