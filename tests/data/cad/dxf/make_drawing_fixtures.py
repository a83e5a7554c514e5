#!/usr/bin/python3
"""Writes the drawings of the reader's cross-check with ezdxf for what a
drawing holds beyond the plain kinds: dimensions of every form, multiple
inserts, true colours and traces.

  dims_bare.dxf       a dimension of each form (linear, radius, diameter,
                      angle of two lines, angle of three points, arc length,
                      ordinates along x and y) without its block: the
                      reader builds each one
  dims_rendered.dxf   the same dimensions (same handles) with the blocks
                      ezdxf's render() made: the twin that ezdxf's side of
                      the cross-check reads for dims_bare.dxf
  colours_arrays.dxf  true colours on entities and a layer, a 3 x 4
                      multiple insert (rotated and scaled), traces
  dims_styled_bare.dxf, dims_styled_rendered.dxf
                      the same pair for dimensions whose style or override
                      sets a decimal comma, the arrowheads (the drawing
                      carries their blocks, as ezdxf writes them) and the
                      text along a vertical or sloped dimension line

Run with the system's python3 (it has ezdxf); the files are written beside
this script ("styled" writes the last pair only):

    /usr/bin/python3 tests/data/cad/dxf/make_drawing_fixtures.py [styled]
"""
import os
import sys

import ezdxf

HERE = os.path.dirname(os.path.abspath(__file__))
STYLE = "SITE"


def dimension_drawing():
    # Each dimension's location point (base) lies on its dimension line or
    # arc, inside the angle measured, as drawing programs store it.
    doc = ezdxf.new("R2010", setup=False)
    doc.dimstyles.new(STYLE, dxfattribs={
        "dimasz": 0.25, "dimtxt": 0.25, "dimexe": 0.375, "dimexo": 0.125, "dimgap": 0.1,
        "dimtad": 0, "dimtix": 0, "dimblk": "", "dimdec": 4, "dimadec": 4, "dimzin": 0})
    msp = doc.modelspace()
    attribs = {"layer": "DIMS"}
    dims = [
        msp.add_linear_dim(base=(10, 6), p1=(0, 0), p2=(10, 0), dimstyle=STYLE, dxfattribs=attribs),
        msp.add_radius_dim(center=(20, 0), radius=5, angle=30, location=(27, 4), dimstyle=STYLE,
                           dxfattribs=attribs),
        msp.add_radius_dim(center=(35, 0), radius=5, angle=60, location=(36, 1), dimstyle=STYLE,
                           dxfattribs=attribs),
        msp.add_diameter_dim(center=(50, 0), radius=5, angle=30, location=(57, 4), dimstyle=STYLE,
                             dxfattribs=attribs),
        msp.add_angular_dim_2l(base=(67.4, 3), line1=((60, 0), (66, 6)), line2=((60, 0), (70, 0)),
                               dimstyle=STYLE, dxfattribs=attribs),
        msp.add_angular_dim_3p(base=(87.391, 3.061), center=(80, 0), p1=(90, 0), p2=(86, 6), dimstyle=STYLE,
                               dxfattribs=attribs),
        msp.add_arc_dim_3p(base=(107.391, 3.061), center=(100, 0), p1=(110, 0), p2=(106, 6), dimstyle=STYLE,
                           dxfattribs=attribs),
        msp.add_ordinate_x_dim(feature_location=(120, 3), offset=(0, 5), origin=(118, 0), dimstyle=STYLE,
                               dxfattribs=attribs),
        msp.add_ordinate_y_dim(feature_location=(130, 3), offset=(5, 0), origin=(118, 0), dimstyle=STYLE,
                               dxfattribs=attribs),
    ]
    return doc, dims


def styled_dimension_drawing():
    doc = ezdxf.new("R2010", setup=False)
    base = {"dimasz": 0.25, "dimtxt": 0.25, "dimexe": 0.375, "dimexo": 0.125, "dimgap": 0.1, "dimtad": 0,
            "dimtix": 0, "dimdec": 2, "dimadec": 2, "dimzin": 0, "dimazin": 0}
    comma = doc.dimstyles.new("COMMA", dxfattribs=dict(base, dimdsep=ord(","), dimtih=0, dimtoh=0))
    comma.set_arrows(blk="OBLIQUE")
    dots = doc.dimstyles.new("DOTS", dxfattribs=dict(base, dimsah=1))
    dots.set_arrows(blk1="DOT", blk2="OPEN30")
    doc.dimstyles.new("PLAIN", dxfattribs=base)
    msp = doc.modelspace()
    attribs = {"layer": "DIMS"}
    dims = [
        msp.add_linear_dim(base=(3, 0), p1=(0, 0), p2=(0, 12.3456), angle=90, dimstyle="COMMA",
                           dxfattribs=attribs),
        msp.add_aligned_dim(p1=(10, 0), p2=(16, 8), distance=1, dimstyle="COMMA", dxfattribs=attribs),
        msp.add_linear_dim(base=(20, 3), p1=(20, 0), p2=(32.5, 0), dimstyle="DOTS", dxfattribs=attribs),
        msp.add_linear_dim(base=(40, 3), p1=(40, 0), p2=(52.5, 0), dimstyle="PLAIN", dxfattribs=attribs,
                           override={"dimblk": "CLOSEDBLANK", "dimdsep": ord(",")}),
        msp.add_angular_dim_3p(base=(67, 3), center=(60, 0), p1=(70, 0), p2=(66, 6), dimstyle="DOTS",
                               dxfattribs=attribs),
    ]
    return doc, dims


def write_twins(doc, dims, rendered, bare):
    for d in dims:
        d.render()
    doc.saveas(rendered)
    # The same drawing without the blocks: each dimension keeps its points
    # and its text point, as a drawing written without blocks has them.
    for d in dims:
        name = d.dimension.dxf.geometry
        d.dimension.dxf.discard("geometry")
        doc.blocks.delete_block(name, safe=False)
    doc.saveas(bare)


def colours_arrays():
    doc = ezdxf.new("R2010", setup=False)
    orange = doc.layers.new("ORANGE", dxfattribs={"color": 30})
    orange.rgb = (255, 128, 0)
    msp = doc.modelspace()
    line = msp.add_line((0, 0), (10, 0), dxfattribs={"color": 7})
    line.rgb = (0, 160, 80)
    msp.add_line((0, 2), (10, 2), dxfattribs={"layer": "ORANGE"})
    circle = msp.add_circle((15, 0), 2, dxfattribs={"color": 1})
    circle.rgb = (20, 40, 200)
    block = doc.blocks.new("CELL", base_point=(0, 0))
    block.add_line((0, 0), (1, 0))
    block.add_line((0, 0), (0, 1))
    block.add_circle((0.5, 0.5), 0.25)
    grid = msp.add_blockref("CELL", (30, 0), dxfattribs={"rotation": 30, "xscale": 2, "yscale": 2})
    grid.grid(size=(3, 4), spacing=(5, 3))
    msp.add_blockref("CELL", (30, -10))
    msp.add_trace([(0, 10), (4, 10), (0, 13), (4, 13)])
    msp.add_trace([(10, 10), (14, 10), (10, 12), (14, 14)], dxfattribs={"layer": "ORANGE"})
    return doc


def main():
    written = []
    if sys.argv[1:] != ["styled"]:
        doc, dims = dimension_drawing()
        rendered, bare = os.path.join(HERE, "dims_rendered.dxf"), os.path.join(HERE, "dims_bare.dxf")
        write_twins(doc, dims, rendered, bare)
        arrays = os.path.join(HERE, "colours_arrays.dxf")
        colours_arrays().saveas(arrays)
        written += [bare, rendered, arrays]
    doc, dims = styled_dimension_drawing()
    rendered, bare = os.path.join(HERE, "dims_styled_rendered.dxf"), os.path.join(HERE, "dims_styled_bare.dxf")
    write_twins(doc, dims, rendered, bare)
    written += [bare, rendered]
    for p in written:
        print(p, os.path.getsize(p))
    return 0


if __name__ == "__main__":
    sys.exit(main())
