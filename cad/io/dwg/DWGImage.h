#pragma once
// The binary drawing as a picture: TcdDXFImage's loading, layouts, sizes and
// painting over a drawing the DWG reader fills. Nothing is written back but
// the bytes of the loaded file. Its file extensions join the picture
// registry once objects decode into entities; until then the picture is made
// directly.
#include "cad/io/DXFImage.h"

// The clipboard format of DWG pictures (private format "Halvesk DWG Image"),
// registered with the system on first use.
Word DWGClipboardFormat();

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
};
