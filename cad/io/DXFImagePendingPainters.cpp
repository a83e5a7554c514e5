// The painters of texts, raster images, OLE frames and viewports. They draw
// nothing yet: the drawing's lines, curves, polylines, meshes and fills show
// without them.
#include "cad/io/DXFImage.h"

void TcdDXFImage::PaintText(TcdDXFEntity*) {}

void TcdDXFImage::PaintImageEntity(TcdDXFEntity*) {}

void TcdDXFImage::PaintOleFrame(TcdDXFEntity*) {}

Integer TcdDXFImage::PaintViewport(TcdDXFEntity*) { return 0; }

void TcdDXFImage::EndViewport(TcdDXFEntity*) {}
