/*
 * Finds the named parts of a skeleton and keeps a skin's attachments in a map sorted by slot and
 * then by key. Lookups by name scan a list from the front, so the first of several equal names
 * wins, and a miss gives null. The results point into the owning containers, so growing the list
 * of bones, slots or events can leave them dangling.
 */
#include "Platform/Spine/SkeletonData.h"

#include "Platform/Spine/Animation.h"

namespace spine {

void Skin::add(int slotIndex, std::string key, std::unique_ptr<Attachment> attachment) {
    attachments_[{slotIndex, std::move(key)}] = std::move(attachment);
}

Attachment* Skin::find(int slotIndex, std::string_view key) const {
    auto it = attachments_.find(std::pair<int, std::string_view>(slotIndex, key));
    return it == attachments_.end() ? nullptr : it->second.get();
}

const std::string* Skin::keyOf(int slotIndex, const Attachment* attachment) const {
    // An empty key sorts before the others, so the search lands on the slot's first entry and the
    // walk ends at the next slot.
    for (auto it = attachments_.lower_bound(std::pair<int, std::string_view>(slotIndex, std::string_view()));
         it != attachments_.end() && it->first.first == slotIndex; ++it)
        if (it->second.get() == attachment)
            return &it->first.second;
    return nullptr;
}

// Defined here because the header only declares Animation, while destroying its unique_ptr list
// needs the whole type.
SkeletonData::SkeletonData() = default;
SkeletonData::~SkeletonData() = default;

namespace {
template <typename T> T* findByName(std::vector<T>& items, std::string_view name) {
    for (T& item : items)
        if (item.name == name)
            return &item;
    return nullptr;
}
} // namespace

BoneData* SkeletonData::findBone(std::string_view name) { return findByName(bones, name); }
SlotData* SkeletonData::findSlot(std::string_view name) { return findByName(slots, name); }

Skin* SkeletonData::findSkin(std::string_view name) const {
    for (const auto& skin : skins)
        if (skin->name() == name)
            return skin.get();
    return nullptr;
}

const EventData* SkeletonData::findEvent(std::string_view name) const {
    for (const EventData& event : events)
        if (event.name == name)
            return &event;
    return nullptr;
}

Animation* SkeletonData::findAnimation(std::string_view name) const {
    for (const auto& animation : animations)
        if (animation->name() == name)
            return animation.get();
    return nullptr;
}

} // namespace spine
