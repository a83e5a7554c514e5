#pragma once
// The platform's gradient and blending routines (GradientFill, AlphaBlend of
// platform/graphics) as the run-time library "msimg32.dll": after
// RegisterMsImg32Library, loading that name (any letter case, any folder)
// finds them.
void RegisterMsImg32Library();
