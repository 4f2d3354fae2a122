#pragma once

// Lets values of functions, tasks, signals, variables and script objects name what they point
// at, in text forms and saves. Every context installs it; only the first call does anything.
void installScriptValueNames();
