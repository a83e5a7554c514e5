// Image definitions and image entities.
#include "cad/model/raster/DXFImages.h"

#include "cad/model/database/DXFConverter.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>

namespace {

// Expects forward slashes, so FindImageFile replaces the backslashes first. A ':' in second place
// is enough, so "C:a.png" counts as absolute too.
bool IsAbsolutePath(const std::string& S) { return !S.empty() && (S[0] == '/' || (S.size() > 1 && S[1] == ':')); }

// The picture file of a definition: as named when that exists (a relative
// name counts from the drawing's folder), else by its name in the drawing's
// folder, letter case ignored. Windows separators are accepted.
std::string FindImageFile(const std::string& Path, const std::string& Folder) {
  if (Path.empty()) return {};
  std::string Slashed = Path;
  std::replace(Slashed.begin(), Slashed.end(), '\\', '/');
  // Tested after the slashes are replaced, so a path written with two leading backslashes is
  // caught as well. Returning here also skips the search by bare name in the drawing's folder.
  if (Slashed.rfind("//", 0) == 0) return {};  // network paths are not probed
  if (IsAbsolutePath(Slashed) && FileExists(Slashed)) return Slashed;
  if (Folder.empty()) return {};
  if (!IsAbsolutePath(Slashed)) {
    const std::string Found = FindFileCaseInsensitive(Slashed, Folder);
    if (!Found.empty()) return Found;
  }
  // Last resort: "C:\pics\a.png", when it does not exist, is looked up as "a.png" in Folder.
  const std::string Name = ExtractFileName(Slashed);
  if (Name.empty()) return {};
  return FindFileCaseInsensitive(Name, Folder);
}

}  // namespace

// --- TcdDXFImageDef --------------------------------------------------------------

TcdDXFImageDef::TcdDXFImageDef() : FPicture(std::make_unique<TPicture>()) {}
TcdDXFImageDef::~TcdDXFImageDef() = default;

// A repeated finish starts afresh: the definition is listed once, and the loaded name, the error
// and the graphic are cleared before the search. The TPicture object itself stays, because linked
// image entities hold its raw address; only its graphic changes.
void TcdDXFImageDef::FinishLoading(TcdDXFConverter* Converter) {
  TcdDXFObjectEntity::FinishLoading(Converter);
  if (Converter) {
    FConverter = Converter;
    bool Listed = false;
    for (Integer I = 0; I < Converter->ImageDefCount() && !Listed; ++I) Listed = Converter->ImageDefAt(I) == this;
    if (!Listed) Converter->AddImageDef(this);
  }
  FLoadedFile.clear();
  FLoadError.clear();
  FPicture->SetGraphic(nullptr);
  const std::string Found = FindImageFile(FileName, Converter ? Converter->XrefFolder() : std::string());
  if (Found.empty()) {
    FLoadError = FileName + ": the picture file was not found";
    return;
  }
  // No error of the file reaches the drawing's reader: the image is drawn
  // as a frame.
  try {
    FPicture->LoadFromFile(Found);
    if (auto* Bitmap = dynamic_cast<TBitmap*>(FPicture->Graphic())) {
      // The pixels are taken into Copy while Bitmap still points at the picture's graphic, which
      // SetGraphic then replaces.
      TcdBitmap Copy;
      Copy.CopyFromBitmap(Bitmap);
      FPicture->SetGraphic(&Copy);
    }
    // Set after the last step that can throw, so a failed load leaves it empty.
    FLoadedFile = Found;
  } catch (const std::exception& E) {
    FPicture->SetGraphic(nullptr);
    FLoadError = E.what();
  }
}

// --- TcdDXFImageEnt --------------------------------------------------------------

TcdDXFImageEnt::~TcdDXFImageEnt() {
  // The GDI+ image was made from the picture's metafile handle or bitmap bits, so it is released
  // before the picture.
  FGDIPlusImage.reset();
  FreeOwnPicture();
}

// Clears FPicture only when it points to the own copy, so that it does not dangle; a definition's
// picture is not owned here and stays linked.
void TcdDXFImageEnt::FreeOwnPicture() {
  if (FOwnPicture && FPicture == FOwnPicture.get()) FPicture = nullptr;
  FOwnPicture.reset();
}

std::string TcdDXFImageEnt::GetEntityName() const {
  std::string Name = TcdDXFSolid::GetEntityName();
  if (FPicture && FPicture->Graphic())
    Name += " " + IntToStr(FPicture->Width()) + " x " + IntToStr(FPicture->Height());
  return Name;
}

void TcdDXFImageEnt::FinishLoading(TcdDXFConverter* Converter) {
  FGDIPlusImage.reset();
  if (FThickness != -1.0f) {
    // FPoint1 to FPoint3 are both input and output, so U, V and the size are worked out in locals
    // first. Insertion (10, 20), pixel vectors (0.5, 0) and (0, 0.5) and a size of 200 x 100 give
    // U (100, 0) and V (0, 50), hence Point1 (110, 20), Point3 (110, 70) and Point2 (10, 70).
    const TCADPoint3D Insert = FPoint;
    const Double W = FPoint3.x, H = FPoint3.y;
    const TCADPoint3D U{FPoint1.x * W, FPoint1.y * W, FPoint1.z * W};
    const TCADPoint3D V{FPoint2.x * H, FPoint2.y * H, FPoint2.z * H};
    FPoint1 = {Insert.x + U.x, Insert.y + U.y, Insert.z + U.z};
    FPoint3 = {Insert.x + U.x + V.x, Insert.y + U.y + V.y, Insert.z + U.z + V.z};
    FPoint2 = {Insert.x + V.x, Insert.y + V.y, Insert.z + V.z};
    FThickness = -1.0f;  // the corners are made: a later finish keeps them
  }
  // The corners are world coordinates as read: only the line's part (layer,
  // first edge) is finished.
  TcdDXFLine::FinishLoading(Converter);
}

void TcdDXFImageEnt::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFSolid::AssignEntity(Source);
  const auto* S = dynamic_cast<const TcdDXFImageEnt*>(&Source);
  // A self-assignment must stop here: further down, the own picture would be freed before it is
  // copied.
  if (!S || S == this) return;
  ImageDefHandle = S->ImageDefHandle;
  AppliedRotation = S->AppliedRotation;
  FShared = S->FShared;
  FMonochrome = S->FMonochrome;
  // Carries the mark that the corners are made, so finishing the copy does not scale them a second
  // time.
  FThickness = S->FThickness;
  FreeOwnPicture();
  FPicture = nullptr;
  if (S->FPicture) {
    // An own picture, which may have been turned, is duplicated; a definition's picture is shared
    // by address.
    if (S->FPicture == S->FOwnPicture.get()) {
      FOwnPicture = std::make_unique<TPicture>();
      FOwnPicture->Assign(S->FPicture);
      FPicture = FOwnPicture.get();
    } else {
      FPicture = S->FPicture;
    }
  }
  FGDIPlusImage.reset();
}

void TcdDXFImageEnt::UpdateMonochrome() {
  TGraphic* G = FPicture ? FPicture->Graphic() : nullptr;
  if (auto* B = dynamic_cast<TBitmap*>(G)) FMonochrome = B->Monochrome();
  else if (auto* D = dynamic_cast<TcdBitmap*>(G)) FMonochrome = D->PixelFormat() == pf1bit;
  else FMonochrome = false;
}

void TcdDXFImageEnt::LinkImageDef(TcdDXFConverter* Converter) {
  if (FShared || FPicture || !Converter) return;
  // Set before the search, so an entity whose handle matches nothing, or whose definition holds no
  // usable graphic, does not search again at a later call.
  FShared = true;
  for (Integer I = 0; I < Converter->ImageDefCount(); ++I) {
    TcdDXFEntity* Def = Converter->ImageDefAt(I);
    if (!Def || Def->GetEntityHandle() != ImageDefHandle) continue;
    auto* ImageDef = dynamic_cast<TcdDXFImageDef*>(Def);
    if (!ImageDef) break;
    TPicture* P = ImageDef->Picture();
    FPicture = P && P->Graphic() && !P->Graphic()->Empty() ? P : nullptr;
    UpdateMonochrome();
    break;
  }
}

void TcdDXFImageEnt::RenderToBitmap(TcdBitmap& Target) {
  TGraphic* G = FPicture->Graphic();
  Int64 W = G->Width(), H = G->Height();
  const Int64 Larger = std::max(W, H);
  if (Larger > 4096) {
    // Both sides are scaled by the unchanged Larger: 8192 x 2048 becomes 4096 x 1024. Int64 keeps
    // the product from overflowing, and a side that truncates to 0 (10000 x 1) is raised to 1
    // below.
    W = W * 4096 / Larger;
    H = H * 4096 / Larger;
  }
  W = std::max<Int64>(W, 1);
  H = std::max<Int64>(H, 1);
  TBitmap Bitmap;
  Bitmap.SetPixelFormat(pf24bit);
  Bitmap.SetSize(Integer(W), Integer(H));
  Bitmap.Canvas()->Brush()->SetColor(clWhite);
  Bitmap.Canvas()->FillRect({0, 0, Integer(W), Integer(H)});
  Bitmap.Canvas()->StretchDraw({0, 0, Integer(W), Integer(H)}, G);
  Target.CopyFromBitmap(&Bitmap);
}

// Works on the picture FPicture points to, so converting a shared one changes it for the other
// images of that definition too. A graphic that is already a TcdBitmap is left alone, which makes
// repeated calls cheap.
void TcdDXFImageEnt::ConvertPictureToDIB() {
  if (!FPicture) return;
  TGraphic* G = FPicture->Graphic();
  if (!G || dynamic_cast<TcdBitmap*>(G)) return;
  TcdBitmap Result;
  bool Done = false;
  try {
    if (auto* Bitmap = dynamic_cast<TBitmap*>(G)) {
      const TPixelFormat F = Bitmap->PixelFormat();
      // Device and custom formats are redrawn into 24 bits first; the others are copied directly.
      if (F != pfDevice && F != pfCustom) {
        Result.CopyFromBitmap(Bitmap);
      } else {
        TBitmap Plain;
        Plain.SetPixelFormat(pf24bit);
        Plain.SetSize(Bitmap->Width(), Bitmap->Height());
        Plain.Canvas()->StretchDraw({0, 0, Bitmap->Width(), Bitmap->Height()}, Bitmap);
        Result.CopyFromBitmap(&Plain);
      }
      Done = true;
    } else if (G->ClassType() == TMetafile::StaticClass()) {
      RenderToBitmap(Result);
      Done = true;
    } else {
      TBitmap Plain;
      Plain.Assign(G);
      Result.CopyFromBitmap(&Plain);
      Done = true;
    }
  } catch (const std::exception&) {
    Done = false;
  }
  // Second attempt for a conversion that threw or gave an empty bitmap: the graphic is drawn
  // instead of copied.
  if (!Done || Result.Empty()) {
    try {
      RenderToBitmap(Result);
      Done = true;
    } catch (const std::exception&) {
      Done = false;
    }
  }
  // A picture that cannot be converted keeps its graphic.
  if (Done && !Result.Empty()) FPicture->SetGraphic(&Result);
}

void TcdDXFImageEnt::RotatePicture(Double Angle) {
  if (!FPicture || !FPicture->Graphic()) return;
  // 450 becomes 90, and 359.6 becomes 360, which the next test treats as no turn. An infinite or
  // NaN angle counts as 0.
  const Integer Degrees = std::isfinite(Angle) ? Integer(std::lround(std::fmod(Angle, 360.0))) : 0;
  if ((Degrees / 90) % 4 == 0) {
    ConvertPictureToDIB();
    return;
  }
  // The definition's picture belongs to every image of it: turn a copy.
  if (FPicture != FOwnPicture.get()) {
    auto Own = std::make_unique<TPicture>();
    Own->Assign(FPicture);
    FOwnPicture = std::move(Own);
    FPicture = FOwnPicture.get();
  }
  ConvertPictureToDIB();
  if (auto* B = dynamic_cast<TcdBitmap*>(FPicture->Graphic())) B->Rotate(Degrees);
  // It shows the pixels before the turn; the next CreateGDIPlusImage makes a new one.
  FGDIPlusImage.reset();
}

void TcdDXFImageEnt::CreateGDIPlusImage() {
  if (FGDIPlusImage || !FPicture || !FPicture->Graphic()) return;
  if (auto* M = dynamic_cast<TMetafile*>(FPicture->Graphic())) {
    FGDIPlusImage = std::make_unique<TcdGDIPlusMetaFile>(M->Handle(), false);
  } else {
    // Read before the conversion, since afterwards both cases look alike. Only a one-bit bitmap
    // that was a TcdBitmap already gets the table with 0 as white and 1 as black.
    const bool WasDIB = dynamic_cast<TcdBitmap*>(FPicture->Graphic()) != nullptr;
    ConvertPictureToDIB();
    auto* B = dynamic_cast<TcdBitmap*>(FPicture->Graphic());
    if (!B || B->Empty()) return;
    if (B->PixelFormat() == pf1bit && WasDIB) B->SetColorTable({RGBQUAD{255, 255, 255, 0}, RGBQUAD{0, 0, 0, 0}});
    FGDIPlusImage = TcdGDIPlusBitmap::CreateFromDIB(B->Info(), B->Bits());
  }
  // The first status read is that of the creation, so an image that GDI+ refused, or could not
  // make because the library is absent, is dropped here.
  if (FGDIPlusImage && FGDIPlusImage->GetLastStatus() != gdiplus::GpOk) FGDIPlusImage.reset();
}
