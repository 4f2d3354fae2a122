/*
 * Turns the JSON text of a skeleton into a SkeletonData, or into an error message when something
 * in it is malformed or refers to a name that does not exist. SkeletonJson hands the text to a
 * Reader, which parses it into a tree and walks its sections in a fixed order, so that names can
 * be replaced by indexes or pointers to parts already read. Small helpers fetch and check single
 * values; they report trouble by throwing a Failure, which ends the whole reading and is turned
 * into the error text at the outer call. The version in the header decides between the 3.x and 4.x
 * field names and curve formats, and lengths are multiplied by the scale as they are read.
 */
#include "Platform/Spine/SkeletonJson.h"

#include "Platform/Spine/Animation.h"
#include "Platform/Spine/Atlas.h"
#include "Platform/Spine/Hooks.h"
#include "Platform/Spine/MathUtil.h"
#include "Platform/Spine/SkeletonData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace spine {

// A null result is treated by Reader::region as a missing region and ends the reading.
const AtlasRegion* AtlasAttachmentLoader::findRegion(std::string_view path) const { return atlas_->findRegion(path); }

namespace {

using Json = nlohmann::json;

// Not derived from std::exception, so readSkeletonData needs its own catch for it besides the one
// for library errors.
struct Failure {
    std::string message;
};

[[noreturn]] void fail(std::string message) { throw Failure{std::move(message)}; }

// Gives null both for a missing key and for a value that is no object, so callers can probe
// without checking first. The pointer leads into the parsed tree and holds only as long as that
// tree does.
const Json* member(const Json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const Json& requireObject(const Json& value, const std::string& what) {
    if (!value.is_object())
        fail(what + " must be an object");
    return value;
}

float toFloat(const Json& value, const std::string& what) {
    if (!value.is_number())
        fail(what + " must be a number");
    double v = value.get<double>();
    // Tested as a double, before narrowing: a number such as 1e200 would not fit into a float. The
    // limit of 1e30 also leaves room below the float maximum of about 3.4e38 for the scaling that
    // often follows.
    if (!std::isfinite(v) || std::fabs(v) > 1e30)
        fail(what + " is out of range");
    return static_cast<float>(v);
}

int toInt(const Json& value, const std::string& what) {
    if (!value.is_number())
        fail(what + " must be a number");
    double v = value.get<double>();
    // Whole numbers written with a fraction part pass, so 3.0 gives 3 while 3.5 fails. The range
    // is checked before the cast, because casting a double that does not fit into an int is
    // undefined. The smallest int itself is refused too, so a result can be negated without
    // overflow.
    if (v != std::floor(v) || v < -2147483647.0 || v > 2147483647.0)
        fail(what + " must be a whole number");
    return static_cast<int>(v);
}

// The fallback stands in for a missing key only. A value of the wrong type, null included, goes to
// toFloat and fails; integer() and boolean() treat null the same way, unlike text().
float number(const Json& object, const char* key, float fallback) {
    const Json* v = member(object, key);
    return v ? toFloat(*v, key) : fallback;
}

int integer(const Json& object, const char* key, int fallback) {
    const Json* v = member(object, key);
    return v ? toInt(*v, key) : fallback;
}

bool boolean(const Json& object, const char* key, bool fallback) {
    const Json* v = member(object, key);
    if (!v)
        return fallback;
    if (!v->is_boolean())
        fail(std::string(key) + " must be true or false");
    return v->get<bool>();
}

// A missing key and null both give the fallback.
std::string text(const Json& object, const char* key, const std::string& fallback) {
    const Json* v = member(object, key);
    if (!v || v->is_null())
        return fallback;
    if (!v->is_string())
        fail(std::string(key) + " must be a text");
    return v->get<std::string>();
}

// A missing key, null and a value of another type all fail with the same message. An empty text
// passes, and is then usually caught by the lookup of that name.
std::string requireText(const Json& object, const char* key, const std::string& what) {
    const Json* v = member(object, key);
    if (!v || !v->is_string())
        fail(what + " has no " + key);
    return v->get<std::string>();
}

const Json& requireArray(const Json& object, const char* key, const std::string& what) {
    const Json* v = member(object, key);
    if (!v || !v->is_array())
        fail(what + " has no " + key + " list");
    return *v;
}

std::vector<float> floats(const Json& array, const char* what, float scale = 1) {
    std::vector<float> out;
    out.reserve(array.size());
    for (const Json& v : array)
        out.push_back(toFloat(v, what) * scale);
    return out;
}

// "rrggbb" or "rrggbbaa".
Color hexColor(const std::string& hex, bool withAlpha) {
    size_t digits = withAlpha ? 8 : 6;
    // With alpha wanted, six digits are accepted as well and mean an opaque colour. Without it,
    // eight digits are an error rather than being cut short.
    if (hex.size() != digits && !(withAlpha && hex.size() == 6))
        fail("invalid colour " + hex);
    auto channel = [&](size_t i) {
        // Reached for the alpha of a six digit text, where channel(6) would need eight characters.
        // So "ff8000" gives red 255/255 = 1, green 128/255, about 0.5, blue 0 and alpha 1.
        if (i + 2 > hex.size())
            return 1.0f;
        int value = 0;
        for (size_t k = i; k < i + 2; ++k) {
            char c = hex[k];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0)
                fail("invalid colour " + hex);
            value = value * 16 + d;
        }
        return static_cast<float>(value) / 255.0f;
    };
    return Color{channel(0), channel(2), channel(4), channel(6)};
}

Color colorOf(const Json& object, const char* key, bool withAlpha) {
    const Json* v = member(object, key);
    // Only a missing key gives the default colour; null is not a text and fails below.
    if (!v)
        return Color{};
    if (!v->is_string())
        fail(std::string(key) + " must be a colour text");
    return hexColor(v->get<std::string>(), withAlpha);
}

// A mesh that borrows its geometry from another one, noted down until the skins have been read,
// because the parent may come later or sit in another skin. The mesh pointer does not own: the
// skin does, and moving its unique_ptr there leaves the mesh at the same address.
struct LinkedMesh {
    MeshAttachment* mesh;
    std::string skin;
    int slot;
    std::string parent;
    bool inheritDeform;
};

// Holds the state of one reading: the result under construction, the version switch and the links
// still open. The read functions add to data_ and look names up in it, so each section depends on
// the ones read before it.
class Reader {
public:
    Reader(const AttachmentLoader* loader, float scale) : loader_(loader), scale_(scale) {}

    std::unique_ptr<SkeletonData> read(std::string_view json) {
        // The last argument turns exceptions off, so bad syntax comes back as a discarded value
        // and gets a plain message instead of the library's own.
        Json root = Json::parse(json.begin(), json.end(), nullptr, false);
        if (root.is_discarded())
            fail("invalid JSON");
        requireObject(root, "skeleton file");
        data_ = std::make_unique<SkeletonData>();
        // The header goes first because it sets version4_, which the constraint and animation
        // readers consult. Without a header the 3.x names and curve formats apply.
        if (const Json* skeleton = member(root, "skeleton"))
            readHeader(requireObject(*skeleton, "skeleton"));
        // Bones are the one required section. Slots, constraints and weighted vertices store bone
        // indexes, so the list has to be complete before any of them is read.
        readBones(root);
        if (const Json* slots = member(root, "slots"))
            readSlots(*slots);
        if (const Json* ik = member(root, "ik"))
            readIkConstraints(*ik);
        if (const Json* transform = member(root, "transform"))
            readTransformConstraints(*transform);
        if (const Json* path = member(root, "path"))
            readPathConstraints(*path);
        if (const Json* skins = member(root, "skins"))
            readSkins(*skins);
        // Needs the complete set of skins, and has to come before the animations: readDeform takes
        // the number of offsets from the attachment, and a linked mesh has no vertices until it is
        // resolved.
        resolveLinkedMeshes();
        // Read before the animations because event keys keep pointers into data_->events. Adding
        // events later could move the list and leave those pointers dangling.
        if (const Json* events = member(root, "events"))
            readEvents(requireObject(*events, "events"));
        // The JSON library's default object type keeps its keys sorted, so animations are added in
        // order of name and not in the order of the text.
        if (const Json* animations = member(root, "animations"))
            for (const auto& [name, map] : requireObject(*animations, "animations").items())
                readAnimation(name, requireObject(map, "animation " + name));
        // Gives the result away, so a Reader serves for one reading only.
        return std::move(data_);
    }

private:
    const AttachmentLoader* loader_;
    float scale_;
    bool version4_ = false;
    // Counts up over meshes, paths, bounding boxes and clipping shapes, so an id is unique within
    // this skeleton only. Regions and points get none.
    uint32_t nextAttachmentId_ = 1;
    std::unique_ptr<SkeletonData> data_;
    std::vector<LinkedMesh> linkedMeshes_;

    void readHeader(const Json& skeleton) {
        data_->version = text(skeleton, "spine", "");
        // Only the first character counts: "3.8.99" selects the 3.x rules, "4.1" the 4.x rules. An
        // empty version selects 3.x.
        version4_ = !data_->version.empty() && data_->version[0] >= '4' && data_->version[0] <= '9';
        data_->x = number(skeleton, "x", 0);
        data_->y = number(skeleton, "y", 0);
        data_->width = number(skeleton, "width", 0);
        data_->height = number(skeleton, "height", 0);
    }

    // Turns a name into an index for storage, and fails on an unknown one, so callers can use the
    // result without a check.
    int boneIndex(const std::string& name) {
        BoneData* bone = data_->findBone(name);
        if (!bone)
            fail("Bone not found: " + name);
        return bone->index;
    }

    int slotIndex(const std::string& name) {
        SlotData* slot = data_->findSlot(name);
        if (!slot)
            fail("Slot not found: " + name);
        return slot->index;
    }

    void readBones(const Json& root) {
        const Json& bones = requireArray(root, "bones", "skeleton file");
        if (bones.empty())
            fail("skeleton has no bones");
        data_->bones.reserve(bones.size());
        for (const Json& map : bones) {
            requireObject(map, "bone");
            BoneData bone;
            bone.name = requireText(map, "name", "bone");
            // Taken before the bone is added, so it equals the bone's place in the list, which is
            // what the stored indexes rely on.
            bone.index = static_cast<int>(data_->bones.size());
            // A parent must come earlier in the list; that also rules out cycles.
            std::string parent = text(map, "parent", "");
            if (!parent.empty()) {
                const BoneData* p = data_->findBone(parent);
                if (!p)
                    fail("Parent bone not found: " + parent);
                bone.parent = p->index;
            } else if (!data_->bones.empty()) {
                // The first bone cannot name a parent, since there is nothing to find yet, and
                // each later one must. So there is exactly one root, at index 0, and the others
                // hang below it.
                fail("Bone has no parent: " + bone.name);
            }
            // Length and position are distances and take the scale. Angles and scale factors are
            // independent of units and stay as they are.
            bone.length = number(map, "length", 0) * scale_;
            bone.x = number(map, "x", 0) * scale_;
            bone.y = number(map, "y", 0) * scale_;
            bone.rotation = number(map, "rotation", 0);
            bone.scaleX = number(map, "scaleX", 1);
            bone.scaleY = number(map, "scaleY", 1);
            bone.shearX = number(map, "shearX", 0);
            bone.shearY = number(map, "shearY", 0);
            // "transform" wins over "inherit", and "normal" applies when neither is given. The
            // inner call runs first in any case, so an "inherit" that is not a text fails even
            // when "transform" is present.
            std::string mode = text(map, "transform", text(map, "inherit", "normal"));
            if (mode == "normal")
                bone.transformMode = TransformMode::Normal;
            else if (mode == "onlyTranslation")
                bone.transformMode = TransformMode::OnlyTranslation;
            else if (mode == "noRotationOrReflection")
                bone.transformMode = TransformMode::NoRotationOrReflection;
            else if (mode == "noScale")
                bone.transformMode = TransformMode::NoScale;
            else if (mode == "noScaleOrReflection")
                bone.transformMode = TransformMode::NoScaleOrReflection;
            else
                fail("Unknown transform mode: " + mode);
            data_->bones.push_back(std::move(bone));
        }
    }

    void readSlots(const Json& slots) {
        if (!slots.is_array())
            fail("slots must be a list");
        for (const Json& map : slots) {
            requireObject(map, "slot");
            SlotData slot;
            slot.name = requireText(map, "name", "slot");
            slot.index = static_cast<int>(data_->slots.size());
            // Fails for an unknown bone, so a stored slot has a valid bone index.
            slot.bone = boneIndex(requireText(map, "bone", "slot " + slot.name));
            slot.color = colorOf(map, "color", true);
            // Empty when missing or null. The name is not looked up here, as the skins are read
            // after the slots.
            slot.attachmentName = text(map, "attachment", "");
            std::string blend = text(map, "blend", "normal");
            if (blend == "normal")
                slot.blendMode = BlendMode::Normal;
            else if (blend == "additive")
                slot.blendMode = BlendMode::Additive;
            else if (blend == "multiply")
                slot.blendMode = BlendMode::Multiply;
            else if (blend == "screen")
                slot.blendMode = BlendMode::Screen;
            else
                fail("Unknown blend mode: " + blend);
            data_->slots.push_back(std::move(slot));
        }
    }

    // The fields every constraint has; `bones` names the constrained bones.
    void readConstraint(const Json& map, ConstraintData& constraint, const char* what) {
        requireObject(map, what);
        constraint.name = requireText(map, "name", what);
        constraint.order = integer(map, "order", 0);
        constraint.skinRequired = boolean(map, "skin", false);
        for (const Json& bone : requireArray(map, "bones", std::string(what) + " " + constraint.name)) {
            if (!bone.is_string())
                fail("constraint bones must be names: " + constraint.name);
            // The order of the names is kept, which matters to the IK reader: it takes the first
            // bone as the parent and the second as the child.
            constraint.bones.push_back(boneIndex(bone.get<std::string>()));
        }
        if (constraint.bones.empty())
            fail("Constraint has no bones: " + constraint.name);
    }

    void readIkConstraints(const Json& list) {
        if (!list.is_array())
            fail("ik must be a list");
        for (const Json& map : list) {
            IkConstraintData ik;
            readConstraint(map, ik, "ik constraint");
            if (ik.bones.size() > 2)
                fail("IK constraint has more than two bones: " + ik.name);
            // A pair must be direct parent and child, in that order. With bones "upper" and
            // "lower" at indexes 3 and 4, bone 4 must have 3 as its parent; naming them the other
            // way round fails. A bone in between is refused as well.
            if (ik.bones.size() == 2 && data_->bones[static_cast<size_t>(ik.bones[1])].parent != ik.bones[0])
                fail("IK child bone is not a child of its parent bone: " + ik.name);
            ik.target = boneIndex(requireText(map, "target", "ik constraint " + ik.name));
            ik.mix = number(map, "mix", 1);
            // Softness is a distance, unlike the mix, and so takes the scale.
            ik.softness = number(map, "softness", 0) * scale_;
            ik.bendDirection = boolean(map, "bendPositive", true) ? 1 : -1;
            ik.compress = boolean(map, "compress", false);
            ik.stretch = boolean(map, "stretch", false);
            ik.uniform = boolean(map, "uniform", false);
            data_->ikConstraints.push_back(std::move(ik));
        }
    }

    void readTransformConstraints(const Json& list) {
        if (!list.is_array())
            fail("transform must be a list");
        for (const Json& map : list) {
            TransformConstraintData t;
            readConstraint(map, t, "transform constraint");
            t.target = boneIndex(requireText(map, "target", "transform constraint " + t.name));
            t.local = boolean(map, "local", false);
            t.relative = boolean(map, "relative", false);
            t.offsetRotation = number(map, "rotation", 0);
            t.offsetX = number(map, "x", 0) * scale_;
            t.offsetY = number(map, "y", 0) * scale_;
            // These are offsets, so a missing one is 0, where a bone's own scale falls back to 1.
            t.offsetScaleX = number(map, "scaleX", 0);
            t.offsetScaleY = number(map, "scaleY", 0);
            t.offsetShearY = number(map, "shearY", 0);
            // Filled in the order rotate, x, y, scale x, scale y, shear y. Transform timelines use
            // the same function for their channels, so the order must stay the same in both uses.
            float mixes[6];
            transformMixes(map, mixes);
            t.mixRotate = mixes[0];
            t.mixX = mixes[1];
            t.mixY = mixes[2];
            t.mixScaleX = mixes[3];
            t.mixScaleY = mixes[4];
            t.mixShearY = mixes[5];
            data_->transformConstraints.push_back(std::move(t));
        }
    }

    // Rotate, x, y, scale x, scale y and shear y mixes, under their 4.x names or 3.8's.
    void transformMixes(const Json& map, float* out) {
        if (!version4_) {
            out[0] = number(map, "rotateMix", 1);
            // The older format has one mix for both axes, so a "translateMix" of 0.5 sets x and y
            // to 0.5. The scale mix is spread the same way.
            out[1] = out[2] = number(map, "translateMix", 1);
            out[3] = out[4] = number(map, "scaleMix", 1);
            out[5] = number(map, "shearMix", 1);
            return;
        }
        out[0] = number(map, "mixRotate", 1);
        out[1] = number(map, "mixX", 1);
        // A missing y mix follows x, not 1: with "mixX" at 0.25 and no "mixY", both are 0.25. So x
        // has to be read before y, here and for the scale below.
        out[2] = number(map, "mixY", out[1]);
        out[3] = number(map, "mixScaleX", 1);
        out[4] = number(map, "mixScaleY", out[3]);
        out[5] = number(map, "mixShearY", 1);
    }

    // Looks a text up in a list of allowed names. The first entry doubles as the default for a
    // missing key, so reordering a list changes what older or shorter input means, and the list
    // must not be empty.
    template <typename Mode> Mode mode(const Json& map, const char* key, std::initializer_list<std::pair<const char*, Mode>> modes) {
        const std::string value = text(map, key, modes.begin()->first);
        for (const auto& m : modes)
            if (value == m.first)
                return m.second;
        fail(std::string("Unknown ") + key + ": " + value);
    }

    void readPathConstraints(const Json& list) {
        if (!list.is_array())
            fail("path must be a list");
        for (const Json& map : list) {
            PathConstraintData p;
            readConstraint(map, p, "path constraint");
            // Unlike the IK and transform constraints, whose target is a bone, a path constraint
            // targets a slot.
            p.targetSlot = slotIndex(requireText(map, "target", "path constraint " + p.name));
            p.positionMode = mode<PositionMode>(map, "positionMode", {std::pair{"percent", PositionMode::Percent}, {"fixed", PositionMode::Fixed}});
            p.spacingMode = mode<SpacingMode>(map, "spacingMode",
                                 {std::pair{"length", SpacingMode::Length}, {"fixed", SpacingMode::Fixed},
                                  {"percent", SpacingMode::Percent}, {"proportional", SpacingMode::Proportional}});
            p.rotateMode = mode<RotateMode>(map, "rotateMode", {std::pair{"tangent", RotateMode::Tangent}, {"chain", RotateMode::Chain},
                                                    {"chainScale", RotateMode::ChainScale}});
            p.offsetRotation = number(map, "rotation", 0);
            // Only a fixed position is a distance. At a scale of 0.5, a fixed position of 100
            // becomes 50, while a percent position of 0.5 stays 0.5. The mode must therefore be
            // known before the number is read.
            p.position = number(map, "position", 0) * (p.positionMode == PositionMode::Fixed ? scale_ : 1);
            // The length and fixed modes give spacing as a distance; in the percent and
            // proportional modes it is a plain number and must not be scaled.
            const bool lengthSpacing = p.spacingMode == SpacingMode::Length || p.spacingMode == SpacingMode::Fixed;
            p.spacing = number(map, "spacing", 0) * (lengthSpacing ? scale_ : 1);
            float mixes[3];
            pathMixes(map, mixes);
            p.mixRotate = mixes[0];
            p.mixX = mixes[1];
            p.mixY = mixes[2];
            data_->pathConstraints.push_back(std::move(p));
        }
    }

    // Rotate, x and y mixes, under their 4.x names or 3.8's.
    void pathMixes(const Json& map, float* out) {
        if (!version4_) {
            out[0] = number(map, "rotateMix", 1);
            out[1] = out[2] = number(map, "translateMix", 1);
            return;
        }
        out[0] = number(map, "mixRotate", 1);
        out[1] = number(map, "mixX", 1);
        // Follows x when missing, as in transformMixes.
        out[2] = number(map, "mixY", out[1]);
    }

    // Animations name the constraints they drive, while timelines store indexes. An unknown name
    // ends the reading, so callers can index the list with the result.
    template <typename T> int constraintIndex(const std::vector<T>& constraints, const char* kind, const std::string& name) {
        for (size_t i = 0; i < constraints.size(); ++i)
            if (constraints[i].name == name)
                return static_cast<int>(i);
        fail(std::string(kind) + " constraint not found: " + name);
    }

    void readSkins(const Json& skins) {
        if (skins.is_array()) {
            // 3.8 and later: a list of skins with names.
            for (const Json& map : skins) {
                requireObject(map, "skin");
                std::string name = requireText(map, "name", "skin");
                const Json* attachments = member(map, "attachments");
                // A skin without attachments is still created, empty. The code below relies on
                // that: it adds the constraint names to data_->skins.back(), which has to be the
                // skin just read.
                readSkin(name, attachments ? requireObject(*attachments, "skin " + name) : Json::object());
                // The constraints that act only while this skin is on.
                for (const char* kind : {"ik", "transform", "path"})
                    if (const Json* names = member(map, kind)) {
                        if (!names->is_array())
                            fail(std::string("skin ") + kind + " must be a list");
                        // Entries that are not texts are passed over, and names are stored without
                        // checking that such a constraint exists.
                        for (const Json& constraint : *names)
                            if (constraint.is_string())
                                data_->skins.back()->constraints.push_back(constraint.get<std::string>());
                    }
            }
        } else {
            // The older form maps each skin name directly to its slots, and has no place for
            // constraint names.
            for (const auto& [name, map] : requireObject(skins, "skins").items())
                readSkin(name, requireObject(map, "skin " + name));
        }
    }

    void readSkin(const std::string& name, const Json& slots) {
        auto skin = std::make_unique<Skin>(name);
        for (const auto& [slotName, attachments] : slots.items()) {
            int slot = slotIndex(slotName);
            // The key is what the skin files the attachment under and what timelines and linked
            // meshes refer to. It also serves as the attachment's name when none is given.
            for (const auto& [key, map] : requireObject(attachments, "slot " + slotName).items())
                skin->add(slot, key, readAttachment(requireObject(map, "attachment " + key), key, slot));
        }
        // The plain pointer is taken before the move below empties `skin`. It stays valid, since
        // moving a unique_ptr does not move the object it owns.
        if (name == "default")
            data_->defaultSkin = skin.get();
        data_->skins.push_back(std::move(skin));
    }

    const AtlasRegion* region(const std::string& path, const std::string& attachment) {
        // Without a loader, attachments are read with a null region, so a skeleton can be loaded
        // without an atlas. With one, a missing region is an error.
        if (!loader_)
            return nullptr;
        const AtlasRegion* found = loader_->findRegion(path);
        if (!found)
            fail("Region not found in atlas: " + path + " (attachment: " + attachment + ")");
        return found;
    }

    // 4.1 and later: the attachment shows the frames "<path><number>" of a sequence.
    std::optional<Sequence> readSequence(const Json& map, const std::string& path, const std::string& name) {
        const Json* value = member(map, "sequence");
        if (!value)
            return std::nullopt;
        const Json& json = requireObject(*value, "sequence of " + name);
        Sequence sequence;
        const int count = integer(json, "count", 0);
        sequence.start = integer(json, "start", 1);
        sequence.digits = integer(json, "digits", 0);
        sequence.setupIndex = integer(json, "setup", 0);
        // At least one frame is required because the callers index the list right away. The limit
        // on the start keeps start + i within an int: with a count of 3 it may be at most
        // 2147483644. It is written as a subtraction so that the test itself cannot overflow.
        if (count < 1 || count > 65536 || sequence.start < 0 || sequence.start > 2147483647 - count ||
            sequence.digits < 0 || sequence.digits > 32)
            fail("Invalid sequence: " + name);
        // A start of 1 and a count of 3 ask for the frames 1, 2 and 3. One missing frame fails the
        // whole reading, unless there is no loader.
        for (int i = 0; i < count; ++i)
            sequence.regions.push_back(region(Sequence::framePath(path, sequence.start + i, sequence.digits), name));
        return sequence;
    }

    void readVertices(const Json& map, VertexAttachment& attachment, size_t length) {
        const Json& values = requireArray(map, "vertices", "attachment " + attachment.name());
        attachment.worldVerticesLength = static_cast<int>(length);
        // The format is told by size alone. `length` is two floats per vertex, so a list of
        // exactly that size holds plain x, y pairs. The attachment's `bones` then stays empty.
        if (values.size() == length) {
            attachment.vertices = floats(values, "vertex", scale_);
            return;
        }
        // Weighted: per vertex a bone count, then bone index, x, y and weight per bone.
        size_t i = 0, vertices = 0;
        const size_t boneCount = data_->bones.size();
        // At scale 1, the list 2, 0, 10, 20, 0.5, 3, 30, 40, 0.5 is one vertex on bones 0 and 3.
        // It appends 2, 0, 3 to `bones` and 10, 20, 0.5, 30, 40, 0.5 to `vertices`, so whoever
        // reads them back has to walk both lists together.
        while (i < values.size()) {
            int count = toInt(values[i++], "bone count");
            // Checked before the inner loop, which then reads four values per bone without further
            // tests. `i` already stands behind the count and is at most the size, so the
            // subtraction cannot wrap around.
            if (count < 0 || static_cast<size_t>(count) * 4 > values.size() - i)
                fail("Weighted vertices run past their end: " + attachment.name());
            attachment.bones.push_back(count);
            for (int k = 0; k < count; ++k, i += 4) {
                int bone = toInt(values[i], "bone index");
                if (bone < 0 || static_cast<size_t>(bone) >= boneCount)
                    fail("Vertex bone index out of range: " + attachment.name());
                attachment.bones.push_back(bone);
                attachment.vertices.push_back(toFloat(values[i + 1], "vertex") * scale_);
                attachment.vertices.push_back(toFloat(values[i + 2], "vertex") * scale_);
                // A weight is a share and not a distance, so it is not scaled.
                attachment.vertices.push_back(toFloat(values[i + 3], "weight"));
            }
            ++vertices;
        }
        // The weighted list does not say how many vertices it should have. Comparing with the
        // expected length keeps them in step with a mesh's texture coordinates, on which the
        // triangle indexes depend.
        if (vertices * 2 != length)
            fail("Vertex count does not match: " + attachment.name());
    }

    std::unique_ptr<Attachment> readAttachment(const Json& map, const std::string& key, int slot) {
        // Each of name and path falls back to the one before it. An attachment filed under "head"
        // with neither has name and path "head"; if it only gives the name "b/head", the path is
        // "b/head" too.
        std::string name = text(map, "name", key);
        std::string type = text(map, "type", "region");
        std::string path = text(map, "path", name);
        if (type == "region") {
            auto r = std::make_unique<RegionAttachment>(name);
            r->path = path;
            r->x = number(map, "x", 0) * scale_;
            r->y = number(map, "y", 0) * scale_;
            r->rotation = number(map, "rotation", 0);
            r->scaleX = number(map, "scaleX", 1);
            r->scaleY = number(map, "scaleY", 1);
            // The default of 32 is in the units of the JSON and is scaled like a given size.
            r->width = number(map, "width", 32) * scale_;
            r->height = number(map, "height", 32) * scale_;
            r->color = colorOf(map, "color", true);
            r->sequence = readSequence(map, path, name);
            // The -1 asks for the setup frame, the same meaning it has in Slot::sequenceIndex.
            // With a sequence, the plain path is not looked up itself, so the atlas need not have
            // a region of that bare name.
            r->region = r->sequence ? r->sequence->regions[static_cast<size_t>(r->sequence->frameFor(-1))]
                                    : region(path, name);
            r->update();
            return r;
        }
        if (type == "mesh" || type == "linkedmesh") {
            auto m = std::make_unique<MeshAttachment>(name);
            m->id = nextAttachmentId_++;
            m->path = path;
            m->color = colorOf(map, "color", true);
            m->width = number(map, "width", 0) * scale_;
            m->height = number(map, "height", 0) * scale_;
            m->sequence = readSequence(map, path, name);
            m->region = m->sequence ? m->sequence->regions[static_cast<size_t>(m->sequence->frameFor(-1))]
                                    : region(path, name);
            if (type == "linkedmesh") {
                // "timelines" takes precedence over "deform", and with neither the mesh inherits.
                bool inherit = boolean(map, "timelines", boolean(map, "deform", true));
                // The link keeps the mesh's own slot, because the parent is searched for in that
                // slot, though maybe in another skin. Returning here leaves the mesh without
                // geometry, which is how resolveLinkedMeshes tells that it is not ready to be
                // copied from.
                linkedMeshes_.push_back({m.get(), text(map, "skin", ""), slot, requireText(map, "parent", "linked mesh " + name), inherit});
                return m;
            }
            // Texture coordinates are not distances and stay unscaled. They also fix the number of
            // vertices: eight values mean four vertices, and readVertices then expects a length of
            // 8.
            m->regionUVs = floats(requireArray(map, "uvs", "mesh " + name), "uv");
            if (m->regionUVs.size() % 2 != 0)
                fail("Odd number of texture coordinates: " + name);
            size_t vertexCount = m->regionUVs.size() / 2;
            // Triangle corners are stored in 16 bits. With at most 65536 vertices the highest
            // index is 65535, so the cast further down loses nothing.
            if (vertexCount > 65536)
                fail("Too many vertices: " + name);
            readVertices(map, *m, vertexCount * 2);
            const Json& triangles = requireArray(map, "triangles", "mesh " + name);
            if (triangles.size() % 3 != 0)
                fail("Triangle list is not made of triangles: " + name);
            m->triangles.reserve(triangles.size());
            for (const Json& index : triangles) {
                int t = toInt(index, "triangle index");
                // Compared with the real vertex count, so a stored index cannot point past the
                // vertices.
                if (t < 0 || static_cast<size_t>(t) >= vertexCount)
                    fail("Triangle index out of range: " + name);
                m->triangles.push_back(static_cast<uint16_t>(t));
            }
            // Comes last, when the region and the texture coordinates are both in place.
            m->updateUVs();
            return m;
        }
        if (type == "boundingbox" || type == "clipping" || type == "path") {
            std::unique_ptr<VertexAttachment> v;
            if (type == "path") {
                // This `path` hides the text of the same name above, which these types do not use.
                auto path = std::make_unique<PathAttachment>(name);
                path->closed = boolean(map, "closed", false);
                path->constantSpeed = boolean(map, "constantSpeed", true);
                if (const Json* lengths = member(map, "lengths")) {
                    if (!lengths->is_array())
                        fail("path lengths must be a list: " + name);
                    // Path lengths are distances, so they take the same scale as the vertices.
                    path->lengths = floats(*lengths, "path length", scale_);
                }
                v = std::move(path);
            } else {
                v = std::make_unique<VertexAttachment>(name, type == "boundingbox" ? AttachmentType::BoundingBox
                                                                                  : AttachmentType::Clipping);
            }
            v->id = nextAttachmentId_++;
            // There are no texture coordinates to count here, so the number of vertices must be
            // given. readVertices needs it to tell plain from weighted lists.
            int count = integer(map, "vertexCount", 0);
            if (count < 0 || count > 65536)
                fail("Invalid vertex count: " + name);
            readVertices(map, *v, static_cast<size_t>(count) * 2);
            return v;
        }
        if (type == "point") {
            auto p = std::make_unique<PointAttachment>(name);
            p->x = number(map, "x", 0) * scale_;
            p->y = number(map, "y", 0) * scale_;
            p->rotation = number(map, "rotation", 0);
            return p;
        }
        fail("Unknown attachment type: " + type + " (attachment: " + name + ")");
    }

    void resolveLinkedMeshes() {
        // A parent may itself be linked: resolve in rounds until nothing is left.
        std::vector<LinkedMesh> open = std::move(linkedMeshes_);
        while (!open.empty()) {
            // Links whose parent has no geometry yet are kept for the next round. If A links to B
            // and B to C, which has its own vertices, then A waits in the first round while B is
            // filled, and A is filled in the second. Were B listed first, one round would do.
            std::vector<LinkedMesh> waiting;
            for (LinkedMesh& link : open) {
                // An empty skin name means the default skin, which may be missing and then fails
                // below.
                Skin* skin = link.skin.empty() ? data_->defaultSkin : data_->findSkin(link.skin);
                if (!skin)
                    fail("Skin not found: " + link.skin);
                auto* parent = dynamic_cast<MeshAttachment*>(skin->find(link.slot, link.parent));
                // The cast gives null for a missing attachment as well as for one that is no mesh.
                // A mesh linked to itself is refused here too.
                if (!parent || parent == link.mesh)
                    fail("Parent mesh not found: " + link.parent);
                if (parent->regionUVs.empty() && parent->vertices.empty()) {
                    waiting.push_back(link);
                    continue;
                }
                MeshAttachment& m = *link.mesh;
                // The geometry is copied, so the mesh keeps nothing that depends on the parent for
                // drawing it. Its name, path, colour, size and region remain its own.
                m.bones = parent->bones;
                m.vertices = parent->vertices;
                m.worldVerticesLength = parent->worldVerticesLength;
                m.regionUVs = parent->regionUVs;
                m.triangles = parent->triangles;
                // Takes what the parent refers to and not the parent itself, so a chain of
                // inheriting links hands the same attachment down to its end.
                if (link.inheritDeform)
                    m.deformAttachment = parent->deformAttachment;
                m.updateUVs();
            }
            // A round that settled nothing would repeat forever. With A linked to B and B to A,
            // both wait, the sizes are equal and the reading fails.
            if (waiting.size() == open.size())
                fail("Linked meshes form a loop: " + waiting.front().parent);
            open = std::move(waiting);
        }
    }

    void readEvents(const Json& events) {
        for (const auto& [name, map] : events.items()) {
            requireObject(map, "event " + name);
            // These values are defaults: readEventKeys uses them for whatever an event key leaves
            // out.
            EventData e;
            e.name = name;
            e.intValue = integer(map, "int", 0);
            e.floatValue = number(map, "float", 0);
            e.stringValue = text(map, "string", "");
            e.audioPath = text(map, "audio", "");
            e.volume = number(map, "volume", 1);
            e.balance = number(map, "balance", 0);
            data_->events.push_back(std::move(e));
        }
    }

    // Keys of one timeline: times in order, values from `valuesOf`, then the curves.
    template <typename ValuesOf>
    void readKeys(const Json& keys, Keyframes& frames, const std::string& what, ValuesOf valuesOf, bool percentCurve = false,
                  bool shortestRotation = false) {
        if (!keys.is_array())
            fail(what + " keys must be a list");
        // Shared by the keys of the timeline, so `valuesOf` has to write each channel for each
        // key, or the previous key's value would remain. It needs room for the six values of
        // transformMixes; the colour reader writes four even for three channels.
        float values[Keyframes::kMaxChannels] = {};
        for (const Json& key : keys) {
            requireObject(key, what + " key");
            float time = number(key, "time", 0);
            // Equal times are allowed, so two keys may share a moment. The first key has nothing
            // to be compared with.
            if (frames.count() > 0 && time < frames.lastTime())
                fail(what + " keys are out of time order");
            valuesOf(key, values);
            frames.add(time, values);
        }
        // Keys at 170 and -170 differ by -340, which wraps to 20, so the second becomes 190. A
        // third at -160 is then measured from 190 and becomes 200. The loop must run forward for
        // this, and before the curves, whose handles are derived from the key values.
        if (shortestRotation) {
            // 3.x keys turn the short way to the next key.
            for (int f = 1; f < frames.count(); ++f)
                frames.setValue(f, 0, frames.value(f - 1, 0) + wrapDegrees(frames.value(f, 0) - frames.value(f - 1, 0)));
        }
        // A separate pass, because a curve needs the time and value of the next key. The last key
        // has none, so its curve is not looked at. Each key added one frame, so f indexes both
        // lists.
        for (int f = 0; f + 1 < frames.count(); ++f)
            readCurve(keys[static_cast<size_t>(f)], frames, f, percentCurve);
    }

    // Sets how frame f passes into frame f + 1, which must exist. Called when the keys are
    // complete.
    void readCurve(const Json& key, Keyframes& frames, int f, bool percentCurve) {
        const Json* curve = member(key, "curve");
        // A missing curve and the text "linear" both leave the frame as it was added.
        if (!curve)
            return;
        if (curve->is_string()) {
            std::string kind = curve->get<std::string>();
            if (kind == "stepped")
                frames.setStepped(f);
            else if (kind != "linear")
                fail("Unknown curve: " + kind);
            return;
        }
        // Turns handles given as fractions of the step between two keys into real times and
        // values, once per channel. Between time 1, value 10 and time 3, value 20, the handle
        // 0.25, 0.5 lands at time 1.5, value 15. With percentCurve the value runs from 0 to 1
        // instead of between the key values.
        auto normalized = [&](float cx1, float cy1, float cx2, float cy2) {
            float t0 = frames.time(f), t1 = frames.time(f + 1);
            for (int ch = 0; ch < frames.channels(); ++ch) {
                float v0 = percentCurve ? 0.0f : frames.value(f, ch), v1 = percentCurve ? 1.0f : frames.value(f + 1, ch);
                frames.setBezier(f, ch, t0 + cx1 * (t1 - t0), v0 + cy1 * (v1 - v0), t0 + cx2 * (t1 - t0), v0 + cy2 * (v1 - v0));
            }
        };
        // Left out handles take the corners, so a lone 0.25 means the handles 0.25, 0 and 1, 1.
        if (curve->is_number()) {
            // 3.8: the first handle's x here, the rest in c2, c3 and c4, all as fractions.
            normalized(toFloat(*curve, "curve"), number(key, "c2", 0), number(key, "c3", 1), number(key, "c4", 1));
            return;
        }
        if (!curve->is_array())
            fail("curve must be a text, a number or a list");
        std::vector<float> c = floats(*curve, "curve");
        // The list in the older format holds one curve for the whole key, again in fractions, and
        // it is applied to each channel.
        if (!version4_) {
            if (c.size() != 4)
                fail("curve must have four values");
            normalized(c[0], c[1], c[2], c[3]);
            return;
        }
        // 4.x: four values per channel, in the key's own time and value units.
        if (c.size() < static_cast<size_t>(frames.channels()) * 4)
            fail("curve has too few values");
        for (int ch = 0; ch < frames.channels(); ++ch) {
            // Time and value of the first handle, then of the second. A translation has two
            // channels and so needs eight numbers, of which y uses the last four. Surplus numbers
            // are ignored.
            const float* h = &c[static_cast<size_t>(ch) * 4];
            float cy1 = h[1], cy2 = h[3];
            // The key values were scaled when they were read, so the handle values must match: at
            // scale 0.5, a key at 40 is stored as 20, and so is a handle at 40. Times are left
            // alone. The fraction formats need no such step, as they start from the scaled values.
            if (!percentCurve && scaleKeys_) {
                cy1 *= scale_;
                cy2 *= scale_;
            }
            frames.setBezier(f, ch, h[0], cy1, h[2], cy2);
        }
    }

    // Set while reading keys whose values are lengths (translation), so 4.x handles scale too.
    bool scaleKeys_ = false;

    void readBoneTimeline(Animation& animation, int bone, const std::string& type, const Json& keys) {
        static const std::pair<const char*, BoneProperty> kinds[] = {
            {"rotate", BoneProperty::Rotate}, {"translate", BoneProperty::Translate}, {"translatex", BoneProperty::TranslateX},
            {"translatey", BoneProperty::TranslateY}, {"scale", BoneProperty::Scale}, {"scalex", BoneProperty::ScaleX},
            {"scaley", BoneProperty::ScaleY}, {"shear", BoneProperty::Shear}, {"shearx", BoneProperty::ShearX},
            {"sheary", BoneProperty::ShearY}};
        // Points into the static table and doubles as the "not found" mark.
        const BoneProperty* property = nullptr;
        for (const auto& kind : kinds)
            if (type == kind.first)
                property = &kind.second;
        if (!property)
            fail("Invalid timeline type for a bone: " + type);
        auto timeline = std::make_unique<BoneTimeline>(*property, bone);
        // Tests for a prefix, so "translatex" and "translatey" count as translations as well, and
        // likewise for scale.
        bool translate = type.rfind("translate", 0) == 0;
        bool scale = type.rfind("scale", 0) == 0;
        // A missing scale value means 1, that is no change; for the other kinds that is 0.
        float fallback = scale ? 1.0f : 0.0f;
        float unit = translate ? scale_ : 1.0f;
        // Must be set before readKeys, which reaches readCurve, and cleared afterwards: the flag
        // belongs to the reader, and other timelines expect it to be false.
        scaleKeys_ = translate;
        if (*property == BoneProperty::Rotate) {
            readKeys(keys, timeline->keys, type, [&](const Json& key, float* v) {
                // The angle is under "value" or, failing that, under "angle", whatever the
                // version. The version only decides whether the keys turn the short way.
                v[0] = member(key, "value") ? number(key, "value", 0) : number(key, "angle", 0);
            }, false, !version4_);
        } else if (BoneTimeline::channelsOf(*property) == 2) {
            readKeys(keys, timeline->keys, type, [&](const Json& key, float* v) {
                v[0] = number(key, "x", fallback) * unit;
                v[1] = number(key, "y", fallback) * unit;
            });
        } else {
            // Timelines for a single axis keep their number under "value" and not under "x" or
            // "y".
            readKeys(keys, timeline->keys, type, [&](const Json& key, float* v) { v[0] = number(key, "value", fallback) * unit; });
        }
        scaleKeys_ = false;
        animation.add(std::move(timeline));
    }

    void readSlotTimeline(Animation& animation, int slot, const std::string& type, const Json& keys) {
        if (type == "attachment") {
            auto timeline = std::make_unique<AttachmentTimeline>(slot);
            if (!keys.is_array())
                fail("attachment keys must be a list");
            // Starting at 0 means a negative first time is refused, which readKeys would let pass.
            float last = 0;
            for (const Json& key : keys) {
                requireObject(key, "attachment key");
                float time = number(key, "time", 0);
                if (time < last)
                    fail("attachment keys are out of time order");
                last = time;
                // A missing name and null are both stored as an empty name.
                timeline->add(time, text(key, "name", ""));
            }
            animation.add(std::move(timeline));
            return;
        }
        // Light colour only; the dark colour of two-colour tinting is not drawn.
        const char* field = nullptr;
        int channels = 4;
        bool withAlpha = true;
        if (type == "color" || type == "rgba") {
            field = "color";
        } else if (type == "twoColor" || type == "rgba2") {
            field = "light";
        } else if (type == "rgb") {
            field = "color";
            channels = 3;
            withAlpha = false;
        } else if (type == "rgb2") {
            field = "light";
            channels = 3;
            withAlpha = false;
        } else if (type == "alpha") {
            // `field` stays null here, which tells the callback below to read a plain number
            // instead of a colour text.
            channels = 1;
        } else {
            fail("Invalid timeline type for a slot: " + type);
        }
        auto timeline = std::make_unique<ColorTimeline>(slot, channels);
        readKeys(keys, timeline->keys, type, [&](const Json& key, float* v) {
            if (!field) {
                v[0] = number(key, "value", 1);
                return;
            }
            // For the kinds without alpha the text must have six digits, and the fourth value
            // written below lies beyond the three channels of the timeline.
            Color c = colorOf(key, field, withAlpha);
            v[0] = c.r;
            v[1] = c.g;
            v[2] = c.b;
            v[3] = c.a;
        });
        animation.add(std::move(timeline));
    }

    void readDeform(Animation& animation, const std::string& skinName, const std::string& slotName,
                    const std::string& attachmentName, const Json& keys) {
        // Attachments are identified by skin, slot and key together, since different skins may use
        // the same key.
        Skin* skin = data_->findSkin(skinName);
        if (!skin)
            fail("Skin not found: " + skinName);
        int slot = slotIndex(slotName);
        // Null when there is no such attachment and also when it has no vertices to move, such as
        // a region or a point.
        auto* attachment = dynamic_cast<VertexAttachment*>(skin->find(slot, attachmentName));
        if (!attachment)
            fail("Deform attachment not found: " + attachmentName);
        const size_t length = attachment->deformLength();
        auto timeline = std::make_unique<DeformTimeline>(slot, *attachment);
        if (!keys.is_array())
            fail("deform keys must be a list");
        for (const Json& key : keys) {
            requireObject(key, "deform key");
            float time = number(key, "time", 0);
            if (timeline->keys.count() > 0 && time < timeline->keys.lastTime())
                fail("deform keys are out of time order");
            // Each key gets a full set of offsets, though the JSON lists only the run that
            // changes. With a length of 8, an "offset" of 2 and the vertices 5, 6, the result at
            // scale 1 is 0, 0, 5, 6, 0, 0, 0, 0. A key without vertices is all zeros.
            std::vector<float> offsets(length, 0.0f);
            if (const Json* vertices = member(key, "vertices")) {
                if (!vertices->is_array())
                    fail("deform vertices must be a list");
                int start = integer(key, "offset", 0);
                // The start is checked against the length first, so the subtraction in the last
                // test cannot go below zero.
                if (start < 0 || static_cast<size_t>(start) > length || vertices->size() > length - static_cast<size_t>(start))
                    fail("Deform runs past the vertices of " + attachmentName);
                for (size_t i = 0; i < vertices->size(); ++i)
                    offsets[static_cast<size_t>(start) + i] = toFloat((*vertices)[i], "deform vertex") * scale_;
            }
            timeline->add(time, std::move(offsets));
        }
        // Passing true makes the curve run from 0 to 1, as a share of the way between two sets of
        // offsets, because a single curve has to serve the whole set.
        for (int f = 0; f + 1 < timeline->keys.count(); ++f)
            readCurve(keys[static_cast<size_t>(f)], timeline->keys, f, true);
        animation.add(std::move(timeline));
    }

    void readIkTimeline(Animation& animation, int constraint, const Json& keys) {
        // Does not go through readKeys, because each key carries switches besides its numbers. The
        // order check and the pass over the curves are therefore repeated here.
        auto timeline = std::make_unique<IkConstraintTimeline>(constraint);
        if (!keys.is_array())
            fail("ik keys must be a list");
        for (const Json& key : keys) {
            requireObject(key, "ik key");
            float time = number(key, "time", 0);
            if (timeline->keys.count() > 0 && time < timeline->keys.lastTime())
                fail("ik keys are out of time order");
            IkConstraintTimeline::Switches switches;
            // Has the same defaults as the constraint itself: a key that omits the bend means
            // positive, not whatever the setup or the previous key had.
            switches.bendDirection = boolean(key, "bendPositive", true) ? 1 : -1;
            switches.compress = boolean(key, "compress", false);
            switches.stretch = boolean(key, "stretch", false);
            timeline->add(time, number(key, "mix", 1), number(key, "softness", 0) * scale_, switches);
        }
        for (int f = 0; f + 1 < timeline->keys.count(); ++f)
            readCurve(keys[static_cast<size_t>(f)], timeline->keys, f, false);
        animation.add(std::move(timeline));
    }

    void readTransformTimeline(Animation& animation, int constraint, const Json& keys) {
        auto timeline = std::make_unique<TransformConstraintTimeline>(constraint);
        // A key that omits a mix gets 1, or the x value for the y mixes of 4.x, and not the mix
        // from the constraint's setup.
        readKeys(keys, timeline->keys, "transform", [&](const Json& key, float* v) { transformMixes(key, v); });
        animation.add(std::move(timeline));
    }

    void readSequenceTimeline(Animation& animation, const std::string& skinName, const std::string& slotName,
                              const std::string& attachmentName, const Json& keys) {
        Skin* skin = data_->findSkin(skinName);
        if (!skin)
            fail("Skin not found: " + skinName);
        int slot = slotIndex(slotName);
        const Attachment* attachment = skin->find(slot, attachmentName);
        const Sequence* sequence = nullptr;
        // Casting a null pointer gives null, so an unknown attachment, one of another type and one
        // without a sequence all end in the same failure below.
        if (auto* r = dynamic_cast<const RegionAttachment*>(attachment))
            sequence = r->sequence ? &*r->sequence : nullptr;
        else if (auto* m = dynamic_cast<const MeshAttachment*>(attachment))
            sequence = m->sequence ? &*m->sequence : nullptr;
        if (!sequence)
            fail("Sequence attachment not found: " + attachmentName);
        if (!keys.is_array())
            fail("sequence keys must be a list");
        static const std::pair<const char*, SequenceMode> modes[] = {
            {"hold", SequenceMode::Hold}, {"once", SequenceMode::Once}, {"loop", SequenceMode::Loop},
            {"pingpong", SequenceMode::PingPong}, {"onceReverse", SequenceMode::OnceReverse},
            {"loopReverse", SequenceMode::LoopReverse}, {"pingpongReverse", SequenceMode::PingPongReverse}};
        // `attachment` cannot be null any more, since a sequence was found through it. The
        // timeline is also given the number of frames.
        auto timeline = std::make_unique<SequenceTimeline>(slot, *attachment, static_cast<int>(sequence->regions.size()));
        float last = 0;
        for (const Json& key : keys) {
            requireObject(key, "sequence key");
            SequenceTimeline::Key k;
            k.time = number(key, "time", 0);
            if (k.time < last)
                fail("sequence keys are out of time order");
            last = k.time;
            const std::string mode = text(key, "mode", "hold");
            const SequenceMode* found = nullptr;
            for (const auto& m : modes)
                if (mode == m.first)
                    found = &m.second;
            if (!found)
                fail("Unknown sequence mode: " + mode);
            k.mode = *found;
            k.index = integer(key, "index", 0);
            k.delay = number(key, "delay", 0);
            timeline->add(k);
        }
        animation.add(std::move(timeline));
    }

    void readPathTimeline(Animation& animation, int constraint, const std::string& type, const Json& keys) {
        // The timeline's numbers can only be read with the setup modes at hand, as these decide
        // whether they are distances.
        const PathConstraintData& data = data_->pathConstraints[static_cast<size_t>(constraint)];
        if (type == "position" || type == "spacing") {
            const bool position = type == "position";
            const bool lengths = position ? data.positionMode == PositionMode::Fixed
                                          : data.spacingMode == SpacingMode::Length || data.spacingMode == SpacingMode::Fixed;
            auto timeline = std::make_unique<PathConstraintTimeline>(
                position ? PathConstraintTimeline::Position : PathConstraintTimeline::Spacing, constraint);
            // Set just for this call, as in readBoneTimeline, so that 4.x handles are scaled
            // exactly when the key values are.
            scaleKeys_ = lengths;
            readKeys(keys, timeline->keys, type, [&](const Json& key, float* v) {
                // Newer keys use "value"; older ones repeat the name of the timeline, "position"
                // or "spacing".
                v[0] = (member(key, "value") ? number(key, "value", 0) : number(key, type.c_str(), 0)) * (lengths ? scale_ : 1);
            });
            scaleKeys_ = false;
            animation.add(std::move(timeline));
        } else if (type == "mix") {
            auto timeline = std::make_unique<PathConstraintTimeline>(PathConstraintTimeline::Mix, constraint);
            // Shares pathMixes with the constraint's setup, so the channels are rotate, x and y in
            // that order.
            readKeys(keys, timeline->keys, type, [&](const Json& key, float* v) { pathMixes(key, v); });
            animation.add(std::move(timeline));
        } else {
            fail("Invalid timeline type for a path constraint: " + type);
        }
    }

    void readDrawOrder(Animation& animation, const Json& keys) {
        if (!keys.is_array())
            fail("draw order keys must be a list");
        auto timeline = std::make_unique<DrawOrderTimeline>();
        const int n = static_cast<int>(data_->slots.size());
        float last = 0;
        for (const Json& key : keys) {
            requireObject(key, "draw order key");
            float time = number(key, "time", 0);
            if (time < last)
                fail("draw order keys are out of time order");
            last = time;
            std::vector<int> order;
            if (const Json* offsets = member(key, "offsets")) {
                if (!offsets->is_array())
                    fail("draw order offsets must be a list");
                std::vector<std::pair<int, int>> moves;
                for (const Json& o : *offsets) {
                    requireObject(o, "draw order offset");
                    moves.emplace_back(slotIndex(requireText(o, "slot", "draw order offset")), integer(o, "offset", 0));
                }
                // Sorting by slot index lets the loop below pass over the slots once, upward, and
                // puts repeated slots next to each other.
                std::sort(moves.begin(), moves.end());
                // Moved slots take their new places; the others fill the gaps in their order.
                order.assign(static_cast<size_t>(n), -1);
                std::vector<int> unchanged;
                int original = 0;
                for (const auto& [slot, offset] : moves) {
                    // `original` stands one past the last slot handled, so a repeated slot shows
                    // up as a smaller index.
                    if (slot < original)
                        fail("Slot listed twice in a draw order key");
                    while (original < slot)
                        unchanged.push_back(original++);
                    // The offset counts from the slot's setup place. With four slots and slot 0
                    // moved by 2, place 2 gets slot 0, and 1, 2 and 3 are left as unchanged.
                    long target = static_cast<long>(original) + offset;
                    if (target < 0 || target >= n || order[static_cast<size_t>(target)] != -1)
                        fail("Draw order offset out of range");
                    order[static_cast<size_t>(target)] = original++;
                }
                while (original < n)
                    unchanged.push_back(original++);
                // Filled from the back, since the unchanged slots are taken off the end of their
                // list. In the example this gives 1, 2, 0, 3. Each slot is either moved to a place
                // of its own or unchanged, so there are exactly as many free places as slots left.
                for (int i = n - 1; i >= 0; --i)
                    if (order[static_cast<size_t>(i)] == -1) {
                        order[static_cast<size_t>(i)] = unchanged.back();
                        unchanged.pop_back();
                    }
            }
            // A key without "offsets" passes an empty order and not a list of the setup places.
            timeline->add(time, std::move(order));
        }
        animation.add(std::move(timeline));
    }

    void readEventKeys(Animation& animation, const Json& keys) {
        if (!keys.is_array())
            fail("event keys must be a list");
        auto timeline = std::make_unique<EventTimeline>();
        float last = 0;
        for (const Json& key : keys) {
            requireObject(key, "event key");
            std::string name = requireText(key, "name", "event key");
            const EventData* data = data_->findEvent(name);
            if (!data)
                fail("Event not found: " + name);
            Event e;
            // A pointer into data_->events, so that list must not grow once animations are read.
            e.data = data;
            e.time = number(key, "time", 0);
            if (e.time < last)
                fail("event keys are out of time order");
            last = e.time;
            // What the key leaves out comes from the event's own data: with "int" at 5 there and
            // none in the key, the key gets 5.
            e.intValue = integer(key, "int", data->intValue);
            e.floatValue = number(key, "float", data->floatValue);
            e.stringValue = text(key, "string", data->stringValue);
            e.volume = number(key, "volume", data->volume);
            e.balance = number(key, "balance", data->balance);
            timeline->add(std::move(e));
        }
        animation.add(std::move(timeline));
    }

    // Walks the nesting of skin, slot and attachment that two layouts share, and calls `f` with
    // what lies at the bottom: the keys themselves under "deform", or a set of timelines by type
    // under "attachments".
    template <typename F> void forEachDeform(const Json& skins, F&& f) {
        for (const auto& [skin, slots] : requireObject(skins, "deform").items())
            for (const auto& [slot, attachments] : requireObject(slots, "deform skin " + skin).items())
                for (const auto& [attachment, value] : requireObject(attachments, "deform slot " + slot).items())
                    f(skin, slot, attachment, value);
    }

    // Reads the timelines by section. Names of bones, slots, constraints, skins and events are
    // resolved at once, so a single unknown one fails the whole skeleton and not just this
    // animation.
    void readAnimation(const std::string& name, const Json& map) {
        auto animation = std::make_unique<Animation>(name);
        if (const Json* bones = member(map, "bones"))
            for (const auto& [boneName, timelines] : requireObject(*bones, "bone timelines").items()) {
                int bone = boneIndex(boneName);
                for (const auto& [type, keys] : requireObject(timelines, "bone " + boneName).items())
                    readBoneTimeline(*animation, bone, type, keys);
            }
        if (const Json* slots = member(map, "slots"))
            for (const auto& [slotName, timelines] : requireObject(*slots, "slot timelines").items()) {
                int slot = slotIndex(slotName);
                for (const auto& [type, keys] : requireObject(timelines, "slot " + slotName).items())
                    readSlotTimeline(*animation, slot, type, keys);
            }
        if (const Json* deform = member(map, "deform"))
            forEachDeform(*deform, [&](const std::string& skin, const std::string& slot, const std::string& attachment,
                                       const Json& keys) { readDeform(*animation, skin, slot, attachment, keys); });
        if (const Json* attachments = member(map, "attachments"))
            forEachDeform(*attachments, [&](const std::string& skin, const std::string& slot, const std::string& attachment,
                                            const Json& timelines) {
                // The check that `timelines` is an object happens in this condition, ahead of the
                // second lookup.
                if (const Json* keys = member(requireObject(timelines, "attachment timelines"), "deform"))
                    readDeform(*animation, skin, slot, attachment, *keys);
                if (const Json* keys = member(timelines, "sequence"))
                    readSequenceTimeline(*animation, skin, slot, attachment, *keys);
            });
        if (const Json* ik = member(map, "ik"))
            for (const auto& [constraint, keys] : requireObject(*ik, "ik timelines").items())
                readIkTimeline(*animation, constraintIndex(data_->ikConstraints, "IK", constraint), keys);
        if (const Json* transform = member(map, "transform"))
            for (const auto& [constraint, keys] : requireObject(*transform, "transform timelines").items())
                readTransformTimeline(*animation, constraintIndex(data_->transformConstraints, "Transform", constraint), keys);
        if (const Json* path = member(map, "path"))
            for (const auto& [constraint, timelines] : requireObject(*path, "path timelines").items()) {
                const int index = constraintIndex(data_->pathConstraints, "Path", constraint);
                for (const auto& [type, keys] : requireObject(timelines, "path " + constraint).items())
                    readPathTimeline(*animation, index, type, keys);
            }
        // Both spellings are accepted, and "drawOrder" wins when both are there.
        const Json* drawOrder = member(map, "drawOrder");
        if (!drawOrder)
            drawOrder = member(map, "draworder");
        if (drawOrder)
            readDrawOrder(*animation, *drawOrder);
        if (const Json* events = member(map, "events"))
            readEventKeys(*animation, *events);
        // Called after the last timeline has been added and before the animation joins the
        // skeleton.
        animation->finish();
        data_->animations.push_back(std::move(animation));
    }
};

} // namespace

SkeletonJson::SkeletonJson(std::unique_ptr<AttachmentLoader> loader) : loader_(std::move(loader)) {}

SkeletonJson::~SkeletonJson() = default;

// Returns null on failure, with the reason in error_. The message of an earlier call is cleared
// first, so after a success it is empty.
std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonData(std::string_view json) {
    error_.clear();
    try {
        // Made anew for each call, so no version switch, id count or open link carries over. It
        // borrows the loader, which this object keeps alive.
        Reader reader(loader_.get(), scale);
        return reader.read(json);
    } catch (const Failure& failure) {
        // The half-built skeleton was owned by the Reader and is freed by the time this runs.
        error_ = failure.message;
    } catch (const std::exception& e) {
        error_ = e.what();
    }
    return nullptr;
}

// Sets error_ itself when the file cannot be read; otherwise readSkeletonData resets it and
// reports on the contents.
std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonDataFile(const std::string& path) {
    std::string json;
    if (!readFile(path, json)) {
        error_ = "Unable to read skeleton file: " + path;
        return nullptr;
    }
    return readSkeletonData(json);
}

} // namespace spine
