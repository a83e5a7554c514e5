#pragma once
// The canonical text of a filled drawing database, the form in which the
// DXF reader's result is compared with ezdxf's reading of the same file
// (tests/cad/io/ezdxf_dump.py writes the same text from ezdxf,
// compare_dumps.py compares the two):
//
//   E <handle or -> <KIND> <layer>     one per model-space entity, in file
//                                      order (by where its text began); then
//                                      the hatches of the blocks (not counted)
//   P <x> <y> <z>                      its defining points
//   N <value>                          its defining numbers
//   T <text>                           its texts (UTF-8)
//   K <rrggbb>                         its colour, when a colour (not by layer or block)
//   C <KIND> <count>                   entities by kind, sorted by kind
//   L <LAYER>                          layer names, upper-cased, sorted
//   Y <LAYER> <rrggbb>                 a layer's colour of its own
//   G curved|straight                  whether the extents hold curves
//   X <x1> <y1> <z1> <x2> <y2> <z2>    model-space extents (minimum, then
//                                      maximum), texts left out; "X empty";
//                                      dimensions whose block the drawing
//                                      built are left out too (ezdxf has no
//                                      geometry for them)
//   XB <x1> ... <z2>                   the same with those dimensions, when
//                                      there are any
//
// Numbers have 17 significant digits. The extents are those of the drawn
// geometry with block references expanded: curve points, corners and
// positions, without texts, viewports and ACIS bodies.
#include <string>

class TcdDXFConverter;
class TcdDXFEntity;

// The kind an entity is compared as ("LINE", "POLYLINE", "3DFACE"; "KIND<n>"
// for codes without a DXF name).
std::string DxfDumpKindName(const TcdDXFEntity& Entity);

// The canonical text of the model layout of a finished drawing.
std::string DumpDxfDrawing(TcdDXFConverter& Converter);
