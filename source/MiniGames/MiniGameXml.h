#pragma once

#include <pugixml.hpp>

// The first text or character-data child of node: what the mini-games' documents count as an
// element's text (markup inside it is not read). Empty when there is none.
inline const char* firstXmlText(pugi::xml_node node) {
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            return child.value();
    return "";
}
