#pragma once
// What the web map tests share: pictures as the service sends them (GIF
// bytes of a drawn bitmap), blank road maps, and the stored forms of the
// views registered once.
#include "views/ViewsResources.h"

#include "platform/classes/Streams.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Picture.h"

#include <memory>
#include <string>

inline std::string GifBytes(TBitmap* B) {
  TGIFImage Gif;
  Gif.Assign(B);
  TMemoryStream S;
  Gif.SaveToStream(&S);
  return std::string(static_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size()));
}

// A white 24-bit picture.
inline std::unique_ptr<TBitmap> BlankPicture(Integer W, Integer H) {
  auto B = std::make_unique<TBitmap>();
  B->SetPixelFormat(pf24bit);
  B->SetSize(W, H);
  B->Canvas()->Brush()->SetColor(clWhite);
  B->Canvas()->FillRect({0, 0, W, H});
  return B;
}

inline void RegisterViewForms() {
  static bool Registered = false;
  if (Registered) return;
  Application->Initialize();
  RegisterFormsClasses();
  RegisterStdControlsClasses();
  RegisterViewsResources();
  Registered = true;
}
