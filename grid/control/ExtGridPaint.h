#pragma once
// Helpers of the cell painter that the grid's measuring and hints share:
// the mark-up settings of a cell, alignment formats, right-to-left mirroring.
#include "grid/control/ExtStringGrid.h"
#include "grid/html/GrdHTMLE.h"

// The mark-up renderer's settings for a cell of the grid: its pictures,
// image list, link colour and wrapping.
inline THtmlRenderOptions CellHtmlOptions(TExtStringGrid* G, TColor LinkColor) {
  THtmlRenderOptions O;
  O.Pictures = G->PictureContainer();
  O.PictureCache = G->PictureCache();
  O.Images = G->GridImages();
  O.URLColor = LinkColor;
  O.WordWrap = !G->EnhTextSize();
  return O;
}

// The text-format values of the horizontal and vertical alignments.
inline Cardinal HAlignFormat(TAlignment A) {
  return A == taRightJustify ? DT_RIGHT : A == taCenter ? DT_CENTER : DT_LEFT;
}
inline Cardinal VAlignFormatOf(TVAlignment A) {
  return A == vtaCenter ? DT_VCENTER : A == vtaBottom ? DT_BOTTOM : DT_TOP;
}

// A cell laid out right to left: left and right change places, and a
// graphic before the text stands after it on screen (centred and full
// graphics stay).
inline TAlignment MirroredAlignment(TAlignment A) {
  return A == taLeftJustify ? taRightJustify : A == taRightJustify ? taLeftJustify : A;
}
inline TCellHAlign MirroredGraphicAlign(TCellHAlign A) {
  switch (A) {
    case haLeft: return haRight;
    case haRight: return haLeft;
    case haBeforeText: return haAfterText;
    case haAfterText: return haBeforeText;
    default: return A;
  }
}
