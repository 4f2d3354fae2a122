#include "Platform/Files/KFolderArchive.h"

#include "Platform/Files/KRangeFile.h"

#include <sys/stat.h>

bool KFolderArchive::info(const std::string& name, KFileInfo& info) const {
    struct stat st {};
    if (::stat(diskPath(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    info.size = st.st_size;
    info.stamp = KSharedFile::stampOf(st);
    return true;
}

std::unique_ptr<KResourceFile> KFolderArchive::open(const std::string& name) const {
    std::shared_ptr<KSharedFile> file = KSharedFile::open(diskPath(name));
    if (!file || !file->isRegular())
        return nullptr;
    int64_t size = file->size();
    return std::make_unique<KRangeFile>(KFileRange(std::move(file), 0, size));
}

bool KFolderArchive::contains(const std::string& name) const {
    KFileInfo unused;
    return info(name, unused);
}
