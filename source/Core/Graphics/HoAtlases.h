#pragma once

#include "Core/Base/Containers/EArray.h"

#include <functional>

class HoAtlas;
class HoConfiguration;
class HoResourceManager;
class HoTexture;
struct HoAtlasTextureInfo;

// The atlas descriptions of "data/atlas/atlas_map.cfg" and the engine's texture look-up. The
// engine owns one and makes it active, so that atlas sprites find their records when they load.
// Built on the main thread (start-up, archive switch); look-ups walk it without a lock.
class HoAtlases {
public:
    HoAtlases() = default;
    ~HoAtlases();
    HoAtlases(const HoAtlases&) = delete;
    HoAtlases& operator=(const HoAtlases&) = delete;

    static HoAtlases* active();
    static void setActive(HoAtlases* atlases);

    // Drops the descriptions and reads them again (each line of atlas_map.cfg names one
    // ".map"); an atlas without pages is skipped. Referenced atlas sprites must be unloaded
    // first, as the archive switch does.
    void loadAtlases(HoResourceManager& manager);
    void clear();
    // The texture side of an archive switch: every referenced atlas sprite, texture and font is
    // unloaded, `remount` changes the mounted archives, the descriptions are read again (when
    // the game uses atlases) and what is referenced loads from the new data.
    void switchArchives(HoResourceManager& manager, bool useAtlases, const std::function<void()>& remount);

    // The first sprite of that name, atlases in order, each one's sprites in order.
    HoAtlasTextureInfo* findAtlasSprite(const char* name) const;

    // The texture for an image name: its atlas sprite when `atlas` and `useAtlases` are set, the
    // forced-files list ("data/textures.cfg", may be null) does not name it and a sprite exists;
    // else the plain texture. Nothing is loaded.
    HoTexture* getTexture(HoResourceManager& manager, const char* name, bool atlas, bool useAtlases,
                          const HoConfiguration* forcedFiles) const;

    const EArray<HoAtlas*>& atlases() const { return atlases_; }

private:
    EArray<HoAtlas*> atlases_;
};
