#pragma once

// The process entry's only work: build the application, run it, tear it down.
void runGame();
