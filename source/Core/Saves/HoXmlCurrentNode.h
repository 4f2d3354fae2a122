#pragma once

#include "Core/Saves/HoXmlArchive.h"

// Makes a node current while a nested record transfers, then puts the previous one back.
class HoXmlCurrentNode {
public:
    HoXmlCurrentNode(HoXmlArchive& archive, pugi::xml_node node) : archive_(archive), saved_(archive.currentNode()) {
        archive.setCurrentNode(node);
    }
    ~HoXmlCurrentNode() { archive_.setCurrentNode(saved_); }
    HoXmlCurrentNode(const HoXmlCurrentNode&) = delete;
    HoXmlCurrentNode& operator=(const HoXmlCurrentNode&) = delete;

private:
    HoXmlArchive& archive_;
    pugi::xml_node saved_;
};
