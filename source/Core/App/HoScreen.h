#pragma once

// The screen rectangle in design units, set by the application and read by drawing, hit
// testing, cameras and text.
extern float screenLeft;
extern float screenTop;
extern float screenWidth;
extern float screenHeight;
extern float wideScreenWidth;
extern float screenCenterX;
extern float screenCenterY;
// Scale of the graphics set in use (1 for HD, 0.5 for SD, or the game's font scale).
extern float globalScale;
