/*
 * Keeps the list of atlas descriptions and decides whether an image name is served by an atlas
 * sprite or by a plain texture. loadAtlases() builds the list, findAtlasSprite() searches it, and
 * HoAtlasTexture reaches it through the active pointer when it loads.
 */
#include "Core/Graphics/HoAtlases.h"

#include "Core/Resources/EFileBuffer.h"
#include "Core/Base/Text/ELineReader.h"
#include "Core/Graphics/HoAtlas.h"
#include "Core/Graphics/HoAtlasTexture.h"
#include "Core/Resources/HoConfiguration.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Resources/HoResourceManager.h"

#include <atomic>

namespace {
std::atomic<HoAtlases*> activeAtlases{nullptr};
}

HoAtlases::~HoAtlases() {
    clear();
    HoAtlases* self = this;
    // Clears the active pointer only if it still points to this object, so destroying an old list
    // does not switch off a newer one.
    activeAtlases.compare_exchange_strong(self, nullptr);
}

HoAtlases* HoAtlases::active() { return activeAtlases; }
void HoAtlases::setActive(HoAtlases* atlases) { activeAtlases = atlases; }

void HoAtlases::clear() { atlases_.deleteAll(); }

void HoAtlases::loadAtlases(HoResourceManager& manager) {
    clear();
    EFileBuffer list;
    if (!list.loadText("data/atlas/atlas_map.cfg"))
        return;
    ELineReader lines(list.text());
    while (lines.readLine()) {
        auto* atlas = new HoAtlas(gameNames().intern(lines.line()));
        atlas->loadDescription();
        // The result of loadDescription() is not checked; a description that ends up with no pages
        // is dropped here.
        if (atlas->pageCount <= 0) {
            delete atlas;
            continue;
        }
        atlas->makePages(manager);
        atlases_.append(atlas);
    }
}

void HoAtlases::switchArchives(HoResourceManager& manager, bool useAtlases, const std::function<void()>& remount) {
    // The order matters: loaded sprites point into the records that loadAtlases() and clear()
    // delete, and the reload at the end looks its sprites up in the new list.
    manager.unloadTextures();
    if (remount)
        remount();
    if (useAtlases)
        loadAtlases(manager);
    else
        clear();
    manager.reloadChangedTextures();
}

HoAtlasTextureInfo* HoAtlases::findAtlasSprite(const char* name) const {
    // Sprite names are interned: a name never interned is no sprite's, and the rest compare by address.
    const char* key = name ? gameNames().findName(name) : nullptr;
    if (!key)
        return nullptr;
    for (int a = 0; a < atlases_.count(); ++a) {
        const HoAtlas& atlas = *atlases_[a];
        for (int i = 0; i < atlas.count(); ++i)
            if (atlas[i]->name == key)
                return atlas[i];
    }
    return nullptr;
}

HoTexture* HoAtlases::getTexture(HoResourceManager& manager, const char* name, bool atlas, bool useAtlases,
                                 const HoConfiguration* forcedFiles) const {
    if (atlas && useAtlases && !(forcedFiles && forcedFiles->find(name)) && findAtlasSprite(name))
        return manager.getAtlasTexture(name);
    // The exact flag keeps an atlas sprite already registered under this name from being returned.
    return manager.getTexture(name, true);
}
