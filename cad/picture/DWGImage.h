#pragma once
// The binary drawing as a picture: TcdDXFImage's loading, layouts, sizes and
// painting over a drawing the DWG reader fills. Nothing is written back but
// the bytes of the loaded file. "dwg" and "dwt" join the picture registries
// with RegisterDWGImageClass.
#include "cad/picture/DXFImage.h"

// The clipboard format of DWG pictures (private format "Halvesk DWG Image"),
// registered with the system on first use.
Word DWGClipboardFormat();

// Registers ".dwg" and ".dwt" with TPicture (picture dialogs, backgrounds)
// and the model's picture registry, after the DXF picture's registration.
void RegisterDWGImageClass();
void UnregisterDWGImageClass();

class TcdDWGImage : public TcdDXFImage {
  SURVEY_CLASS(TcdDWGImage, TcdDXFImage)
public:
  TcdDWGImage();
  // A TcdDWGConverter; the picture takes the DWG clipboard format.
  TcdDXFConverter* NewConverter() override;

protected:
  // Versions, damaged files and unreadable objects as the reader reports
  // them; the progress of the object loop in percent.
  void ReadConverterSource(TcdDXFConverter* Target) override;
  bool ReadsSourceInPieces() const override { return false; }
};
