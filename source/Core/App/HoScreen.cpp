/*
 * Defines the shared screen globals, all zero except the scale of 1.
 */
#include "Core/App/HoScreen.h"

float screenLeft = 0;
float screenTop = 0;
float screenWidth = 0;
float screenHeight = 0;
float wideScreenWidth = 0;
float screenCenterX = 0;
float screenCenterY = 0;
float globalScale = 1;
