#pragma once

#include "Platform/Files/KResourceArchive.h"

// The program's folder, the last place the file layer looks.
class KFolderArchive : public KResourceArchive {
public:
    explicit KFolderArchive(std::string folder) : folder_(std::move(folder)) {}

    const std::string& path() const override { return folder_; }
    bool info(const std::string& name, KFileInfo& info) const override;
    std::unique_ptr<KResourceFile> open(const std::string& name) const override;
    bool contains(const std::string& name) const override;

private:
    std::string diskPath(const std::string& name) const { return folder_ + "/" + name; }
    std::string folder_;
};
