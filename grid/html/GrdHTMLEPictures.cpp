// Pictures in cell mark-up: image tags naming pictures of the container, of
// the address cache, of the grid's image list or the desktop's file icons,
// and the body background tiled behind the text.
#include "grid/html/GrdHTMLEInternal.h"

#include "platform/graphics/Gdi.h"
#include "platform/services/FileIcons.h"

#include <algorithm>

using namespace html;

namespace {

Integer Scaled(Integer V, Integer Dpi) { return static_cast<Integer>(Int64(V) * Dpi / 96); }

bool IsNumber(const std::string& S) {
  if (S.empty()) return false;
  return std::all_of(S.begin(), S.end(), [](char C) { return C >= '0' && C <= '9'; });
}

// A picture of the container (names without ":") or of the cache (names
// holding "://", loaded on first use). Lookups go by the name in capitals;
// a file keeps its own spelling for loading.
THTMLPicture* FindPicture(const std::string& Name, const THtmlRenderOptions& O) {
  const std::string Key = Upper(Name);
  if (Name.find(':') == std::string::npos) return O.Pictures ? O.Pictures->PictureByName(Key) : nullptr;
  if (Name.find("://") == std::string::npos || !O.PictureCache) return nullptr;
  if (THTMLPicture* P = O.PictureCache->PictureByAddress(Key)) return P;
  THTMLPicture* P = O.PictureCache->NewPicture();
  P->SetAsynch(false);
  P->LoadFromAddress(Name);
  return O.PictureCache->PictureByAddress(Key);
}

// An image of a list drawn stretched by the print scale.
void DrawListImage(TCanvas* C, TCustomImageList* List, Integer Index, Integer X, Integer Y,
                   const THtmlRenderOptions& O) {
  if (!O.Print) {
    List->Draw(C, X, Y, Index, true);
    return;
  }
  TBitmap B(List->Width(), List->Height());
  List->GetBitmap(Index, &B);
  C->StretchDraw({X, Y, X + static_cast<Integer>(List->Width() * O.ResFactor),
                  Y + static_cast<Integer>(List->Height() * O.ResFactor)},
                 &B);
}

}  // namespace

bool HtmlImage(TCanvas* C, const std::string& Tag, const std::string& UpperTag, THtmlImagePlace& P,
               const THtmlRenderOptions& O, THtmlRenderResult& R, bool Draw, bool Second, TColor CellBack,
               const std::string& AnchorValue, bool& Hit) {
  std::string Name, Alt, V;
  AttrValue(Tag, 2, "SRC", Name);
  if (AttrValue(Tag, 2, "ALT", Alt) && P.ImageNo == P.HoveredImage) Name = Alt;
  const Integer WAttr = AttrValue(UpperTag, 2, "WIDTH", V) ? Number(V, 32767) : 0;
  const Integer HAttr = AttrValue(UpperTag, 2, "HEIGHT", V) ? Number(V, 32767) : 0;
  HDC Dc = C->Handle();
  const Integer DpiX = std::max(1, GetDeviceCaps(Dc, LOGPIXELSX)), DpiY = std::max(1, GetDeviceCaps(Dc, LOGPIXELSY));
  Integer W = 0, H = 0;
  const std::string UName = Upper(Name);
  if (UName.rfind("IDX:", 0) == 0) {
    const std::string Num = Name.substr(4);
    const Integer Index = IsNumber(Num) ? Number(Num, 0x7FFFFFFF) : -1;
    // A negative or unreadable index, or one past the list, shows nothing.
    if (O.Images && Index >= 0 && Index < O.Images->Count()) {
      W = Scaled(O.Images->Width(), DpiX);
      H = Scaled(O.Images->Height(), DpiY);
      if (Draw) DrawListImage(C, O.Images, Index, P.PenX, P.LineTop, O);
    }
  } else if (UName.rfind("SSYS:", 0) == 0 || UName.rfind("LSYS:", 0) == 0) {
    const bool Small = UName[0] == 'S';
    const std::string What = Name.substr(5);
    TCustomImageList* List = SystemImageList(Small);
    const Integer Index = What.empty() ? 0 : IsNumber(What) ? Number(What, 0x7FFFFFFF) : SystemIconIndex(What, Small);
    if (Index >= 0 && Index < List->Count()) {
      W = Scaled(List->Width(), DpiX);
      H = Scaled(List->Height(), DpiY);
      if (Draw) DrawListImage(C, List, Index, P.PenX, P.LineTop, O);
    }
  } else if (THTMLPicture* Pic = FindPicture(Name, O); Pic && !Pic->IsPictureEmpty()) {
    const bool Sized = WAttr >= 1 && HAttr >= 1;
    if (Draw) {
      if (Sized) {
        C->StretchDraw({P.PenX, P.LineTop, P.PenX + WAttr, P.LineTop + HAttr}, Pic->Decoded());
      } else {
        if (Pic->CountFrames() > 1) {
          // Frames smaller than the screen leave the rest in the cell's colour.
          const TBrushStyle St = C->Brush()->Style();
          const TColor Bc = C->Brush()->Color();
          C->Brush()->SetStyle(bsSolid);
          C->Brush()->SetColor(CellBack);
          C->FillRect({P.PenX, P.LineTop, P.PenX + Pic->FullWidth(), P.LineTop + Pic->FullHeight()});
          C->Brush()->SetColor(Bc);
          C->Brush()->SetStyle(St);
        }
        Pic->PaintInRect(C, {P.PenX + Pic->FrameLeft(), P.LineTop + Pic->FrameTop(), P.PenX + Pic->FrameLeft() + Pic->ReportWidth(),
                             P.LineTop + Pic->FrameTop() + Pic->ReportHeight()});
      }
    }
    W = Scaled(Sized ? WAttr : Pic->FullWidth(), DpiX);
    H = Scaled(Sized ? HAttr : Pic->FullHeight(), DpiY);
  }
  // An image inside an anchor under the point is a hit and shows its hover picture.
  if (P.InAnchor && P.PenX < O.X && O.X < P.PenX + W && P.LineTop < O.Y && O.Y < P.LineTop + H) {
    R.AnchorVal = AnchorValue;
    Hit = true;
    P.HoveredImage = P.ImageNo;
  }
  if (!Second && P.PenX + W > P.LineRight && W < P.LineRight - P.LineLeft) return true;
  P.PenX += W;
  P.Used += W;
  P.LineHeight = std::max(P.LineHeight, H);
  return false;
}

void DrawBodyBackground(TCanvas* C, const TRect& Rect, const std::string& Name, const THtmlRenderOptions& O) {
  THTMLPicture* Pic = FindPicture(Name, O);
  if (!Pic || Pic->IsPictureEmpty()) return;
  const Integer W = Pic->ReportWidth(), H = Pic->ReportHeight();
  if (W <= 0 || H <= 0) return;
  HDC Dc = C->Handle();
  SaveDC(Dc);
  IntersectClipRect(Dc, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
  for (Integer Y = Rect.Top; Y < Rect.Bottom; Y += H)
    for (Integer X = Rect.Left; X < Rect.Right; X += W) Pic->PaintInRect(C, {X, Y, X + W, Y + H});
  RestoreDC(Dc, -1);
}
