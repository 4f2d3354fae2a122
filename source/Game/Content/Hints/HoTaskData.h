#pragma once

#include <memory>
#include <string>
#include <vector>

class HoSaveResolver;
class HoScene;
class HoSceneHost;
class HoTaskDataDocument;

// The task data of XML saves: the gameplay scenes' task registries on disk. The set owns the
// part; the document exists from the first read on, so a binary set never has one.
class HoTaskData {
public:
    // resolver: the set's, which queues the saves.
    explicit HoTaskData(HoSaveResolver& resolver);
    ~HoTaskData();
    HoTaskData(const HoTaskData&) = delete;
    HoTaskData& operator=(const HoTaskData&) = delete;

    // The task data a content folder ships: "data/<folder>/tasks_data.xml".
    static std::string shippedPath(const char* folder);
    // The task data file in a profile's save folder; empty for an empty folder.
    static std::string savePath(const std::string& profileFolder);

    // Reads savedPath (zipped or plain; empty: none), else shippedPath; without either the
    // document starts from the tasks the gameplay scenes hold now (lazy scenes not set up hold
    // none). Then every gameplay scene's registry reads the document.
    void read(const std::string& savedPath, const std::string& shippedPath,
              const std::vector<std::unique_ptr<HoScene>>& scenes, HoSceneHost* host);
    // A gameplay scene's tasks replace its node; nothing before the first read.
    void recordScene(HoScene& scene);
    // Queues the document for path; nothing before the first read or for an empty path.
    void save(const std::string& path);
    // Null before the first read.
    const HoTaskDataDocument* document() const { return document_.get(); }

private:
    HoSaveResolver& resolver_;
    std::unique_ptr<HoTaskDataDocument> document_;
};
