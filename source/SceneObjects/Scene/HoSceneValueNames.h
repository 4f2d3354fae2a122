#pragma once

// Lets values of elements, groups and scenes name what they point at, in text forms and saves
// (an element as its scene's full name and its own). Every scene installs it; only the first
// call does anything.
void installSceneValueNames();
