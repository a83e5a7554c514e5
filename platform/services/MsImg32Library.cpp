/*
 * Registers the platform's GradientFill and AlphaBlend under the name msimg32.dll, so that code
 * looking them up by name gets these functions.
 */
#include "platform/services/MsImg32Library.h"

#include "platform/graphics/Gdi.h"
#include "platform/services/DynamicLibraries.h"

void RegisterMsImg32Library() {
  if (PlatformLibraryExists("msimg32.dll")) return;
  using TGradientFill = bool (*)(HDC, const TRIVERTEX*, Cardinal, const void*, Cardinal, Cardinal);
  using TAlphaBlend = bool (*)(HDC, Integer, Integer, Integer, Integer, HDC, Integer, Integer, Integer, Integer,
                               BLENDFUNCTION);
  // The typed pointers make the compiler check both signatures before the cast to void* drops
  // them.
  TGradientFill Gradient = &GradientFill;
  TAlphaBlend Blend = &AlphaBlend;
  RegisterPlatformLibrary("msimg32.dll", {{"GradientFill", reinterpret_cast<void*>(Gradient)},
                                          {"AlphaBlend", reinterpret_cast<void*>(Blend)}});
}
