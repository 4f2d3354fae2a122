/*
 * Builds a scene from its record file: load finds the file, ESceneLoader cuts it into records, and
 * walkRecords turns them into elements, groups, tracks and hotspots taken from the scene's pools.
 * The records carry no owner, so their order matters: each one applies to the element, polygon,
 * track or group opened before it, which a Walk remembers. An include record calls load again, so
 * nested files fill the same scene while loading_ holds the chain of open files. Content mistakes
 * are reported and the walk goes on; a garbled or cut-off file ends it, keeping what was already
 * built.
 */
#include "Core/App/HoEngine.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Graphics/HoTexture.h"
#include "Core/Media/HoVideo.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Core/Resources/HoResourceManager.h"
#include "Core/Text/HoFontList.h"
#include "Platform/Files/KResource.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Scene/ESceneLoader.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneHost.h"
#include "SceneObjects/Spine/SpineAnimation.h"
#include "Script/HoScriptHost.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cmath>
#include <memory>
#include <string>

namespace {

// The fonts data/texts/fonts.cfg lists, once the engine has made them; null before, without an
// engine (scenes read by tools and tests) or without a list (a game with no text).
const HoFontList* engineFonts() {
    HoEngine* engine = HoEngine::instance();
    return engine && engine->fonts && engine->fonts->count() > 0 ? engine->fonts.get() : nullptr;
}

// The length test comes first because stepping back from the end of a shorter text would point
// before its start.
bool endsWith(const char* text, const char* suffix) {
    size_t length = std::strlen(text), suffixLength = std::strlen(suffix);
    return length >= suffixLength && std::strcmp(text + length - suffixLength, suffix) == 0;
}

// The sprite-sheet records of an element ("f", "s", "d", "w", "h"); records read before the
// element's image apply once it is made.
struct SheetSettings {
    // The flags tell a record that gave 0 from a record that never came; without them an unset
    // value would overwrite the image's own.
    bool hasFps = false, hasFirst = false, hasDelay = false, hasWidth = false, hasHeight = false;
    float fps = 0;
    int32_t first = 0;
    float delay = 0;
    float width = 0, height = 0;

    // Writes just the values that were read and can be repeated without harm, so the walk calls it
    // both when the image is made and after each later sheet record. Other kinds of renderable,
    // and an element with none yet, are left alone.
    void applyTo(HoRenderable* renderable) const {
        if (!renderable || renderable->kind != kRenderableSceneImage)
            return;
        auto* image = static_cast<HoSceneImage*>(renderable);
        if (hasFps)
            image->framesPerSecond = fps;
        // The image keeps this in 8 bits: 200 is stored as 127, where a bare cast would wrap to a
        // negative frame.
        if (hasFirst)
            image->firstFrame = int8_t(std::clamp(first, -128, 127));
        // Kept as whole hundredths in 16 bits: 1.5 becomes 150, and 400 would be 40000, so it
        // stops at 32767.
        if (hasDelay)
            image->loopDelay = int16_t(std::clamp(roundToInt(delay * 100.0f), -32768, 32767));
        if (hasWidth)
            image->cellWidth = width;
        if (hasHeight)
            image->cellHeight = height;
    }
};

// What the record walk is working on.
struct Walk {
    // Null until the first 'O' record; records that need an element are skipped while it is.
    ESceneElement* element = nullptr;
    ESceneGroup* group = nullptr;
    // Stays null for a track of one key or none, whose value goes straight into the cell.
    ESceneElementProperty* track = nullptr;
    // The cell waiting for its first key; cleared once that key has set it.
    EValue* target = nullptr;
    // Multiplies each key's value until the next track record sets it anew.
    float scale = 1;
    ESceneElementHotspot* polygon = nullptr;
    // Index of the hotspot that the next 'Q' record fills.
    int nextPolygon = 0;
    // Index of the vertex being filled: 'u' writes to it, 'v' writes to it and moves on.
    int point = 0;
    SheetSettings sheet;
};

// The element's cell that a track record animates, with its key scale.
EValue* trackCell(ESceneElement& element, char opcode, float& scale) {
    // Colour keys are written as 0 to 255 and the cells hold 0 to 1, so 'r', 'g' and 'b' scale by
    // 1/255 (a key of 51 gives 0.2). The others, 'B' for the element's a included, are taken as
    // written.
    scale = 1;
    switch (opcode) {
    case 'X': return &element.x;
    case 'Y': return &element.y;
    case 'Z': return &element.z;
    case 'R': return &element.sx;
    case 'S': return &element.sy;
    case 'A': return &element.angle;
    case 'B': return &element.a;
    case 'E': return &element.play;
    default: break;
    }
    scale = 1.0f / 255.0f;
    switch (opcode) {
    case 'r': return &element.r;
    case 'g': return &element.g;
    case 'b': return &element.b;
    default: return nullptr;
    }
}

// The video of an ".ogv" element: beside the scene when such a file has bytes, else a movie.
HoVideo* findVideo(const char* folder, const char* shortName) {
    HoEngine* engine = HoEngine::instance();
    if (!engine || !engine->resources)
        return nullptr;
    std::string path = std::string(folder ? folder : "") + "/" + shortName;
    KFileInfo info;
    // An empty file counts as absent here. The fallback path is not checked at this point; the 'O'
    // record reports it if no such file exists.
    if (!KResource::fileInfo(path, info) || info.size == 0)
        path = std::string("data/movies/") + shortName;
    return engine->resources->getVideo(gameNames().intern(path.c_str()));
}

// The skeleton of a ".spine" element, named after the element (less its "_NN" when it has an
// index); not loaded yet.
std::unique_ptr<SpineAnimation> makeSpineAnimation(const ESceneElement& element, const char* sceneName) {
    std::string name = element.name ? element.name : "";
    // The index must be set before this runs. With index 7, "cat_07" loses its last three
    // characters and gives "cat"; "cat_00" has index 0, which counts as no index, so the name
    // stays whole.
    if (EValue::readNumber(&element.index) != 0 && name.size() >= 3)
        name.resize(name.size() - 3);
    if (name.size() > 99)
        name.resize(99);
    // The folder and the files in it share the name: "cat" gives data/spine/cat/cat.atlas and
    // data/spine/cat/cat.json.
    const std::string folder = "data/spine/" + name + "/" + name;
    return std::make_unique<SpineAnimation>(folder + ".atlas", folder + ".json", sceneName ? sceneName : "");
}

// An item element's picture in the item folder that the set lacks: the element's item line names
// that folder, the one cause of both.
bool pictureOfMissingItems(HoSceneHost* host, const ESceneElement& element, const std::string& picture) {
    // Only elements whose short name is "inventory" qualify; for others, or without a host, the
    // missing picture is reported as usual.
    HoScriptHost* script = host && element.shortName && std::strcmp(element.shortName, "inventory") == 0
                               ? host->scriptHost()
                               : nullptr;
    const size_t slash = picture.rfind('/');
    if (!script || slash == std::string::npos)
        return false;
    const std::string cause = script->missingItemsCause();
    // The spaces on both sides make the whole path match, so a folder whose path merely ends the
    // same way is not taken for it. For "items/key.png" the text sought is " items/inventory.cfg
    // ".
    return cause.find(" " + picture.substr(0, slash + 1) + "inventory.cfg ") != std::string::npos;
}

// "name_NN": NN; -1 for any other name.
int nameIndex(const char* name) {
    size_t length = std::strlen(name);
    // Something must stand before the underscore: "a_07" gives 7, while "_07" gives -1. The casts
    // are needed because isdigit is undefined for negative char values.
    if (length <= 3 || name[length - 3] != '_' || !std::isdigit(static_cast<unsigned char>(name[length - 2])) ||
        !std::isdigit(static_cast<unsigned char>(name[length - 1])))
        return -1;
    return (name[length - 2] - '0') * 10 + (name[length - 1] - '0');
}

} // namespace

// Returns false only when no name is given or the file is found neither in its folder nor among
// the templates. Damage inside a file that opened is reported by walkRecords and still returns
// true.
bool HoScene::load(const char* folderName, const char* fileName) {
    if (!fileName)
        return false;
    std::string folderText = folderName ? folderName : "";
    std::string file = fileName;
    // A name with a slash is a path relative to the folder. From "data/scenes/hall",
    // "../common/door.scene" first becomes "data/scenes" and "common/door.scene", then folder
    // "data/scenes/common" and file "door". The extension goes because ".scene" is added again
    // below.
    if (file.find('/') != std::string::npos) {
        while (file.compare(0, 3, "../") == 0) {
            size_t slash = folderText.rfind('/');
            // A folder with no slash left has no parent to name, so it becomes empty.
            folderText.erase(slash == std::string::npos ? 0 : slash);
            file.erase(0, 3);
        }
        std::string whole = folderText + "/" + file;
        size_t slash = whole.rfind('/');
        folderText = whole.substr(0, slash);
        file = whole.substr(slash + 1);
        size_t dot = file.rfind('.');
        if (dot != std::string::npos)
            file.erase(dot);
    }
    std::string path = folderText + "/" + file + ".scene";
    ESceneLoader loader;
    if (!loader.load(path)) {
        // The template is looked up by bare file name, but folderText is kept: pictures named in a
        // template are sought in the folder the scene asked for, not in data/templates.
        path = "data/templates/" + file + ".scene";
        if (!loader.load(path))
            return false;
    }
    // loading_ holds just the files open right now, so a file may be included twice in a row but
    // not from within itself. Without this test such an include would recurse until the stack ran
    // out.
    if (std::find(loading_.begin(), loading_.end(), path) != loading_.end()) {
        HoAuthorReport::report(loading_.back(), includeLine_,
                               "scene file " + path + " includes itself; the include is skipped");
        // Counts as success, or the 'L' record that asked would also report the file as missing.
        return true;
    }
    // Set before the walk, so that the outermost file keeps the place and its includes do not take
    // it.
    if (firstFile_.empty())
        firstFile_ = path;
    // The path must be on the list during the walk: walkRecords takes from its end the file to
    // report against, and nested loads look for themselves in it.
    loading_.push_back(path);
    // Two folders go down: pictures are sought beside the file just opened, while includes are
    // sought from the folder the caller gave. Nested files pass that same folder on, so an include
    // deep in the chain still resolves from the outermost one.
    walkRecords(loader, gameNames().intern(folderText.c_str()), folderName);
    loading_.pop_back();
    return true;
}

// The first file that load opened, which may be a template; before that, or for a scene made from
// a stream, the path its folder and name would give.
std::string HoScene::sceneFile() const {
    if (!firstFile_.empty())
        return firstFile_;
    return std::string(folder ? folder : "") + "/" + (localName ? localName : "") + ".scene";
}

// Built from the scene's own folder and name even when its records came from a template.
std::string HoScene::scriptFile() const {
    return std::string(folder ? folder : "") + "/" + (localName ? localName : "") + ".script";
}

// Nothing is put on loading_, so called outside a load the walk has no file name: elements get no
// source line and mistakes in single records are not reported. Includes in the stream still load
// as files, from the same folder.
void HoScene::loadStream(std::vector<uint8_t> stream, const char* streamFolder) {
    ESceneLoader loader;
    loader.setStream(std::move(stream));
    const char* interned = gameNames().intern(streamFolder ? streamFolder : "");
    walkRecords(loader, interned, interned);
}

// Each call has its own Walk, so an include leaves the includer's current element, group and track
// as they were, and the records after it go on with them. The file name is copied because nested
// loads grow loading_ and could move its strings.
void HoScene::walkRecords(ESceneLoader& loader, const char* fileFolder, const char* includeFolder) {
    // Mistakes are told against the file being read (none for a stream made in memory).
    const std::string file = loading_.empty() ? std::string() : loading_.back();
    auto report = [&](const std::string& message) {
        if (!file.empty())
            HoAuthorReport::report(file, loader.recordLine(), message);
    };
    Walk walk;
    ESceneRecord record;
    while (loader.next(record)) {
        const std::vector<ESceneField>& f = record.fields;
        ESceneElement* element = walk.element;
        switch (record.opcode) {
        case 'O': {
            element = pools_->elements.allocate();
            mainGroup.members.append(element);
            element->init(this, f[0].text.c_str());
            if (!file.empty()) {
                element->sourceFile = gameNames().intern(file.c_str());
                element->sourceLine = loader.recordLine();
            }
            // All that belonged to the previous element is dropped, or stray keys, vertices and
            // sheet values would land on the wrong one. The group is kept, since 'c' records name
            // their members themselves.
            walk.element = element;
            walk.track = nullptr;
            walk.target = nullptr;
            walk.polygon = nullptr;
            walk.nextPolygon = 0;
            walk.point = 0;
            walk.sheet = SheetSettings();
            // The script variable is found by name, so a second element of the same name takes
            // over the variable of the first, though both stay in the scene.
            HoSceneVariable* variable = findOrCreateVariable(("$" + std::string(element->name)).c_str());
            // Scripts reach only the last of two same-named elements.
            if (mainGroup.members.find(element->name) != element)
                report("element " + std::string(element->name) + " is already in the scene " +
                       (fullName ? fullName : ""));
            variable->value->setElement(element);
            variable->saved = 0;
            // Comes before the ".spine" case below, which reads the index to decide whether to cut
            // the suffix from the name.
            if (int number = nameIndex(element->name); number >= 0)
                element->index.setNumber(float(number));
            // The length tests here and below ask for at least one character before the extension.
            if (std::strlen(element->shortName) > 4 && endsWith(element->shortName, ".ogv")) {
                element->video = findVideo(fileFolder, element->shortName);
                element->active.setNumber(1);
                if (KFileInfo info;
                    element->video && element->video->path && !KResource::fileInfo(element->video->path, info))
                    report("video " + std::string(element->video->path) + " of element " + element->name +
                           " does not exist");
            }
            if (std::strlen(element->shortName) > 7 && endsWith(element->shortName, ".spine"))
                element->spine = makeSpineAnimation(*element, fullName);
            if (std::strlen(element->shortName) > 8 && endsWith(element->shortName, ".shader")) {
                auto shader = std::make_unique<HoShader>();
                // The shader is handed to the element only if it loads; otherwise it is freed at
                // the end of this block.
                if (shader->load("data/shaders/" + std::string(element->name) + ".shader"))
                    element->shader = std::move(shader);
            }
            break;
        }
        case 'P':
            if (element)
                element->parentName = gameNames().intern(f[0].text.c_str());
            break;
        case 'I':
            if (!element)
                break;
            // The element's short name, not the file named in the record, decides between an
            // animation and a plain picture.
            if (std::strlen(element->shortName) > 5 && endsWith(element->shortName, ".anim")) {
                HoAnimatedImage* image = pools_->animatedImages.allocate();
                image->loadDefinition(fileFolder, f[0].text.c_str());
                const std::string definition = std::string(fileFolder) + "/" + f[0].text;
                if (KFileInfo info; !KResource::fileInfo(definition, info))
                    report("animation " + definition + " of element " + element->name + " does not exist");
                element->renderable = image;
            } else {
                HoSceneImage* image = pools_->images.allocate();
                const std::string& field = f[0].text;
                // A name with a slash is taken as a full path; a bare "door.png" is sought beside
                // the file being read.
                const std::string picture = field.find('/') != std::string::npos ? field : std::string(fileFolder) + "/" + field;
                image->setImage(picture.c_str());
                if (image->texture && !file.empty())
                    image->texture->noteNamedAt(gameNames().intern(file.c_str()), loader.recordLine());
                // The element stays, clickable but unseen.
                if (!HoSceneImage::pictureExists(picture.c_str()) && !pictureOfMissingItems(host_, *element, picture))
                    report("picture " + picture + " of element " + element->name + " does not exist");
                element->renderable = image;
                // Sheet records may come before the picture; this hands over what they gave. Those
                // that come later are applied at the end of the loop.
                walk.sheet.applyTo(image);
            }
            break;
        case 'F':
            if (!element)
                break;
            // One character per flag, where '1' sets it and anything else clears it. A short text
            // leaves the remaining flags as they were, and characters past the last flag are
            // ignored.
            for (size_t i = 0; i < f[0].text.size() && i < kInheritFlagCount; ++i)
                element->inherit[i] = f[0].text[i] == '1';
            // Overrides whatever the text gave for this flag, so it must stay after the loop.
            element->inherit[kInheritZ] = 0;
            break;
        case 'm':
            // Unlike sheet values, the blend mode is not remembered: the record takes effect only
            // after the one that makes the picture.
            if (element && element->renderable)
                element->renderable->blendMode = int8_t(f[0].integer);
            break;
        case 'p':
            if (element) {
                element->parallaxDepth = f[0].number;
                element->parallaxOnX = f[1].integer;
                element->parallaxOnY = f[2].integer;
                element->parallaxSmoothing = f[3].number;
            }
            break;
        case 'T':
            if (element) {
                HoGridMeshSettings& mesh = element->mesh;
                // Columns and rows are capped at 10, so 25 in the file gives 10.
                mesh.columns = std::min(f[0].integer, 10);
                mesh.columnSpeed = f[1].number;
                mesh.columnAmplitude = f[2].number;
                mesh.rows = std::min(f[3].integer, 10);
                mesh.rowSpeed = f[4].number;
                mesh.rowAmplitude = f[5].number;
                mesh.shading = uint8_t(f[6].integer);
                mesh.shadeColor = uint32_t(f[7].integer);
            }
            break;
        case 'W':
            if (element)
                element->baseWidth = f[0].number;
            break;
        case 'H':
            if (element)
                element->baseHeight = f[0].number;
            break;
        case 'U':
            if (element)
                element->transform.pivotX.setNumber(f[0].number);
            break;
        case 'V':
            if (element)
                element->transform.pivotY.setNumber(f[0].number);
            break;
        case 'q':
            if (element) {
                // Limits what a damaged count can allocate; a count of 0 leaves no array at all.
                // The polygons are then filled in order by the 'Q' records, and those past the
                // count are not stored.
                int count = std::clamp(f[0].integer, 0, 100);
                element->hotspots = count > 0 ? pools_->hotspots.allocateArray(count) : nullptr;
                element->hotspotCount = count;
                walk.nextPolygon = 0;
                walk.polygon = nullptr;
            }
            break;
        case 'Q':
            if (element && walk.nextPolygon < element->hotspotCount) {
                walk.polygon = &element->hotspots[walk.nextPolygon++];
                walk.polygon->count = std::clamp(f[0].integer, 0, 100);
                // One entry more than count is allocated; 'u' and 'v' fill only the first count of
                // them.
                walk.polygon->points = pools_->points.allocateArray(walk.polygon->count + 1);
                walk.point = 0;
            }
            break;
        case 'u':
            // Does not move on, so a vertex is written as 'u' and then 'v'. Vertices past the
            // count are dropped, which keeps the writes inside the array.
            if (element && walk.polygon && walk.point < walk.polygon->count)
                walk.polygon->points[walk.point].x = f[0].number;
            break;
        case 'v':
            // The sign of y is turned: 40 in the file is stored as -40. Only here does the walk
            // step to the next vertex.
            if (element && walk.polygon && walk.point < walk.polygon->count)
                walk.polygon->points[walk.point++].y = -f[0].number;
            break;
        case 'X': case 'Y': case 'Z': case 'R': case 'S': case 'A': case 'B': case 'E': case 'r': case 'g': case 'b': {
            // Cleared before the element test, so that keys after a track with no element do not
            // go into the track read before.
            walk.track = nullptr;
            walk.target = nullptr;
            if (!element)
                break;
            walk.target = trackCell(*element, record.opcode, walk.scale);
            // A key takes at least 12 bytes: more keys than the rest of the file holds are not.
            int64_t room = int64_t(loader.buffer.size() - loader.position) / 12;
            // Keeps a damaged count from reserving a huge track: with 240 bytes left, a claim of
            // 1000 keys is cut to 20, and a negative one becomes 0.
            int32_t keys = int32_t(std::clamp<int64_t>(f[0].integer, 0, room));
            // A single key is a constant, so it needs no track: the 'K' record writes it to the
            // cell through walk.target.
            if (keys > 1) {
                walk.track = addTrack(element, keys, walk.target);
            }
            break;
        }
        case 'K': {
            // Only layout 0 carries a frame number before the value; in the other form the value
            // comes first and the key belongs to frame 0.
            int32_t frame = record.layout == 0 ? f[0].integer : 0;
            float value = (record.layout == 0 ? f[1].number : f[0].number) * walk.scale;
            // Taken over all of the element's tracks, so the longest one sets the length: last
            // keys at 30 and 45 give 45.
            if (element)
                element->animationLength = std::max(element->animationLength, frame);
            // Only the first key after a track record sets the cell, giving the element its
            // starting value; later keys go to the track alone.
            if (walk.target) {
                walk.target->setNumber(value);
                walk.target = nullptr;
            }
            if (walk.track)
                walk.track->addKey(frame, value);
            break;
        }
        case 't':
            if (element) {
                element->textKey.setText(gameNames().intern(f[0].text.c_str()));
                // The file is the one the element was read from, but the line is this record's, so
                // a report about the text can point at the text itself.
                element->textKeyFile = element->sourceFile;
                element->textKeyLine = loader.recordLine();
            }
            break;
        case 'G':
            if (element) {
                element->font = f[0].integer;
                // With no font list there is nothing to check against, and the font number is
                // stored unchecked.
                if (const HoFontList* fonts = engineFonts())
                    if (std::string unlisted =
                            fonts->unlistedFont(element->font, std::string("element ") + element->name);
                        !unlisted.empty())
                        report(unlisted);
                element->textLayout.centered = f[1].integer != 0;
                // The file gives colours as 0 to 255 and the element keeps 0 to 1: 51 becomes 0.2.
                element->textColorR.setNumber(f[2].number / 255.0f);
                element->textColorG.setNumber(f[3].number / 255.0f);
                element->textColorB.setNumber(f[4].number / 255.0f);
                element->textInQuad = f[5].integer != 0;
                element->textLayout.quadFlagA = f[6].integer != 0;
                element->textLayout.spacing = f[7].number;
                element->textLayout.quadFlagB = f[8].integer != 0;
                element->textLayout.outlineWidth = float(f[9].integer);
                // This flag and the next are on only for exactly 1, while the flags above are on
                // for any value but 0.
                element->textLayout.boxStyle = f[10].integer == 1;
                element->textLayout.scaled = f[11].integer == 1;
            }
            break;
        case 'D':
            if (element) {
                HoMotionSettings settings;
                settings.enabled = f[0].integer;
                settings.swayPeriod = f[1].number;
                settings.swayAmplitude = f[2].number;
                settings.swayRandom = f[3].integer;
                settings.pulsePeriod = f[4].number;
                settings.pulseAmountX = f[5].number;
                settings.pulseAmountY = f[6].number;
                settings.pulseRandom = f[7].integer;
                settings.ease = f[8].integer;
                settings.wanderPeriod = f[9].number;
                settings.wanderRangeX = f[10].number;
                settings.wanderRangeY = f[11].number;
                settings.curveX = f[12].integer;
                settings.curveY = f[13].integer;
                settings.fadePeriod = f[14].number;
                settings.fadeAmount = f[15].number;
                settings.fadeRandom = f[16].integer;
                // A second 'D' record for the same element replaces the first motion whole;
                // nothing is merged.
                element->motion = std::make_unique<HoElementMotion>(element, settings);
            }
            break;
        case 'C': {
            ESceneGroup* group = pools_->groups.allocate();
            if (record.layout == 0) {
                group->fileValues[0] = f[1].integer;
                group->fileValues[1] = f[2].integer;
            }
            group->init(this, f[0].text.c_str());
            group->members.clear();
            groups_.append(group);
            walk.group = group;
            break;
        }
        case 'c':
            if (!walk.group)
                break;
            // The lookup happens at once, so a member must have been read already, here or in a
            // file included earlier. A name not found is reported and left out, and the group
            // keeps the rest.
            if (ESceneElement* member = findElement(f[0].text.c_str()))
                walk.group->members.append(member);
            else
                report("element " + f[0].text + " of group " + (walk.group->name ? walk.group->name : "") +
                       " is not in the scene " + (fullName ? fullName : "") +
                       " (a group names elements written before it)");
            break;
        case 'L':
            // Must be set before load, which uses it as the line of its report when the include
            // turns out to be circular.
            includeLine_ = loader.recordLine();
            if (!load(includeFolder, f[0].text.c_str()))
                report("included scene file " + f[0].text +
                       " does not exist (looked for beside the scene and in "
                       "data/templates/)");
            break;
        case 'f':
            walk.sheet.hasFps = true;
            walk.sheet.fps = f[0].number;
            break;
        case 's':
            walk.sheet.hasFirst = true;
            walk.sheet.first = f[0].integer;
            break;
        case 'd':
            walk.sheet.hasDelay = true;
            walk.sheet.delay = f[0].number;
            break;
        case 'w':
            walk.sheet.hasWidth = true;
            walk.sheet.width = f[0].number;
            break;
        case 'h':
            walk.sheet.hasHeight = true;
            walk.sheet.height = f[0].number;
            break;
        default:
            break;
        }
        // Applies a sheet value at once if the picture already exists. The test for a zero opcode
        // is needed because strchr also finds the terminating zero of the text and would take it
        // for a match.
        if (element && record.opcode && std::strchr("fsdwh", record.opcode))
            walk.sheet.applyTo(element->renderable.get());
    }
    // A file that gives no elements, or not all of them: the scripts' missing elements follow
    // from it and are not told again. A stream made in memory has no file to name.
    const bool stream = file.empty();
    // Only a file can count as empty: a stream without records is accepted silently.
    const bool empty = !stream && loader.recordsRead() == 0 && !loader.garbled() && !loader.truncated();
    if (!loader.garbled() && !loader.truncated() && !empty)
        return;
    const std::string& read = loader.source().empty() ? file : loader.source();
    const std::string what = stream ? "the scene stream" : "the file";
    // The count covers the records read whole, so the one that failed is the next: after 12 good
    // records the text says "record 13".
    const std::string stopped = "record " + std::to_string(loader.recordsRead() + 1);
    std::string problem;
    if (loader.garbled())
        problem =
            what + " cannot be read: " + stopped + " is no scene record, so the scene has no elements from there on";
    else if (loader.truncated())
        problem = what + " ends inside " + stopped + ": the rest is skipped";
    else
        problem = "the file is empty, so the scene has no elements";
    // Kept so that later complaints about missing elements can be traced to this file. If several
    // files of the scene fail, the last one to finish its walk is the one remembered.
    if (!stream) {
        elementsCause_ = "scene file " + read + (empty ? " is empty" : " cannot be read");
        HoAuthorReport::noteCause(elementsCause_);
    }
    HoAuthorReport::report(read, 0, problem);
}

// Set by walkRecords when a file was empty, garbled or cut off; a damaged stream does not change
// it.
std::string HoScene::elementsCause() const {
    return elementsCause_;
}
