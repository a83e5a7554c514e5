"""What the two dimension reference scripts share: how a dimension of each
kind is added through python3-ezdxf and how its groups are written."""

# The dimension's own groups the drawing needs (no block name: the model
# builds the block).
POINTS = [("defpoint", 10), ("text_midpoint", 11), ("defpoint2", 13), ("defpoint3", 14),
          ("defpoint4", 15), ("defpoint5", 16)]


def add(msp, kind, args, style, override):
    if kind == "linear":
        return msp.add_linear_dim(dimstyle=style, override=override, **args)
    if kind == "aligned":
        return msp.add_aligned_dim(dimstyle=style, override=override, **args)
    if kind == "radius":
        return msp.add_radius_dim(dimstyle=style, override=override, **args)
    if kind == "diameter":
        return msp.add_diameter_dim(dimstyle=style, override=override, **args)
    if kind == "angle3p":
        return msp.add_angular_dim_3p(dimstyle=style, override=override, **args)
    if kind == "angle2l":
        return msp.add_angular_dim_2l(dimstyle=style, override=override, **args)
    if kind == "arc3p":
        return msp.add_arc_dim_3p(dimstyle=style, override=override, **args)
    return msp.add_ordinate_x_dim(dimstyle=style, override=override, **args)


def groups(pairs):
    return "|".join("%d=%s" % (code, value) for code, value in pairs)


def number(value):
    return ("%.17g" % value) if isinstance(value, float) else str(value)


def own_groups(entity):
    """The dimension's type, points and angle as (code, value) groups."""
    own = [(70, entity.dxf.dimtype)]
    for attr, code in POINTS:
        if entity.dxf.hasattr(attr):
            p = entity.dxf.get(attr)
            own += [(code, number(float(p[0]))), (code + 10, number(float(p[1])))]
    if entity.dxf.hasattr("angle"):
        own.append((50, number(float(entity.dxf.angle))))
    return own
