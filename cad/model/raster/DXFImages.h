#pragma once
// Raster images of a drawing: an image definition names a picture file and
// holds the loaded picture; an image entity places a definition's picture on
// a parallelogram. The picture of the drawing links each entity to its
// definition on the first paint, turns the picture into a GDI+ image, turns
// it by multiples of 90 degrees and tests it for monochrome.
//
// The definition's picture is shared by every entity of that definition; an
// entity that turns its picture first takes a copy of its own (the pixels are
// copied only then), so that images of one definition placed at different
// angles each draw at their own.
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/raster/CADBitmap.h"
#include "cad/model/raster/CADGdiPlus.h"
#include "platform/graphics/Picture.h"

#include <memory>
#include <string>

class TcdDXFImageDef : public TcdDXFObjectEntity {
public:
  TcdDXFImageDef();
  ~TcdDXFImageDef() override;
  const char* ClassName() const override { return "TcdDXFImageDef"; }
  // Joins the drawing's image definitions (once) and loads the file: as
  // named when it exists, else by its name (any letter case; with a relative
  // path, that path first) in the drawing's folder. The process's current
  // folder is never searched. A bitmap becomes a TcdBitmap. A file that is
  // missing or fails to load leaves the picture empty (LoadError tells why).
  void FinishLoading(TcdDXFConverter* Converter) override;

  TPicture* Picture() const { return FPicture.get(); }
  // The file path as read (DXF group 1), and the file loaded ("" when none).
  std::string FileName;
  const std::string& LoadedFile() const { return FLoadedFile; }
  // Why the picture is empty: the file was not found, or the reader's
  // message naming the file. Empty after a successful load.
  const std::string& LoadError() const { return FLoadError; }

private:
  std::unique_ptr<TPicture> FPicture;
  std::string FLoadedFile, FLoadError;
};

class TcdDXFImageEnt : public TcdDXFSolid {
public:
  TcdDXFImageEnt() = default;
  ~TcdDXFImageEnt() override;
  const char* ClassName() const override { return "TcdDXFImageEnt"; }
  TCADEntityKind GetEntityKind() const override { return CADKindImageEnt; }
  // The class's name; with a picture, followed by " <width> x <height>".
  std::string GetEntityName() const override;
  // As read, Point is the insertion point, Point1 the U vector of one pixel,
  // Point2 the V vector, Point3 the size in pixels. The first finish turns
  // them into the corners bottom-left (Point), bottom-right (Point1),
  // top-right (Point3) and top-left (Point2); later ones keep them.
  void FinishLoading(TcdDXFConverter* Converter) override;
  void AssignEntity(const TcdDXFEntity& Source) override;

  // Once per entity: the picture of the definition whose handle is
  // ImageDefHandle (none when that holds no graphic or an empty one).
  void LinkImageDef(TcdDXFConverter* Converter);
  // The GDI+ image of the picture, made once; released again when GDI+
  // refuses it (the painter then draws without GDI+).
  void CreateGDIPlusImage();
  // Makes the picture's graphic a TcdBitmap (metafiles and anything that
  // cannot be copied are drawn into one, at most 4096 pixels on the longer
  // side). When even that fails, the graphic stays as it was.
  virtual void ConvertPictureToDIB();
  // ConvertPictureToDIB, then turns the bitmap by Angle (rounded; multiples
  // of 90 degrees), on the entity's own copy of a shared picture.
  void RotatePicture(Double Angle);
  virtual bool KeepsStreamImage() const { return false; }

  TPicture* Picture() const { return FPicture; }
  TcdGDIPlusImage* GDIPlusImage() const { return FGDIPlusImage.get(); }
  void ReleaseGDIPlusImage() { FGDIPlusImage.reset(); }
  bool Shared() const { return FShared; }
  bool Monochrome() const { return FMonochrome; }
  Integer ImageDefHandle = CADNoHandle;
  // The rotation the painter has applied to the picture (degrees).
  Double AppliedRotation = 0;

private:
  void UpdateMonochrome();
  // Draws the graphic into a 24-bit bitmap (longer side at most 4096) and
  // copies it into Target.
  void RenderToBitmap(TcdBitmap& Target);
  void FreeOwnPicture();
  TPicture* FPicture = nullptr;
  std::unique_ptr<TPicture> FOwnPicture;  // FPicture when not shared
  std::unique_ptr<TcdGDIPlusImage> FGDIPlusImage;
  bool FMonochrome = false;
  bool FShared = false;
};
