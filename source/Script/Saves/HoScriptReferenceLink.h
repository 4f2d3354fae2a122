#pragma once

class EValue;
class HoScriptScene;

// A function reference that a scene's compiled code held into a scene since torn down: the
// parameter now holds a placeholder number, and relinking finds the function again by name.
// Kept in the list of the scene whose code holds the parameter (HoScriptScene::referenceLinks),
// which owns the records.
struct HoScriptReferenceLink {
    EValue* parameter = nullptr;
    HoScriptScene* scene = nullptr;      // the torn-down scene the function belonged to
    const char* functionName = nullptr;  // interned
};
