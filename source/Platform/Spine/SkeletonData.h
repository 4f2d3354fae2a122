#pragma once

#include "Platform/Spine/Attachments.h"
#include "Platform/Spine/ConstraintData.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spine {

class Animation;

// How much of its parent's transform a bone takes over.
enum class TransformMode { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };
enum class BlendMode { Normal, Additive, Multiply, Screen };

// Setup pose of a bone. Parents always come before their children.
struct BoneData {
    std::string name;
    int index = 0;
    int parent = -1;
    float length = 0;
    float x = 0, y = 0, rotation = 0;
    float scaleX = 1, scaleY = 1;
    float shearX = 0, shearY = 0;
    TransformMode transformMode = TransformMode::Normal;
};

struct SlotData {
    std::string name;
    int index = 0;
    int bone = 0;
    Color color;
    std::string attachmentName;
    BlendMode blendMode = BlendMode::Normal;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    std::string audioPath;
    float volume = 1, balance = 0;
};

// Attachments by slot and key: the name the skin gives the attachment, which slots' setup
// attachments, attachment keys and linked meshes use. The attachment's own name may differ (it
// names the atlas region).
class Skin {
public:
    explicit Skin(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    void add(int slotIndex, std::string key, std::unique_ptr<Attachment> attachment);
    Attachment* find(int slotIndex, std::string_view key) const;
    // The key under which the skin holds the attachment in that slot; null when it does not.
    const std::string* keyOf(int slotIndex, const Attachment* attachment) const;
    // Every attachment, in slot order and then by key.
    template <typename F> void forEach(F&& f) const {
        for (const auto& [key, attachment] : attachments_)
            f(key.first, *attachment);
    }

    // Names of the constraints that act only while this skin is on.
    std::vector<std::string> constraints;

private:
    struct KeyLess {
        using is_transparent = void;
        template <typename A, typename B> bool operator()(const A& a, const B& b) const {
            return a.first != b.first ? a.first < b.first : std::string_view(a.second) < std::string_view(b.second);
        }
    };
    std::string name_;
    std::map<std::pair<int, std::string>, std::unique_ptr<Attachment>, KeyLess> attachments_;
};

// Everything read from one skeleton file; shared by every skeleton made from it.
class SkeletonData {
public:
    SkeletonData();
    ~SkeletonData();
    SkeletonData(const SkeletonData&) = delete;
    SkeletonData& operator=(const SkeletonData&) = delete;

    std::string version;
    float x = 0, y = 0, width = 0, height = 0;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::unique_ptr<Skin>> skins;
    Skin* defaultSkin = nullptr;
    std::vector<EventData> events;
    std::vector<std::unique_ptr<Animation>> animations;
    std::vector<IkConstraintData> ikConstraints;
    std::vector<TransformConstraintData> transformConstraints;
    std::vector<PathConstraintData> pathConstraints;

    BoneData* findBone(std::string_view name);
    SlotData* findSlot(std::string_view name);
    Skin* findSkin(std::string_view name) const;
    const EventData* findEvent(std::string_view name) const;
    Animation* findAnimation(std::string_view name) const;
};

} // namespace spine
