#pragma once

// The engine's single owner of the data archives: mounts "data.pak" at start, the SD or HD
// archive once the options are known, and both again when the player switches graphics sets.
// The archives' password comes from the platform with every mount.
class EArchiveResourceLoader {
public:
    // The instance, made on first use.
    static EArchiveResourceLoader* getInstance();
    // Deletes the instance (the application does this at shut-down, after dropping the archives).
    static void deleteInstance();

    virtual ~EArchiveResourceLoader() = default;

    // Mounts the archive of that name in the program's folder; false when it is missing or
    // unreadable (logged by the file layer), the mounted list then stays as it was.
    bool mount(const char* archiveFileName);

    // The graphics set's archive for the whole value of the "hd_graphics" option.
    static const char* graphicsArchive(int hdGraphics) { return hdGraphics > 0 ? "data_hd.pak" : "data_sd.pak"; }
    // Drops every mounted archive, then mounts "data.pak" and the graphics set's archive.
    void remount(int hdGraphics);

private:
    EArchiveResourceLoader() = default;
};
