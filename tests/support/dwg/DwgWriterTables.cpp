/*
 * Turns plain records (layers, line types, styles, block headers, inserts, dimensions, leaders,
 * hatches, splines) into objects that a drawing writer can store, and assembles a sample drawing
 * from them. A builder returns an object holding two callbacks: one writes the fields, the other
 * the handles that follow them. The callbacks run after the builder has returned, so they capture
 * copies of the version and the record. Field order and width depend on the version index, where 5
 * and below mean the releases before AC1015, 6 AC1015, 7 AC1018 and 8 AC1021. Objects refer to one
 * another by bare handle numbers, which the caller must keep consistent.
 */
#include "tests/support/dwg/DwgWriterTables.h"

#include <cstring>

namespace dwgw {

// Starts the fields of a named table record. The steps must keep this order, since a bit stream
// has no markers and a missing or extra bit shifts what follows.
void WriteRecordHead(TBitWriter& W, int Version, const std::string& Name) {
  // The position must already be set in the stream when the body runs. As an RL it takes 32 bits
  // whatever its value, so filling in the true position does not move the fields after it.
  if (Version <= 5) W.RL(W.HandleStart);
  W.BL(0);                  // reactors
  // From version 7 this bit announces that there is no dictionary handle. WriteRecordOwner leaves
  // the handle out for the same versions, so the two tests must change together.
  if (Version >= 7) W.B(1);  // no extension dictionary
  W.TV(Name);
  W.B(0);   // referenced
  W.BS(0);  // reference index
  W.B(0);   // dependent on a reference
}

// Starts the handles of a record. The head states zero reactors, so the extension dictionary's
// null handle comes straight after the owner, and it is written up to version 6, where no flag bit
// can announce its absence.
void WriteRecordOwner(TBitWriter& W, int Version, uint32_t Owner) {
  W.H(4, Owner);
  if (Version <= 6) W.H(3, 0);
}

namespace {

// Wraps the callbacks of a non-entity object. With Handles set, the object's stated bit size
// points at the handles instead of at the object's end. Entities go through EntityObject instead,
// which adds their common data.
TObject RecordObject(uint32_t Handle, int Type, std::function<void(TBitWriter&)> Fields,
                     std::function<void(TBitWriter&)> Handles) {
  TObject O;
  O.Handle = Handle;
  O.Type = Type;
  O.Body = std::move(Fields);
  O.Handles = std::move(Handles);
  return O;
}

}  // namespace

// Writes a layer into one stream. With Handles true the handles follow the fields directly;
// LayerObject passes false, because there the handles belong in the object's separate callback.
void WriteLayer(TBitWriter& W, int Version, const TLayerRecord& L, bool Handles) {
  WriteRecordHead(W, Version, L.Name);
  if (Version <= 5) {
    // The older form stores the four lowest bits singly, lowest first: a value of 2 gives 0, 1, 0,
    // 0. Higher bits are dropped here, while the later form keeps the whole value in one BS.
    for (int K = 0; K < 4; ++K) W.B((L.FlagsValue >> K) & 1);
  } else {
    W.BS(L.FlagsValue);
  }
  if (Version >= 7) {
    // From AC1018 a colour is an index, a BL value and a flag byte. L.Color goes unchanged into
    // the BL, and the zero byte announces no colour name after it.
    W.BS(0);
    W.BL(L.Color);
    W.RC(0);
  } else {
    W.BS(L.Color);
  }
  if (!Handles) return;
  WriteRecordOwner(W, Version);
  W.H(5, 0);                     // the external reference's block
  if (Version >= 6) W.H(5, 0);   // plot style
  if (Version >= 8) W.H(5, 0);   // material
  W.H(L.LineTypeCode, L.LineType);
}

TObject LayerObject(int Version, uint32_t Handle, const TLayerRecord& Layer) {
  return RecordObject(
      Handle, 51, [Version, Layer](TBitWriter& W) { WriteLayer(W, Version, Layer, false); },
      [Version, Layer](TBitWriter& W) {
        WriteRecordOwner(W, Version);
        W.H(5, 0);
        if (Version >= 6) W.H(5, 0);
        W.H(Layer.LineTypeCode, Layer.LineType);
      });
}

TObject LineTypeObject(int Version, uint32_t Handle, const TLineTypeRecord& T) {
  return RecordObject(
      Handle, 57,
      [Version, T](TBitWriter& W) {
        WriteRecordHead(W, Version, T.Name);
        W.TV("");
        // The pattern length counts gaps as well as dashes, so the negative gap lengths are added
        // by magnitude: 5, -2.5, 0, -2.5 gives 10.
        double Length = 0;
        for (double D : T.Dashes) Length += D < 0 ? -D : D;
        W.BD(Length);
        W.RC('A');
        // The count is a single byte, so a pattern can have at most 255 dashes.
        W.RC(static_cast<uint8_t>(T.Dashes.size()));
        // A dash takes seven fields even when it is plain: its signed length, then a shape code,
        // two offsets, a scale, a rotation and flags, here set to mean no shape or text.
        for (double D : T.Dashes) {
          W.BD(D);
          W.BS(0);
          W.RD(0);
          W.RD(0);
          W.BD(1);
          W.BD(0);
          W.BS(0);
        }
      },
      [Version](TBitWriter& W) {
        WriteRecordOwner(W, Version);
        W.H(5, 0);
      });
}

TObject StyleObject(int Version, uint32_t Handle, const TStyleRecord& S) {
  TObject O = RecordObject(
      Handle, 53,
      [Version, S](TBitWriter& W) {
        WriteRecordHead(W, Version, S.Name);
        W.B(S.Vertical ? 1 : 0);
        W.B(S.ShapeFile ? 1 : 0);
        W.BD(S.FixedHeight);
        W.BD(S.WidthFactor);
        W.BD(S.ObliqueAngle);
        W.RC(static_cast<uint8_t>(S.Generation));
        W.BD(S.LastHeight);
        W.TV(S.FontFile);
        W.TV(S.BigFontFile);
      },
      [Version](TBitWriter& W) {
        WriteRecordOwner(W, Version);
        W.H(5, 0);
      });
  // Extended data is attached just when there are strings, so a style without them carries no
  // block at all.
  if (!S.XDataStrings.empty()) {
    Bytes Items;
    for (const std::string& Text : S.XDataStrings) {
      Items.push_back(0);
      // The length is one byte, so a string must stay within 255 bytes. "Arial" becomes nine
      // bytes: 0, 5, 0xE4, 0x04 and its five letters.
      Items.push_back(static_cast<uint8_t>(Text.size()));
      Items.push_back(0xE4);  // code page 1252
      Items.push_back(0x04);
      Items.insert(Items.end(), Text.begin(), Text.end());
    }
    O.XData = {{0x12, Items}};
  }
  return O;
}

// The same settings sit in different places by version. Before AC1015 the flags and small numbers
// come first and the texts near the end; from AC1015 the texts lead, the flags follow the first
// sizes, and the units come last.
TObject DimStyleObject(int Version, uint32_t Handle, const TDimStyleRecord& S) {
  return RecordObject(
      Handle, 69,
      [Version, S](TBitWriter& W) {
        WriteRecordHead(W, Version, S.Name);
        if (Version >= 6) {
          W.TV(S.Post);
          W.TV("");
        } else {
          W.Bits(0, 2);
          W.B(S.InsideHorizontal);
          W.B(S.OutsideHorizontal);
          W.Bits(0, 3);
          W.B(S.LineInside);
          W.B(S.SeparateArrows);
          W.Bits(0, 2);
          W.RC(0);
          W.RC(static_cast<uint8_t>(S.Zeros));
          // One call stands for several zero fields: 2 bits, three bytes, 1 bit and three bytes,
          // 51 bits together. The sum must stay within the 64 bits of the value passed.
          W.Bits(0, 2 + 24 + 1 + 24);
          W.RC(static_cast<uint8_t>(S.TextAbove));
          W.BS(0);  // DIMUNIT
          W.BS(S.AngleUnits);
          W.BS(S.Decimals);
          for (int K = 0; K < 3; ++K) W.BS(0);
        }
        W.BD(1);  // DIMSCALE
        W.BD(S.ArrowSize);
        W.BD(S.ExtLineOffset);
        W.BD(0.38);
        W.BD(S.ExtLineExtension);
        for (int K = 0; K < 4; ++K) W.BD(0);
        if (Version >= 6) {
          W.Bits(0, 2);
          W.B(S.InsideHorizontal);
          W.B(S.OutsideHorizontal);
          W.Bits(0, 2);
          // These two are BS here but single bytes in the older form, so a value above 255
          // survives in this branch alone.
          W.BS(S.TextAbove);
          W.BS(S.Zeros);
          W.BS(0);
        }
        W.BD(S.TextHeight);
        W.BD(S.CenterMark);
        W.BD(S.TickSize);
        W.BD(25.4);
        W.BD(S.LinearFactor);
        W.BD(0);
        W.BD(1);
        W.BD(S.TextGap);
        if (Version < 6) {
          W.TV(S.Post);
          W.TV("");
          // Older versions name the arrow blocks by text and end their fields here. Later versions
          // refer to them by handle, at the end of the handles callback.
          for (const std::string& Block : S.Blocks) W.TV(Block);
          return;
        }
        W.BD(0);  // DIMALTRND
        W.B(0);
        W.BS(2);
        W.B(S.LineInside);
        W.B(S.SeparateArrows);
        W.Bits(0, 2);
        for (int K = 0; K < 3; ++K) W.BS(0);
        W.BS(0);  // DIMADEC
        W.BS(S.Decimals);
        for (int K = 0; K < 3; ++K) W.BS(0);  // DIMTDEC, DIMALTU, DIMALTTD
        W.BS(S.AngleUnits);
        W.BS(0);  // DIMFRAC
        W.BS(2);  // DIMLUNIT
        W.BS(S.DecimalSeparator);
      },
      [Version, S](TBitWriter& W) {
        WriteRecordOwner(W, Version);
        // Older versions stop after the owner handles, as their arrow blocks were already written
        // by name among the fields.
        if (Version < 6) return;
        for (int K = 0; K < 3; ++K) W.H(5, 0);  // external reference's block, text style, leader arrow
        for (const uint32_t Block : S.BlockHandles) W.H(5, Block);
      });
}

TObject VPortObject(int Version, uint32_t Handle, const TVPortRecord& V) {
  return RecordObject(
      Handle, 65,
      [Version, V](TBitWriter& W) {
        WriteRecordHead(W, Version, V.Name);
        W.BD(V.Height);
        W.BD(V.Width);
        W.RD2(V.Center[0], V.Center[1]);
        W.BD3(0, 0, 0);
        W.BD3(V.Direction[0], V.Direction[1], V.Direction[2]);
        W.BD(V.Twist);
        W.BD(50);
        W.BD(0);
        W.BD(0);
        W.Bits(0, 4);
        // AC1015 added these eight bits in the middle of the record, beside the larger group after
        // CircleZoom. Both tests are needed to keep the fields between them in step.
        if (Version >= 6) W.Bits(0, 8);
        W.RD2(0, 0);
        W.RD2(1, 1);
        W.B(0);
        W.BS(V.CircleZoom);
        if (Version >= 6) {
          W.Bits(0, 4);
          W.RD2(1, 1);
          W.Bits(0, 2);
          W.BS(0);
          W.BD(0);
          W.RD2(0, 0);
          W.RD2(1, 1);
          W.B(0);
          W.B(1);
          // A coordinate system equal to the world's: origin at zero, then the X and Y axes.
          W.BD3(0, 0, 0);
          W.BD3(1, 0, 0);
          W.BD3(0, 1, 0);
        }
      },
      [Version](TBitWriter& W) { WriteRecordOwner(W, Version); });
}

// Writes a block's table record. It holds the handles of the block's begin entity, its first and
// last entities and its end entity; the entities themselves are separate objects that name this
// record as their owner.
TObject BlockHeaderObject(int Version, uint32_t Handle, const TBlockHeader& B) {
  return RecordObject(
      Handle, 49,
      [Version, B](TBitWriter& W) {
        WriteRecordHead(W, Version, B.Name);
        W.B(B.Anonymous ? 1 : 0);
        W.B(B.HasAttributes ? 1 : 0);
        W.B(B.External ? 1 : 0);
        W.B(B.Overlaid ? 1 : 0);
        if (Version >= 6) W.B(1);  // loaded
        W.BD3(B.Base[0], B.Base[1], B.Base[2]);
        W.TV(B.XrefPath);
        if (B.External || B.Overlaid) return;
        if (Version >= 6) {
          W.RC(0);    // no inserts
          W.TV("");   // description
          W.BL(0);    // no preview
        }
      },
      [Version, B](TBitWriter& W) {
        WriteRecordOwner(W, Version);
        if (Version <= 6) W.H(5, 0);
        W.H(3, B.BlockEntity);
        // An external or overlaid block has no entities of its own in this drawing, so the two
        // handles are left out rather than written as null. The end entity's handle then follows
        // the begin entity's directly.
        if (!B.External && !B.Overlaid) {
          W.H(4, B.FirstEntity);
          W.H(4, B.LastEntity);
        }
        W.H(3, B.EndEntity);
        W.H(5, 0);  // layout
      });
}

TObject BlockBeginObject(int Version, uint32_t Handle, uint32_t Header, const std::string& Name) {
  TEntityCommon C;
  // Mode 0 makes the entity store its owner's handle. The other modes imply model or paper space
  // and would not tie the entity to its block.
  C.Mode = 0;
  C.Owner = Header;
  return EntityObject(Version, Handle, 4, C, [Name](TBitWriter& W) { W.TV(Name); });
}

// Writes a table giving entities another place in the drawing order. A pair is split: the sort
// handle (second) goes among the fields and the entity's handle (first) among the handles. Both
// loops keep the order of Pairs, since position alone joins the halves again.
TObject SortEntsObject(int Version, uint32_t Handle, int Type,
                       const std::vector<std::pair<uint32_t, uint32_t>>& Pairs) {
  return RecordObject(
      Handle, Type,
      [Version, Pairs](TBitWriter& W) {
        // The start of WriteRecordHead without its name and reference fields, because this object
        // is not a named table record.
        if (Version <= 5) W.RL(W.HandleStart);
        W.BL(0);
        if (Version >= 7) W.B(1);
        W.BL(static_cast<int32_t>(Pairs.size()));
        for (const auto& P : Pairs) W.H(0, P.second);
      },
      [Version, Pairs](TBitWriter& W) {
        WriteRecordOwner(W, Version);
        W.H(4, 0x1F);  // the block ordered
        for (const auto& P : Pairs) W.H(4, P.first);
      });
}

// --- Block references -------------------------------------------------------------

TObject InsertObject(int Version, uint32_t Handle, const TInsertRecord& I, const TEntityCommon& Common) {
  const bool Multiple = I.Columns > 0;
  return EntityObject(
      Version, Handle, Multiple ? 8 : 7, Common,
      [Version, I, Multiple](TBitWriter& W) {
        W.BD3(I.Base[0], I.Base[1], I.Base[2]);
        if (Version <= 5) {
          W.BD3(I.Scale[0], I.Scale[1], I.Scale[2]);
        } else {
          // Two bits say which scales are stored. With 3 nothing follows and the scales are 1;
          // with 2 the X scale stands for Y and Z too; with 1 X is 1 and left out; with 0 X comes
          // in full. For 0 and 1, Y and Z follow against X, so {2, 2, 3} under 0 stores an RD of
          // 2, a two-bit code for Y and a full Z. The flags are not checked against Scale, so the
          // caller must make them agree.
          W.BB(static_cast<unsigned>(I.ScaleFlags));
          const double X = (I.ScaleFlags & 1) ? 1.0 : I.Scale[0];
          if (!(I.ScaleFlags & 1)) W.RD(I.Scale[0]);
          if (I.ScaleFlags < 2) {
            W.DD(I.Scale[1], X);
            W.DD(I.Scale[2], X);
          }
        }
        W.BD(I.Rotation);
        W.BD3(0, 0, 1);
        W.B(0);  // no attributes
        if (Multiple) {
          W.BS(I.Columns);
          W.BS(I.Rows);
          W.BD(10);
          W.BD(20);
        }
      },
      [I](TBitWriter& W) { W.H(5, I.Block); });
}

// Writes the data shared by the dimension types, then the points in the order the type asks for.
// Overrides, if given, travel as extended data.
TObject DimensionObject(int Version, uint32_t Handle, const TDimensionRecord& D, const TEntityCommon& Common) {
  TObject O = EntityObject(
      Version, Handle, D.Type, Common,
      [Version, D](TBitWriter& W) {
        W.BD3(0, 0, 1);
        W.RD2(D.Text[0], D.Text[1]);
        W.BD(0);
        W.RC(static_cast<uint8_t>(D.StoredFlags));
        W.TV(D.Override);
        W.BD(0);
        W.BD(0);
        W.BD3(1, 1, 1);
        W.BD(0);
        // The measured value is stored from AC1015 on; for older versions D.Measurement is
        // dropped.
        if (Version >= 6) {
          W.BS(5);
          W.BS(1);
          W.BD(1);
          W.BD(D.Measurement);
        }
        W.RD2(0, 0);
        const auto P3 = [&W](const TPoint& P) { W.BD3(P[0], P[1], P[2]); };
        // The place of Def depends on the type: first for 20, 23 and the default case, third for
        // 21 and 22, last for 24. Reordering a case puts valid coordinates into the wrong roles,
        // and nothing in the stream would reveal it.
        switch (D.Type) {
          case 20:
            P3(D.Def);
            P3(D.Lin1);
            P3(D.Lin2);
            W.RC(static_cast<uint8_t>(D.Flags2));
            break;
          case 21:
          case 22:
            P3(D.Lin1);
            P3(D.Lin2);
            P3(D.Def);
            W.BD(0);
            // Type 21 has one angle more than type 22; the rest of their layout is shared.
            if (D.Type == 21) W.BD(0);
            break;
          case 23:
            P3(D.Def);
            P3(D.Lin1);
            P3(D.Lin2);
            P3({0, 0, 0});
            break;
          case 24:
            W.RD2(1, 1);
            P3(D.Lin1);
            P3(D.Lin2);
            P3({0, 0, 0});
            P3(D.Def);
            break;
          default:
            P3(D.Def);
            P3(D.Lin1);
            W.BD(2);
            break;
        }
      },
      [D](TBitWriter& W) {
        W.H(5, D.Style);
        W.H(5, D.Block);
      });
  if (D.IntegerOverrides.empty()) return O;
  // An application name item, a brace, then variable and value pairs.
  Bytes Items = {0, 4, 0xE4, 0x04, 'A', 'C', 'A', 'D', 2, 0};
  // Variable and value are 16-bit integers, low byte first, each behind its code 70. Variable 271
  // with value 3 becomes 70, 0x0F, 0x01, 70, 3, 0.
  for (const auto& [Variable, Value] : D.IntegerOverrides)
    Items.insert(Items.end(), {70, static_cast<uint8_t>(Variable & 0xFF), static_cast<uint8_t>(Variable >> 8), 70,
                               static_cast<uint8_t>(Value & 0xFF), static_cast<uint8_t>(Value >> 8)});
  Items.insert(Items.end(), {2, 1});
  O.XData = {{0x12, Items}};
  return O;
}

// Writes a leader and its extended data. The data block is attached even without overrides, and
// then holds the application name and an empty pair of braces.
TObject LeaderObject(int Version, uint32_t Handle, const TLeaderRecord& L, const TEntityCommon& Common) {
  TObject O = EntityObject(Version, Handle, 45, Common, [Version, L](TBitWriter& W) {
    W.B(0);
    W.BS(3);
    W.BS(L.PathType);
    W.BL(static_cast<int32_t>(L.Points.size()));
    for (const TPoint& P : L.Points) W.BD3(P[0], P[1], P[2]);
    W.BD3(0, 0, 0);
    W.BD3(0, 0, 1);
    W.BD3(L.XDirection[0], L.XDirection[1], L.XDirection[2]);
    W.BD3(0, 0, 0);
    // The two tests overlap at version 5: version 4 has just the number, version 5 the point and
    // the number, and version 6 on just the point.
    if (Version >= 5) W.BD3(0, 0, 0);
    if (Version <= 5) W.BD(0.09);
    W.BD(0);
    W.BD(0);
    W.B(0);
    W.B(L.ArrowHead ? 1 : 0);
    // From AC1015 ArrowSize is no longer among the fields, so a size can reach the file just
    // through XDataArrowSize below.
    if (Version <= 5) {
      W.BS(0);
      W.BD(L.ArrowSize);
      W.Bits(0, 2);
      W.BS(0);
    }
    W.BS(0);
    W.Bits(0, 2);
  });
  Bytes Items;
  // An application name item, a brace, then the variables.
  Items.insert(Items.end(), {0, 3, 0xE4, 0x04, 'A', 'P', 'P'});
  Items.insert(Items.end(), {2, 0});
  if (L.XDataArrowSize != 0) {
    Items.insert(Items.end(), {70, 41, 0});
    Items.push_back(40);
    uint64_t U;
    static_assert(sizeof U == sizeof L.XDataArrowSize);
    std::memcpy(&U, &L.XDataArrowSize, 8);
    // Shifting the copied bits gives low byte first on any machine: 1.5 becomes six zero bytes,
    // then 0xF8 and 0x3F.
    for (int K = 0; K < 8; ++K) Items.push_back(static_cast<uint8_t>(U >> (8 * K)));
  }
  if (L.ArrowBlock != 0) {
    Items.insert(Items.end(), {70, 5, 1, 5, 0, 0, 0, 0});
    // A handle item is eight bytes, high byte first, unlike the numbers around it. The four zeros
    // above are its upper half, so 0x51 ends as 0, 0, 0, 0x51.
    for (int K = 3; K >= 0; --K) Items.push_back(static_cast<uint8_t>(L.ArrowBlock >> (8 * K)));
  }
  Items.insert(Items.end(), {2, 1});
  O.XData = {{0x12, Items}};
  return O;
}

// --- Hatches and splines ---------------------------------------------------------------

void LineEdge(TBitWriter& W, double X1, double Y1, double X2, double Y2) {
  W.RC(1);
  W.RD2(X1, Y1);
  W.RD2(X2, Y2);
}

void ArcEdge(TBitWriter& W, double Cx, double Cy, double Radius, double Start, double End, bool Ccw) {
  W.RC(2);
  W.RD2(Cx, Cy);
  W.BD(Radius);
  W.BD(Start);
  W.BD(End);
  W.B(Ccw ? 1 : 0);
}

void EllipseEdge(TBitWriter& W, double Cx, double Cy, double Mx, double My, double Ratio, double Start,
                 double End, bool Ccw) {
  W.RC(3);
  W.RD2(Cx, Cy);
  W.RD2(Mx, My);
  W.BD(Ratio);
  W.BD(Start);
  W.BD(End);
  W.B(Ccw ? 1 : 0);
}

// Writes a spline edge. Empty Weights make it non-rational; otherwise there must be at least one
// weight for each control point, since they are read by the same index. For a clamped curve the
// caller supplies controls + degree + 1 knots: 3 + 2 + 1 = 6 for the sample's edge.
void SplineEdge(TBitWriter& W, int Degree, const std::vector<double>& Knots,
                const std::vector<std::array<double, 2>>& Controls, const std::vector<double>& Weights) {
  W.RC(4);
  W.BL(Degree);
  W.B(Weights.empty() ? 0 : 1);
  W.B(0);
  W.BL(static_cast<int32_t>(Knots.size()));
  W.BL(static_cast<int32_t>(Controls.size()));
  for (double K : Knots) W.BD(K);
  for (size_t K = 0; K < Controls.size(); ++K) {
    W.RD2(Controls[K][0], Controls[K][1]);
    if (!Weights.empty()) W.BD(Weights[K]);
  }
}

// Writes the hatch in the order gradient, pattern name, boundary paths, pattern lines, seeds.
// Earlier flags decide whether later parts exist, so the tests on Solid, the path flags and
// Gradient must match what was stored.
void WriteHatchFields(TBitWriter& W, int Version, const THatchRecord& H) {
  if (Version >= 7) {
    // From AC1018 the gradient part is present even for a plain hatch, which states 0 here and a
    // colour count of 0.
    W.BL(H.Gradient ? 1 : 0);
    W.BL(0);
    W.BD(0);
    W.BD(0);
    W.BL(0);
    W.BD(0);
    W.BL(H.Gradient ? 2 : 0);
    if (Version == 7) W.BS(0);
    if (H.Gradient) {
      W.Bits(0, 4);
      for (int C : {H.Color1, H.Color2}) {
        // The colour's three bytes go high byte first: 0xFF8000 is written as 0xFF, 0x80, 0x00.
        W.RC(static_cast<uint8_t>(C >> 16));
        W.RC(static_cast<uint8_t>(C >> 8));
        W.RC(static_cast<uint8_t>(C));
        W.Bits(0, 22);
      }
      const size_t N = H.GradientName.size();
      // The name's length is split into two 2-bit digits, so it may be at most 15: nine characters
      // give 2 and 1, as 2 * 4 + 1 = 9.
      W.BB(static_cast<unsigned>(N / 4));
      W.BB(static_cast<unsigned>(N % 4));
      for (char Ch : H.GradientName) W.RC(static_cast<uint8_t>(Ch));
    }
  }
  W.BD(H.Elevation);
  W.BD3(0, 0, 1);
  W.TV(H.PatternName);
  W.B(H.Solid ? 1 : 0);
  W.B(0);
  W.BL(static_cast<int32_t>(H.Paths.size()));
  bool Derived = false;
  for (const THatchPath& P : H.Paths) {
    W.BL(P.Flags);
    // One path with flag 4 is enough to require the extra number after the pattern, and that
    // number is written once however many such paths there are.
    if (P.Flags & 4) Derived = true;
    // Flag 2 marks a polyline path, stored as vertices; without it the path is a list of edges.
    if (P.Flags & 2) {
      W.B(P.Bulges.empty() ? 0 : 1);
      W.B(P.Closed ? 1 : 0);
      W.BL(static_cast<int32_t>(P.Vertices.size()));
      for (size_t K = 0; K < P.Vertices.size(); ++K) {
        W.RD2(P.Vertices[K][0], P.Vertices[K][1]);
        // Bulges must be empty or hold one value for each vertex, because the flag above covers
        // the whole path.
        if (!P.Bulges.empty()) W.BD(P.Bulges[K]);
      }
    } else {
      // The count is stored as given and not compared with what Edges writes. This lets a test
      // state a count that does not fit, but an ordinary caller must keep the two equal.
      W.BL(P.EdgeCount);
      if (P.Edges) P.Edges(W);
    }
    W.BL(0);  // boundary objects
  }
  W.BS(0);
  W.BS(1);
  // A solid fill has no angle, scale or pattern lines; the Solid bit written before the paths
  // announces their absence.
  if (!H.Solid) {
    W.BD(H.PatternAngle);
    W.BD(H.PatternScale);
    W.B(0);
    W.BS(static_cast<int>(H.Lines.size()));
    for (const THatchPatternLine& L : H.Lines) {
      W.BD(L.Angle);
      W.BD2(L.Base[0], L.Base[1]);
      W.BD2(L.Offset[0], L.Offset[1]);
      W.BS(static_cast<int>(L.Dashes.size()));
      for (double D : L.Dashes) W.BD(D);
    }
  }
  if (Derived) W.BD(1);
  W.BL(H.Seeds);
  // Seed points are made up along the diagonal: two seeds give (0, 0) and (1, 1).
  for (int K = 0; K < H.Seeds; ++K) W.RD2(K, K);
}

TObject HatchObject(int Version, uint32_t Handle, const THatchRecord& Hatch, const TEntityCommon& Common) {
  return EntityObject(Version, Handle, 78, Common,
                      [Version, Hatch](TBitWriter& W) { WriteHatchFields(W, Version, Hatch); });
}

// Writes a spline from fit points (Scenario bit 2) or control points (bit 1). The counts come
// first and the arrays after them.
TObject SplineObject(int Version, uint32_t Handle, const TSplineRecord& S, const TEntityCommon& Common) {
  return EntityObject(Version, Handle, 36, Common, [S](TBitWriter& W) {
    W.BS(S.Scenario);
    W.BS(S.Degree);
    if (S.Scenario & 2) {
      W.BD(0);
      W.BD3(S.StartTangent[0], S.StartTangent[1], S.StartTangent[2]);
      W.BD3(S.EndTangent[0], S.EndTangent[1], S.EndTangent[2]);
      W.BL(static_cast<int32_t>(S.Fit.size()));
    }
    if (S.Scenario & 1) {
      W.B(S.Weights.empty() ? 0 : 1);
      W.B(S.Closed ? 1 : 0);
      W.B(0);
      W.BD(1e-10);
      W.BD(1e-10);
      W.BL(static_cast<int32_t>(S.Knots.size()));
      W.BL(static_cast<int32_t>(S.Controls.size()));
      W.B(S.Weights.empty() ? 0 : 1);
    }
    // The arrays are written whatever the scenario, so those it does not announce must be empty.
    // Knots left in a fit spline would be read as its fit points.
    for (double K : S.Knots) W.BD(K);
    for (size_t K = 0; K < S.Controls.size(); ++K) {
      W.BD3(S.Controls[K][0], S.Controls[K][1], S.Controls[K][2]);
      if (!S.Weights.empty()) W.BD(S.Weights[K]);
    }
    for (const TPoint& P : S.Fit) W.BD3(P[0], P[1], P[2]);
  });
}

// Writes a line at zero elevation with no thickness, extruded along Z.
TObject FlatLineObject(int Version, uint32_t Handle, const TEntityCommon& Common, double X1, double Y1, double X2,
                       double Y2) {
  return EntityObject(Version, Handle, 19, Common, [Version, X1, Y1, X2, Y2](TBitWriter& B) {
    if (Version <= 5) {
      B.BD3(X1, Y1, 0);
      B.BD3(X2, Y2, 0);
    } else {
      // The bit states that both Z values are zero and leaves them out. The end is stored against
      // the start, so from (1, 0) to (1, 2) the second X shrinks to a two-bit code while the
      // second Y is written in full.
      B.B(1);
      B.RD(X1);
      B.DD(X2, X1);
      B.RD(Y1);
      B.DD(Y2, Y1);
    }
    B.BT(0, Version);
    B.BE(0, 0, 1, Version);
  });
}

Bytes DrawingSampleFile(const std::string& Tag) {
  TFileWriter W(Tag);
  const int V = W.Version();
  // Number 500 must equal the type given to the sort table below, which is how that object finds
  // its class.
  W.Classes = {{500, "ObjectDBX Classes", "AcDbSortentsTable", "SORTENTSTABLE", 0x1F3}};
  TLineTypeRecord Dashed;
  Dashed.Dashes = {5, -2.5, 0, -2.5};
  TLayerRecord Walls;
  Walls.Name = "WALLS";
  Walls.Color = 1;
  Walls.LineType = 0x20;
  TLayerRecord Hidden;
  Hidden.Name = "HIDDEN";
  Hidden.FlagsValue = 2;
  Hidden.Color = 3;
  TStyleRecord Style;
  Style.XDataStrings = {"Arial"};
  TDimStyleRecord DimStyle;
  TVPortRecord VPort;
  TBlockHeader Block;
  Block.Name = "DOOR";
  Block.BlockEntity = 0x31;
  Block.FirstEntity = 0x32;
  Block.LastEntity = 0x33;
  TEntityCommon InBlock;
  InBlock.Mode = 0;
  InBlock.Owner = 0x30;
  InBlock.Layer = 0x10;
  TEntityCommon Common;
  Common.Layer = 0x10;
  const auto Line = [V](uint32_t Handle, const TEntityCommon& C, double X1, double Y1, double X2, double Y2) {
    return FlatLineObject(V, Handle, C, X1, Y1, X2, Y2);
  };
  TInsertRecord Insert;
  Insert.Block = 0x30;
  Insert.Base = {20, 20, 0};
  Insert.ScaleFlags = 2;
  Insert.Scale = {2, 2, 2};
  TInsertRecord Multiple = Insert;
  Multiple.Base = {40, 20, 0};
  Multiple.ScaleFlags = 3;
  Multiple.Scale = {1, 1, 1};
  Multiple.Columns = 3;
  Multiple.Rows = 2;
  // A horizontal dimension of 10 units, drawn at Y = 10 with its text at the middle.
  TDimensionRecord Linear;
  Linear.Def = {0, 10, 0};
  Linear.Lin1 = {0, 0, 0};
  Linear.Lin2 = {10, 0, 0};
  Linear.Text[0] = 5;
  Linear.Text[1] = 10;
  Linear.Style = 0x13;
  // Copied from Linear, so it keeps that text position and style; the centre (30, 30) and the
  // point (35, 30) give a radius of 5.
  TDimensionRecord Radius = Linear;
  Radius.Type = 25;
  Radius.Def = {30, 30, 0};
  Radius.Lin1 = {35, 30, 0};
  TLeaderRecord Leader;
  Leader.Points = {{0, 0, 0}, {10, 10, 0}, {20, 10, 0}};
  Leader.XDataArrowSize = 1.5;
  THatchRecord Solid;
  Solid.Solid = true;
  Solid.PatternName = "SOLID";
  THatchPath Square;
  Square.Flags = 3;
  Square.Vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  Solid.Paths = {Square};
  THatchRecord Pattern;
  THatchPath Edges;
  Edges.Flags = 1;
  Edges.EdgeCount = 3;
  // Must write as many edges as EdgeCount says. The line runs from (20, 0) to (30, 0), and the
  // half circle about (25, 0) leads back to its start.
  Edges.Edges = [](TBitWriter& B) {
    LineEdge(B, 20, 0, 30, 0);
    ArcEdge(B, 25, 0, 5, 0, 3.141592653589793, true);
    SplineEdge(B, 2, {0, 0, 0, 1, 1, 1}, {{20, 0}, {20, -5}, {25, -5}}, {1, 0.7071067811865476, 1});
  };
  Pattern.Paths = {Edges};
  THatchPatternLine Hatching;
  Hatching.Angle = 0.7853981633974483;
  Hatching.Dashes = {1, -0.5};
  Pattern.Lines = {Hatching};
  Pattern.Seeds = 1;
  TSplineRecord Fit;
  Fit.Scenario = 2;
  Fit.Fit = {{0, 50, 0}, {10, 55, 0}, {20, 50, 0}};
  // An exact quarter circle of radius 10 about (50, 50): the middle weight is the cosine of 45
  // degrees, and three controls of degree 2 take six knots.
  TSplineRecord Arc;
  Arc.Degree = 2;
  Arc.Knots = {0, 0, 0, 1, 1, 1};
  Arc.Controls = {{60, 50, 0}, {60, 60, 0}, {50, 60, 0}};
  Arc.Weights = {1, 0.7071067811865476, 1};
  W.Objects = {LineTypeObject(V, 0x20, Dashed),
               LayerObject(V, 0x10, Walls),
               LayerObject(V, 0x11, Hidden),
               StyleObject(V, 0x12, Style),
               DimStyleObject(V, 0x13, DimStyle),
               VPortObject(V, 0x14, VPort),
               BlockHeaderObject(V, 0x30, Block),
               BlockBeginObject(V, 0x31, 0x30, "DOOR"),
               Line(0x32, InBlock, 0, 0, 1, 0),
               Line(0x33, InBlock, 1, 0, 1, 2),
               InsertObject(V, 0x40, Insert, Common),
               InsertObject(V, 0x41, Multiple, Common),
               DimensionObject(V, 0x42, Linear, Common),
               DimensionObject(V, 0x43, Radius, Common),
               LeaderObject(V, 0x44, Leader, Common),
               HatchObject(V, 0x45, Solid, Common),
               HatchObject(V, 0x46, Pattern, Common),
               SplineObject(V, 0x47, Fit, Common),
               SplineObject(V, 0x48, Arc, Common),
               Line(0x49, Common, 0, 0, 100, 100),
               Line(0x4A, Common, 0, 100, 100, 0),
               SortEntsObject(V, 0x50, 500, {{0x49, 0x4A}, {0x4A, 0x49}})};
  // The first of the two lines on the layer that is off.
  W.Objects[19] = Line(0x49, [&] {
    TEntityCommon C = Common;
    C.Layer = 0x11;
    return C;
  }(), 0, 0, 100, 100);
  return W.Build();
}

}  // namespace dwgw
