#!/usr/bin/python3
# Writes z88_points.dat: a survey whose stations are the 80 points of the
# model space of /usr/share/z88/b16step5.dxf (read by ezdxf), one line, the
# field a smooth function of the position, so that a contour map of it lies
# over the drawing b16step5.dwg loaded as its background.
import math
import os
import ezdxf

doc = ezdxf.readfile('/usr/share/z88/b16step5.dxf')
points = [e.dxf.location for e in doc.modelspace() if e.dxftype() == 'POINT']
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, 'z88_points.dat'), 'w') as out:
    out.write('Line Station East North Field\n')
    for k, p in enumerate(points, 1):
        field = 100 + 10 * math.sin((p.x - 100) / 25) * math.cos((p.y - 125) / 20)
        out.write('1 %d %.6f %.6f %.6f\n' % (k, p.x, p.y, field))
