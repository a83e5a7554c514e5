// The painters of raster images, OLE frames and viewports. They draw nothing
// yet: the drawing's lines, curves, polylines, meshes, fills and texts show
// without them.
#include "cad/io/DXFImage.h"

void TcdDXFImage::PaintImageEntity(TcdDXFEntity*) {}

void TcdDXFImage::PaintOleFrame(TcdDXFEntity*) {}

Integer TcdDXFImage::PaintViewport(TcdDXFEntity*) { return 0; }

void TcdDXFImage::EndViewport(TcdDXFEntity*) {}
