/*
 * Loads a single image file into a graphic that the texture owns, and draws from it directly or
 * through the shared quad batch. The public graphic pointer mirrors owned_ and is null whenever no
 * picture is loaded, which the drawing methods test first. HoAtlasTexture overrides the loading
 * and drawing but leaves owned_ empty.
 */
#include "Core/Graphics/HoTexture.h"

#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Core/Resources/HoLock.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/System/KLog.h"

#include <mutex>
#include <string>

HoTexture* HoResourceManager::getTexture(const char* name, bool exact) {
    std::lock_guard guard(HoLocks::resource());
    HoResource* found = findResource(name);
    // Without the exact flag a same-named atlas sprite serves too; any other type never does.
    if (found && (found->typeId == kResourceTexture || (!exact && found->typeId == kResourceAtlasTexture)))
        return static_cast<HoTexture*>(found);
    HoTexture* texture = createResource<HoTexture>(name, kResourceTexture);
    // The name is copied into the manager's text store, so the path does not depend on the
    // caller's buffer.
    texture->path = storeText(name);
    return texture;
}

HoTexture::HoTexture() = default;
HoTexture::~HoTexture() = default;

void HoTexture::release() {
    // The batch holds a bare pointer to the graphic, so it has to let go before the graphic is
    // deleted.
    HoQuadBatch::instance().forgetGraphic(owned_.get());
    owned_.reset();
    graphic = nullptr;
    width = height = 0;
}

void HoTexture::load(HoResourceManager&) {
    // A reload replaces the old graphic on the next line, so the batch must drop it first here
    // too.
    HoQuadBatch::instance().forgetGraphic(owned_.get());
    owned_ = std::make_unique<KGraphic>();
    graphic = nullptr;
    width = height = 0;
    std::string problem;
    // With a null path the load is not tried and problem stays empty, so neither report below
    // builds text from that path.
    if (!path || !owned_->loadPicture(path, &problem)) {
        owned_.reset();
        fileStamp = 0;
        // A file that is there but no picture; a missing one is told where a scene names it.
        if (!problem.empty() && namedIn_)
            HoAuthorReport::report(namedIn_, namedLine_, std::string("picture ") + path + ": " + problem);
        else if (!problem.empty())
            HoAuthorReport::report(path, 0, problem);
        return;
    }
    graphic = owned_.get();
    graphic->setSmooth(true);
    graphic->setClamp(true);
    width = graphic->getWidth();
    height = graphic->getHeight();
}

void HoTexture::unload(HoResourceManager&) { release(); }

void HoTexture::noteNamedAt(const char* file, int line) {
    // Only the first usable place is kept; later calls and empty file names change nothing.
    if (!namedIn_ && file && file[0]) {
        namedIn_ = file;
        namedLine_ = line;
    }
}

bool HoTexture::mapSourceRect(float*, float*) { return true; }

void HoTexture::drawBatched(const float sourceQuad[8], const float quad[8]) {
    if (graphic)
        HoQuadBatch::instance().drawQuad(sourceQuad, quad);
}

void HoTexture::blit(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2, float dy2) {
    if (graphic)
        graphic->stretchBlit(sx1, sy1, sx2, sy2, dx1, dy1, dx2, dy2);
}

void HoTexture::setBlendMode(int mode) {
    if (graphic)
        graphic->setBlendMode(mode);
}
