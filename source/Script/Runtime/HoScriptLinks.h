#pragma once

#include "Core/Base/Values/ESceneLink.h"
#include "Core/Base/Values/EValueKindLifetime.h"

#include <cstdint>

class ESceneElement;
class EValueArray;
class HoScriptFunction;
class HoScriptSignal;
class HoScriptTask;

// The handles of a scene's script records and arrays (see Core/Base/Values/ESceneLink.h): a
// record lives as long as the context that made it, which a scene's clear renews; an array as
// long as the memory it lives in. Records of a context without a scene never end.
uint32_t scriptLifetimeOf(const HoScriptFunction* function);
uint32_t scriptLifetimeOf(const HoScriptTask* task);
uint32_t scriptLifetimeOf(const HoScriptSignal* signal);
uint32_t arrayLifetimeOf(const EValueArray* array);

using HoScriptFunctionLink = ESceneLink<HoScriptFunction, scriptLifetimeOf>;
using HoScriptTaskLink = ESceneLink<HoScriptTask, scriptLifetimeOf>;
using HoScriptSignalLink = ESceneLink<HoScriptSignal, scriptLifetimeOf>;
using EValueArrayLink = ESceneLink<EValueArray, arrayLifetimeOf>;

// An element the script layer keeps (a task's): stamped by the element kind's lifetime hook, as
// a cell holding it is, since the element's class lives in a layer above.
using HoScriptElementLink = ESceneLink<ESceneElement, lifetimeOfKind<ESceneElement, vtElement>>;
