// The map's background: the picture tool and its series, pictures with the
// rectangle they cover, ".sec" map files, CAD drawings, point tables read for
// a contour image (PseudoSection2dBackgroundPoints.cpp draws it), and the
// static web map placed behind the contour map.
#include "views/map/PseudoSection2dBackground.h"
#include "views/lineeditor/orbiskmaps.h"
#include "views/map/rectunit.h"
#include "views/lineeditor/utmun.h"

#include "cad/io/DXF.h"
#include "cad/picture/DXFImage.h"
#include "cad/picture/DrawingBackground.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Gdi.h"
#include "platform/controls/Messages.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/TextFile.h"
#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/services/Printers.h"
#include "survey/Supermath2d.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unordered_map>
#include <vector>

// A key pressed and released between two looks is seen: the pump notes it,
// where the key's state would already be up again.
std::function<bool()> BackgroundStopRequested = [] { return Application && Application->ProcessPaintMessages(); };

namespace {

// The status after Escape stopped the load of FileName as the background:
// the file's name, as the window's other messages give it, so that a narrow
// window's bar still shows it whole.
std::string BackgroundStoppedText(const std::string& FileName) {
  return "Loading the background \"" + ExtractFileName(FileName) + "\" stopped; the background was not changed";
}

std::string LowerExt(const std::string& FileName) {
  std::string Ext = ExtractFileExt(FileName);
  for (char& C : Ext)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return Ext;
}

bool IsRegularFile(const std::string& FileName) {
  std::error_code Error;
  return std::filesystem::is_regular_file(FileName, Error);
}

}  // namespace

std::string CadDrawingMask() {
  // The extensions the CAD picture classes registered (a DWG reader adds
  // its own to the drawing picture's).
  return GraphicFileMask(TcdDXFImage::StaticClass());
}

bool IsCadDrawingFile(const std::string& FileName) {
  const std::string Ext = LowerExt(FileName);
  if (Ext.empty()) return false;
  const std::string Mask = ";" + CadDrawingMask() + ";";
  return Mask.find(";*" + Ext + ";") != std::string::npos;
}

std::string BackgroundFileFilter(bool WithPointTables) {
  std::string Mask = WithPointTables ? "*.bmp;*.emf;*.sec;*.dat" : "*.bmp;*.emf;*.sec";
  // The other picture formats the program reads, CAD drawings among them.
  const std::string Registered = GraphicFileMask(TGraphic::StaticClass()) + ";" + CadDrawingMask();
  size_t From = 0;
  while (From <= Registered.size()) {
    size_t To = Registered.find(';', From);
    if (To == std::string::npos) To = Registered.size();
    const std::string One = Registered.substr(From, To - From);
    if (!One.empty() && (";" + Mask + ";").find(";" + One + ";") == std::string::npos) Mask += ";" + One;
    From = To + 1;
  }
  return (WithPointTables ? "Maps|" : "Pictures|") + Mask;
}

bool ReadRectangleFields(Trectfrm* Dialog, TBackgroundRect& Rect, std::string& Problem) {
  struct TField {
    TEdit* Edit;
    const char* Name;
    Double* Value;
  };
  TBackgroundRect R;
  const TField Fields[] = {{Dialog->Edit1, "Left", &R.Left},
                           {Dialog->Edit2, "Top", &R.Top},
                           {Dialog->Edit3, "Right", &R.Right},
                           {Dialog->Edit4, "Bottom", &R.Bottom}};
  for (const TField& F : Fields) {
    const std::string Text = F.Edit->Text();
    if (!TryTextToFloat(Text, *F.Value, ntoPlus | ntoComma | ntoBlanks)) {
      Problem = "\"" + std::string(F.Name) + "\" is no number: \"" + Text + "\"";
      return false;
    }
  }
  if (!BackgroundRectHasArea(R, Problem)) return false;
  Rect = R;
  return true;
}

static std::string BackgroundExactText(Double Value) {
  // The shortest text that reads back as Value, in plain digits while the
  // whole part fits (UTM northings have seven).
  Integer Digits = 6;
  const Double Magnitude = std::fabs(Value);
  if (Magnitude >= 1 && Magnitude < 1e15)
    Digits = std::max<Integer>(Digits, static_cast<Integer>(std::floor(std::log10(Magnitude))) + 1);
  for (; Digits < 17; ++Digits) {
    const std::string Text = FloatToStrF(Value, ffGeneral, Digits, 0);
    Double Back = 0;
    if (TryTextToFloat(Text, Back, ntoPlus | ntoComma | ntoBlanks) && Back == Value) return Text;
  }
  return FloatToRoundTripText(Value);
}

bool AskBackgroundRectangle(const TBackgroundRect& Preset, TBackgroundRect& Rect, bool ExactPreset,
                            const std::string& Note) {
  std::unique_ptr<Trectfrm> Dialog(CreateForm<Trectfrm>(Application));
  Dialog->SetTopographyRowVisible(false);
  Dialog->SetNote(Note);
  auto Text = [ExactPreset](Double V) { return ExactPreset ? BackgroundExactText(V) : NumberToText(V, 0, true); };
  Dialog->Edit1->SetText(Text(Preset.Left));
  Dialog->Edit2->SetText(Text(Preset.Top));
  Dialog->Edit3->SetText(Text(Preset.Right));
  Dialog->Edit4->SetText(Text(Preset.Bottom));
  // No buttons: the fields count however the dialog was closed; Enter
  // closes it too.
  Trectfrm* Shown = Dialog.get();
  Dialog->OnEnterPressed = [Shown](TObject*) { Shown->Close(); };
  Dialog->ShowModal();
  std::string Problem;
  if (ReadRectangleFields(Dialog.get(), Rect, Problem)) return true;
  MessageDlg("Set rectangle: " + Problem + ". The background was not changed.", mtError, {mbOK}, 0);
  return false;
}



namespace {

// The same rule when every cell number fits 32 bits from the smallest one
// (spans up to about 4000 km at 0.001): the points sorted by cell, and each
// cell compared with the 8 around it through three cursors that only move
// forward. A point is left out when a point of smaller index lies near it,
// so the order in which pairs are met does not matter.
bool SeparateSorted(const TXYZPoints& Points, Double MinDistance, std::vector<bool>& Keep) {
  Double MinX = HUGE_VAL, MinY = HUGE_VAL, MaxX = -HUGE_VAL, MaxY = -HUGE_VAL;
  for (const TXYZPoint& P : Points) {
    if (!std::isfinite(P.x) || !std::isfinite(P.y)) continue;
    MinX = std::min(MinX, P.x);
    MaxX = std::max(MaxX, P.x);
    MinY = std::min(MinY, P.y);
    MaxY = std::max(MaxY, P.y);
  }
  if (!(MinX <= MaxX)) return true;  // no finite point
  const Double BaseX = std::floor(MinX / MinDistance), BaseY = std::floor(MinY / MinDistance);
  if (!(std::floor(MaxX / MinDistance) - BaseX < 4e9) || !(std::floor(MaxY / MinDistance) - BaseY < 4e9) ||
      !(std::fabs(BaseX) < 1e15) || !(std::fabs(BaseY) < 1e15))
    return false;
  struct TEntry {
    std::uint64_t Cell;  // column in the high half, row in the low half
    std::uint32_t Index;
  };
  std::vector<TEntry> E;
  E.reserve(Points.size());
  for (size_t I = 0; I < Points.size(); ++I) {
    const TXYZPoint& P = Points[I];
    if (!std::isfinite(P.x) || !std::isfinite(P.y)) continue;
    // One more than the column and row, so that the cells around never wrap.
    const auto CX = static_cast<std::uint64_t>(std::floor(P.x / MinDistance) - BaseX) + 1;
    const auto CY = static_cast<std::uint64_t>(std::floor(P.y / MinDistance) - BaseY) + 1;
    E.push_back({CX << 32 | CY, static_cast<std::uint32_t>(I)});
  }
  std::sort(E.begin(), E.end(), [](const TEntry& A, const TEntry& B) {
    return A.Cell != B.Cell ? A.Cell < B.Cell : A.Index < B.Index;
  });
  const Double Min2 = MinDistance * MinDistance;
  auto Near = [&](const TXYZPoint& P, const TXYZPoint& Q) {
    const Double Dx = P.x - Q.x, Dy = P.y - Q.y;
    return Dx * Dx + Dy * Dy < 2 * Min2 && std::hypot(Dx, Dy) < MinDistance;
  };
  const size_t N = E.size();
  // Cursors into the columns left of, at and right of the current cell.
  size_t Cursor[3] = {0, 0, 0};
  for (size_t Start = 0; Start < N;) {
    const std::uint64_t Cell = E[Start].Cell;
    size_t End = Start;
    while (End < N && E[End].Cell == Cell) ++End;
    const std::uint64_t CX = Cell >> 32, CY = Cell & 0xFFFFFFFFu;
    for (int D = 0; D < 3; ++D) {
      // The first entry at or after (CX - 1 + D, CY - 1).
      const std::uint64_t From = (CX - 1 + D) << 32 | (CY - 1), To = (CX - 1 + D) << 32 | (CY + 1);
      size_t& C = Cursor[D];
      while (C < N && E[C].Cell < From) ++C;
      for (size_t J = C; J < N && E[J].Cell <= To; ++J)
        for (size_t I = Start; I < End; ++I) {
          const std::uint32_t A = E[I].Index, B = E[J].Index;
          if (B < A && Keep[A] && Near(Points[A], Points[B])) Keep[A] = false;
        }
    }
    Start = End;
  }
  return true;
}

}  // namespace

std::vector<bool> SeparatePoints(const TXYZPoints& Points, Double MinDistance) {
  if (Points.size() < (std::uint64_t{1} << 32)) {
    std::vector<bool> Keep(Points.size(), true);
    if (SeparateSorted(Points, MinDistance, Keep)) return Keep;
  }
  // Every point goes into the cell of side MinDistance it lies in; a point
  // closer than MinDistance to another lies in the same cell or one of the
  // eight around it. Beyond 1e15 units the doubles lie farther apart than
  // any distance used here, so such a coordinate only meets itself.
  struct TKey {
    std::int64_t X, Y;
    bool operator==(const TKey&) const = default;
  };
  struct THash {
    size_t operator()(const TKey& K) const {
      const std::uint64_t H = static_cast<std::uint64_t>(K.X) * 0x9E3779B97F4A7C15ULL ^
                              (static_cast<std::uint64_t>(K.Y) + 0x632BE59BD9B4E019ULL + (static_cast<std::uint64_t>(K.X) << 6));
      return static_cast<size_t>(H ^ (H >> 29));
    }
  };
  const Double Limit = 1e15;
  auto Cell = [&](Double V, bool& Exact) -> std::int64_t {
    Exact = !(std::fabs(V) < Limit) || !(std::fabs(V / MinDistance) < 4e18);
    if (Exact) return static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(V));
    return static_cast<std::int64_t>(std::floor(V / MinDistance));
  };
  const size_t N = Points.size();
  std::vector<bool> Keep(N, true);
  std::vector<std::int64_t> Next(N, -1);
  std::unordered_map<TKey, std::int64_t, THash> Heads;
  Heads.reserve(N);
  const Double Min2 = MinDistance * MinDistance;
  for (size_t I = 0; I < N; ++I) {
    const TXYZPoint& P = Points[I];
    if (!std::isfinite(P.x) || !std::isfinite(P.y)) continue;  // never near anything
    bool ExactX = false, ExactY = false;
    const std::int64_t CX = Cell(P.x, ExactX), CY = Cell(P.y, ExactY);
    bool Near = false;
    for (int DX = ExactX ? 0 : -1; DX <= (ExactX ? 0 : 1) && !Near; ++DX)
      for (int DY = ExactY ? 0 : -1; DY <= (ExactY ? 0 : 1) && !Near; ++DY) {
        const auto It = Heads.find({CX + DX, CY + DY});
        if (It == Heads.end()) continue;
        for (std::int64_t J = It->second; J >= 0; J = Next[static_cast<size_t>(J)]) {
          const TXYZPoint& Q = Points[static_cast<size_t>(J)];
          const Double Dx = P.x - Q.x, Dy = P.y - Q.y;
          if (Dx * Dx + Dy * Dy < 2 * Min2 && std::hypot(Dx, Dy) < MinDistance) {
            Near = true;
            break;
          }
        }
      }
    Keep[I] = !Near;
    // Left out or not, the point still hides later points near it.
    auto [It, New] = Heads.try_emplace({CX, CY}, static_cast<std::int64_t>(I));
    if (!New) {
      Next[I] = It->second;
      It->second = static_cast<std::int64_t>(I);
    }
  }
  return Keep;
}

namespace {

// A line no longer than Width characters (a damaged file's names are noise).
std::string CutLine(const std::string& Line, size_t Width) {
  return Line.size() <= Width ? Line : Line.substr(0, Width - 3) + "...";
}

}  // namespace

std::string CadLoadNotesText(const std::vector<TcdLoadNote>& Items) {
  std::vector<std::string> Lines;
  const std::string Unread = std::string(DxfNoteUnknownObject) + ": ";
  std::vector<std::string> UnreadKinds;
  Integer UnreadCount = 0;
  for (const TcdLoadNote& N : Items) {
    if (DxfNoteNamesNonDrawingObject(N.Kind)) continue;
    if (N.Kind.rfind(Unread, 0) == 0) {
      UnreadKinds.push_back(N.Kind.substr(Unread.size()));
      UnreadCount += N.Count;
      continue;
    }
    Lines.push_back(CutLine(N.Kind + " (" + IntToStr(N.Count) + (N.FirstName.empty() ? "" : ", first: " + N.FirstName) + ")",
                            MaxCadNoteWidth));
  }
  // The objects not read on one line: a few kinds by name, the rest counted.
  if (!UnreadKinds.empty()) {
    std::string Line = Unread;
    for (size_t K = 0; K < UnreadKinds.size() && K < MaxCadNoteKinds; ++K)
      Line += (K ? ", " : "") + CutLine(UnreadKinds[K], 20);
    if (UnreadKinds.size() > MaxCadNoteKinds)
      Line += " and " + std::to_string(UnreadKinds.size() - MaxCadNoteKinds) + " more kinds";
    Lines.insert(Lines.begin(), Line + " (" + IntToStr(UnreadCount) + ")");
  }
  std::string Text;
  for (size_t K = 0; K < Lines.size() && K < MaxCadNoteLines; ++K) Text += "\n" + Lines[K];
  if (Lines.size() > MaxCadNoteLines) Text += "\nand " + std::to_string(Lines.size() - MaxCadNoteLines) + " more notes";
  return Text;
}

namespace {

// A CAD drawing as a background: read (its progress in Status, Esc stops
// it), its box in drawing units as the preset rectangle (a drawing in the
// survey's coordinates lies in place), then exported to a metafile whose
// frame is that box.
bool ReadCadBackground(const std::string& FileName, const TBackgroundRect& MapRect, TPicture& Picture,
                       TBackgroundRect& Rect, const std::function<void(const std::string&)>& Status,
                       std::unique_ptr<TcdDXFImage>* Kept, const TBackgroundRect* Given = nullptr) {
  auto Refuse = [&](const std::string& Why) {
    if (Status) Status("");
    MessageDlg("The background \"" + FileName + "\" cannot be shown: " + Why + ". The background was not changed.",
               mtError, {mbOK}, 0);
    return false;
  };
  // An Escape pressed since the last look stops the load: the status says so.
  auto Stopped = [&] {
    if (!BackgroundStopRequested || !BackgroundStopRequested()) return false;
    if (Status) Status(BackgroundStoppedText(FileName));
    return true;
  };
  if (!IsRegularFile(FileName)) return Refuse("it is no file that can be read");
  // Every drawing kind the picture classes registered comes the same way:
  // its picture is made by extension and reports its progress here.
  std::unique_ptr<TcdDXFImage> Drawing;
  const std::string Name = ExtractFileName(FileName);
  try {
    std::unique_ptr<TcdCADPicture> Made = CreateCADPicture(LowerExt(FileName));
    if (auto* Picture = dynamic_cast<TcdDXFImage*>(Made.get())) {
      Made.release();
      Drawing.reset(Picture);
    }
    if (!Drawing) return Refuse("it is no CAD drawing");
    Drawing->SetOnProgress([&](TObject*, TProgressStage, Byte Percent, bool, const TRect&, const std::string&) {
      if (Status) Status("Loading " + Name + ": " + IntToStr(Percent) + " % (Esc stops)");
    });
    if (Status) Status("Loading " + Name + " ... (Esc stops)");
    Drawing->LoadFromFile(FileName);
  } catch (const EAbort&) {
    if (Status) Status(BackgroundStoppedText(FileName));
    return false;
  } catch (const Exception& E) {
    return Refuse(E.Message());
  }
  // An Escape pressed after the reader's last look (while the model was
  // finished) still waits: it stops the load here rather than reaching
  // "Set rectangle".
  if (Stopped()) return false;
  // A drawing without a single entity in its layout (all of it damaged
  // beyond reading) has the picture's unit box: there is nothing to place.
  TCADBox3D LayoutBox;
  InitEmptyBox(LayoutBox);
  if (Drawing->CurrentLayout) Drawing->CurrentLayout->GetEntityBox(LayoutBox);
  if (IsEmptyBox(LayoutBox)) return Refuse("the drawing has nothing to show");
  const TCADBox3D& Box = Drawing->DrawingBox;
  const Double X0 = std::min(Box.x1, Box.x2), X1 = std::max(Box.x1, Box.x2);
  const Double Y0 = std::min(Box.y1, Box.y2), Y1 = std::max(Box.y1, Box.y2);
  if (!std::isfinite(X0) || !std::isfinite(X1) || !std::isfinite(Y0) || !std::isfinite(Y1) || !(X1 > X0) || !(Y1 > Y0))
    return Refuse("the drawing has nothing to show");
  if (Status) Status("");
  // The preset in drawing units, written so that it reads back exactly; the
  // northern edge is the top. A drawing in other units than the map's
  // (millimetres of a sheet) would land far off it: the dialog says so.
  std::string Note;
  const Double MX0 = std::min(MapRect.Left, MapRect.Right), MX1 = std::max(MapRect.Left, MapRect.Right);
  const Double MY0 = std::min(MapRect.Top, MapRect.Bottom), MY1 = std::max(MapRect.Top, MapRect.Bottom);
  if (MX1 > MX0 && MY1 > MY0 && (X1 < MX0 || X0 > MX1 || Y1 < MY0 || Y0 > MY1))
    Note = "The drawing's box (X " + NumberToText(X0, 0, true) + " .. " + NumberToText(X1, 0, true) + ", Y " +
           NumberToText(Y0, 0, true) + " .. " + NumberToText(Y1, 0, true) + ") lies outside the map (X " +
           NumberToText(MX0, 0, true) + " .. " + NumberToText(MX1, 0, true) + ", Y " + NumberToText(MY0, 0, true) +
           " .. " + NumberToText(MY1, 0, true) + "): give the rectangle it covers in the map's units.";
  if (Given) Rect = *Given;  // a ".sec" file's rectangle
  else if (!AskBackgroundRectangle({X0, Y1, X1, Y0}, Rect, true, Note)) return false;
  // The drawing at the map's size, its share drawn in the status: an Escape
  // pressed meanwhile stops it (the picture looks between entities) and
  // leaves the background as it was; so does a drawing too large for a
  // metafile, said with the file's name.
  if (Status) Status("Drawing " + Name + " ... (Esc stops)");
  if (Stopped()) return false;
  try {
    Drawing->SetOnProgress([&](TObject*, TProgressStage, Byte Percent, bool, const TRect&, const std::string&) {
      if (Status) Status("Drawing " + Name + ": " + IntToStr(Percent) + " % (Esc stops)");
    });
    std::unique_ptr<TMetafile> Meta(RecordDrawingBackground(*Drawing));
    Drawing->SetOnProgress(nullptr);
    if (Stopped()) return false;
    Picture.Assign(Meta.get());
  } catch (const EAbort&) {
    if (Status) Status(BackgroundStoppedText(FileName));
    return false;
  } catch (const Exception& E) {
    if (Status) Status("");
    return Refuse(E.Message());
  }
  if (Status) Status("");
  // What the drawing holds that is not shown, in one message (the export
  // notes what it had to cut).
  const std::string Notes = CadLoadNotesText(Drawing->Converter()->LoadNotes().Items());
  if (!Notes.empty())
    MessageDlg("The drawing \"" + FileName + "\" was read with these notes:" + Notes, mtInformation, {mbOK}, 0);
  if (Kept) *Kept = std::move(Drawing);
  return true;
}

}  // namespace

bool ReadBackgroundPicture(const std::string& FileName, const TBackgroundRect& Preset, TPicture& Picture,
                           TBackgroundRect& Rect, const std::function<void(const std::string&)>& Status,
                           std::unique_ptr<TcdDXFImage>* Drawing) {
  if (Drawing) Drawing->reset();
  const std::string Ext = LowerExt(FileName);
  auto Refuse = [&](const std::string& Why) {
    MessageDlg("The background \"" + FileName + "\" cannot be shown: " + Why + ". The background was not changed.",
               mtError, {mbOK}, 0);
    return false;
  };
  if (IsCadDrawingFile(FileName)) return ReadCadBackground(FileName, Preset, Picture, Rect, Status, Drawing);
  std::string PictureFile = FileName;
  if (Ext == ".sec") {
    TSecMap Map;
    std::string Problem;
    if (!ReadSecFile(FileName, Map, Problem)) return Refuse(Problem);
    Rect = Map.Rect;
    PictureFile = Map.Picture;
    // A drawing named there is shown as one loaded by itself, over the
    // file's rectangle.
    if (IsCadDrawingFile(PictureFile)) {
      const TBackgroundRect Given = Rect;
      return ReadCadBackground(PictureFile, Preset, Picture, Rect, Status, Drawing, &Given);
    }
  } else {
    if (!IsRegularFile(FileName)) return Refuse("it is no file that can be read");
    // Bitmaps, metafiles and the other pictures cover the rectangle the
    // user gives, preset to what the axes show.
    if (!AskBackgroundRectangle(Preset, Rect)) return false;
  }
  // The picture is read before anything changes: a file that cannot be
  // read leaves the background as it was.
  try {
    Picture.LoadFromFile(PictureFile);
  } catch (const Exception& E) {
    return Refuse(PictureFile == FileName ? E.Message() : "its picture \"" + PictureFile + "\": " + E.Message());
  }
  if (!Picture.Graphic() || Picture.Graphic()->Empty())
    return Refuse(PictureFile == FileName ? "the picture is empty" : "its picture \"" + PictureFile + "\" is empty");
  // A file cut short or damaged still shows what it holds, with a word.
  if (const std::string& Why = Picture.Graphic()->Incomplete(); !Why.empty())
    MessageDlg("The background \"" + FileName + "\" is incomplete: " + Why +
                   ". It is shown as far as it could be read.",
               mtWarning, {mbOK}, 0);
  return true;
}

void MoveToolFirst(TCustomAxisPanel* Chart, TPlotCustomTool* First) {
  TChartTools* List = Chart->Tools();
  std::vector<TPlotCustomTool*> Others;
  for (Integer I = 0; I < List->Count(); ++I)
    if (List->ToolAt(I) != First) Others.push_back(List->ToolAt(I));
  for (TPlotCustomTool* Tool : Others) {
    List->RemoveRaw(Tool);
    List->AppendRaw(Tool);
  }
}

void PrepareChartBackground(const TChartBackground& Background) {
  TCustomAxisPanel* Chart = Background.Chart;
  if (!Background.Image) {
    Background.Image = new TChartImageTool(Background.Owner);
    Background.Image->SetParentChart(Chart);
    Background.Series = new TPointSeries(Chart);
    Background.Series->SetParentChart(Chart);
    Background.Series->Pointer()->SetVisible(false);
    Background.Series->SetShowInLegend(false);
    Background.Image->SetSeries(Background.Series);
    // First in the list: drawn before every other tool.
    MoveToolFirst(Chart, Background.Image);
  }
  Background.Image->VertInverted = Chart->LeftAxis()->Inverted();
  Background.Series->ClearPoints();
  Background.Series->ExcludeFromHorizRange = true;
  Background.Series->ExcludeFromVertRange = true;
}

void ShowChartBackground(const TChartBackground& Background, Double X0, Double Y0, Double X1, Double Y1,
                         TPersistent* Picture) {
  PrepareChartBackground(Background);
  Background.Series->AppendXY(X0, Y0, "", clDefault);
  Background.Series->AppendXY(X1, Y1, "", clDefault);
  Background.Image->SetSeries(Background.Series);
  Background.Image->SetActive(true);
  Background.Image->Picture()->Assign(Picture);
}

void LoadStaticMapBackground(const TChartBackground& Background, const std::string& Where,
                             const std::function<TBackgroundRect()>& Corners) {
  TStaticMapService Service;
  Integer Zone = 0;
  Double F = 1;
  if (!AskStaticMapZone(Service, Zone, F)) return;
  // The plotted rectangle in chart units, and its size in pixels.
  const TBackgroundRect R = Corners();
  const Integer Width = Background.Chart->BottomAxis()->ScaleLength();
  const Integer Height = Background.Chart->LeftAxis()->ScaleLength();
  if (Width <= 0 || Height <= 0) return;  // nothing plotted, nothing to fetch
  // Fetched and cropped before anything changes: a failed request leaves the
  // background as it was.
  const std::unique_ptr<TBitmap> Picture =
      GetStaticMapBitmap(Service, Width, Height, Zone, R.Left * F, R.Top * F, R.Right * F, R.Bottom * F);
  if (!Picture || Picture->Empty()) {
    MessageDlg("The web map service's road map shows no path between the " + Where +
                   " corners, so the satellite picture cannot be placed. The background was not changed.",
               mtError, {mbOK}, 0);
    return;
  }
  ShowChartBackground(Background, R.Left, R.Top, R.Right, R.Bottom, Picture.get());
}

TMapBackground::TMapBackground(TCustomAxisPanel* Chart, std::function<void(const std::string&)> Say)
    : FChart(Chart), FSay(std::move(Say)) {}

TChartBackground TMapBackground::Background() { return {FChart, FChart, FImage, FSeries}; }

void TMapBackground::Prepare() { PrepareChartBackground(Background()); }

void TMapBackground::LoadStaticMap() {
  LoadStaticMapBackground(Background(), "map's", [this] {
    const TRect R = FChart->PlotRect;
    TChartAxis* X = FChart->BottomAxis();
    TChartAxis* Y = FChart->LeftAxis();
    return TBackgroundRect{X->PixelToValue(R.Left), Y->PixelToValue(R.Top), X->PixelToValue(R.Right),
                           Y->PixelToValue(R.Bottom)};
  });
}

void TMapBackground::Load() {
  auto Dialog = std::make_unique<TOpenDialog>(FChart);
  Dialog->SetFilter(BackgroundFileFilter(true));
  if (!Dialog->Execute()) return;
  LoadFile(Dialog->FileName());
}

namespace {

// A drawing painted at the frame's scale asks Stop only between many
// entities, and a few figures of very many dashes may take seconds: where
// a stop is asked for, a paint that proves long goes on in bands of rows,
// each about a tenth of a second, Stop asked between them (the painter
// draws only what the clip shows). A short paint goes in one piece after
// its first band. The recording's own play asks Stop as it goes.
bool PaintDrawingInBands(TcdDXFImage& Drawing, TMetafile& Meta, HDC Dc, const TRect& Frame, const TPlayStop& Stop) {
  const bool Painted = Frame.Right >= Frame.Left && Frame.Bottom >= Frame.Top && DrawingWasRecorded(Drawing) &&
                       !DrawingRecordingHolds(Drawing, Frame);
  TRect Box{0, 0, 0, 0};
  if (!Stop || !Painted || GetClipBox(Dc, &Box) == RGN_ERROR)
    return PaintDrawingBackground(&Drawing, Meta, Dc, Frame, Stop);
  const Integer Top = std::max(Box.Top, Frame.Top);
  const Integer Bottom = static_cast<Integer>(std::min<Int64>(Box.Bottom, Int64(Frame.Bottom) + 1));
  const Int64 Rows = Int64(Bottom) - Top;
  if (Rows < 32) return PaintDrawingBackground(&Drawing, Meta, Dc, Frame, Stop);
  using TClock = std::chrono::steady_clock;
  Integer From = Top;
  Int64 Band = std::max<Int64>(1, Rows / 16);
  while (From < Bottom) {
    const Integer To = static_cast<Integer>(std::min<Int64>(Bottom, From + Band));
    const Int64 Before = Int64(From) - Top, Height = Int64(To) - From;
    // The band's share in the whole picture's percent.
    const TPlayStop Within = [&](Integer Percent) {
      return Stop(static_cast<Integer>((Before * 100 + Height * std::clamp(Percent, 0, 100)) / Rows));
    };
    const auto Start = TClock::now();
    const Integer Saved = SaveDC(Dc);
    IntersectClipRect(Dc, Box.Left, From, Box.Right, To);
    bool Done = false;
    {
      TScopeGuard Restore([&] { RestoreDC(Dc, Saved); });
      Done = PaintDrawingBackground(&Drawing, Meta, Dc, Frame, Within);
    }
    if (!Done) return false;
    From = To;
    if (From >= Bottom) break;
    if (Stop(static_cast<Integer>((Int64(From) - Top) * 100 / Rows))) return false;
    // Rows of about a tenth of a second from now on, the rest at once when
    // it would take less than a quarter.
    const Double Seconds = std::chrono::duration<Double>(TClock::now() - Start).count();
    const Double PerRow = Seconds / static_cast<Double>(Height);
    const Int64 Left = Int64(Bottom) - From;
    if (PerRow * static_cast<Double>(Left) < 0.25) Band = Left;
    else Band = std::clamp<Int64>(static_cast<Int64>(0.1 / std::max(PerRow, 1e-9)), 1, Left);
  }
  return true;
}

// How Tool plays a drawing's recording Meta: the drawing shown from it at
// any zoom (PaintDrawingBackground) while the tool shows that recording
// (without a tool: while it is played ahead of being shown); another
// picture assigned to the tool plays as any metafile does. None without a
// drawing.
std::function<bool(HDC, const TRect&, const TPlayStop&)> DrawingPlayer(std::shared_ptr<TcdDXFImage> Drawing,
                                                                      TMetafile* Meta,
                                                                      TChartImageTool* Tool = nullptr) {
  if (!Drawing || !Meta) return nullptr;
  const HENHMETAFILE Handle = Meta->Handle();
  return [Drawing, Meta, Handle, Tool](HDC Dc, const TRect& Frame, const TPlayStop& Stop) {
    auto* Shown = Tool ? dynamic_cast<TMetafile*>(Tool->Picture()->Graphic()) : Meta;
    if (!Shown) return true;
    if (Shown != Meta || Shown->Handle() != Handle) return PlayEnhMetaFile(Dc, Shown->Handle(), Frame, Stop);
    // On a page the painter's own looks (every thousand entities or so) are
    // enough to stop it: bands would walk the drawing again for each.
    if (Tool && Tool->ParentChart() && Tool->ParentChart()->Printing)
      return PaintDrawingBackground(Drawing.get(), *Meta, Dc, Frame, Stop);
    return PaintDrawingInBands(*Drawing, *Meta, Dc, Frame, Stop);
  };
}

}  // namespace

bool TMapBackground::LoadFile(const std::string& FileName) {
  const std::string Ext = LowerExt(FileName);
  auto Refuse = [&](const std::string& Why) {
    MessageDlg("The background \"" + FileName + "\" cannot be shown: " + Why + ". The background was not changed.",
               mtError, {mbOK}, 0);
    return false;
  };
  if (Ext == ".dat") {
    TXYZPoints Points;
    try {
      if (!IsRegularFile(FileName)) return Refuse("it is no file that can be read");
      // Read in blocks, the share read so far in the status bar; Esc stops.
      TFileBlockReader File(FileName);
      const Int64 Size = File.Size();
      Int64 Done = 0;
      Points = ReadXYZBlocks(
          [&](char* Buffer, size_t Count) {
            const size_t Got = File.Read(Buffer, Count);
            Done += static_cast<Int64>(Got);
            FSay("Reading " + ExtractFileName(FileName) + ": " +
                std::to_string(Size > 0 ? std::min<Int64>(100, Done * 100 / Size) : 100) + " % (Esc stops)");
            if (BackgroundStopRequested && BackgroundStopRequested()) throw EAbort("stopped");
            return Got;
          },
          Size, nullptr);
    } catch (const EAbort&) {
      FSay(BackgroundStoppedText(FileName));
      return false;
    } catch (const Exception& E) {
      FSay("");
      return Refuse(E.Message());
    }
    FSay("Drawing the contour image of " + std::to_string(Points.size()) + " points ...");
    std::string Problem;
    const bool Shown = ShowPoints(Points, Problem);
    FSay("");
    if (!Shown) return Refuse(Problem);
    return true;
  }
  const TBackgroundRect Preset{FChart->BottomAxis()->Minimum(), FChart->LeftAxis()->Minimum(),
                               FChart->BottomAxis()->Maximum(), FChart->LeftAxis()->Maximum()};
  TBackgroundRect Rect;
  TPicture Picture;
  std::unique_ptr<TcdDXFImage> Read;
  if (!ReadBackgroundPicture(FileName, Preset, Picture, Rect, FSay, &Read))
    return false;
  // The map's plot is white: the buffer may take in lines of a drawing's
  // frame and their widths (a lineweight of 2.11 mm is 8 pixels).
  return ShowReadBackground(Background(), FileName, Rect, Picture, std::move(Read), 8, FSay);
}

bool ShowReadBackground(const TChartBackground& Background, const std::string& FileName, const TBackgroundRect& Rect,
                        TPicture& Picture, std::unique_ptr<TcdDXFImage> Read, Integer Margin,
                        const std::function<void(const std::string&)>& Say) {
  const auto Status = [&Say](const std::string& Text) {
    if (Say) Say(Text);
  };
  // A drawing stays with the tool that shows it: the tool plays its
  // recording, or paints the drawing itself where the recording's pixels
  // would be larger than the chart's (PaintDrawingBackground). The tool holds
  // it: it goes with the tool, or with the next background loaded there.
  std::shared_ptr<TcdDXFImage> Drawing(std::move(Read));
  // A metafile (a drawing above all) is played at the chart's size here, not
  // at the next paint: a drawing of very many edges takes seconds there,
  // where nothing looks for Escape while the status bar, not yet painted
  // again, still offers it. Here Escape stops it, and the background
  // changes only once the picture is ready to be shown. From then on the
  // tool keeps it in its buffer: a repaint of the same frame shows the
  // buffer, only a new frame plays the picture again.
  TChartImageTool::TPlayedBuffer Played;
  if (auto* Meta = dynamic_cast<TMetafile*>(Picture.Graphic())) {
    if (!Background.Image) PrepareChartBackground(Background);  // the first background: nothing to keep
    TChartImageTool* Image = Background.Image;
    Image->BufferMetafile = true;
    Image->BufferMargin = Margin;
    auto Before = std::move(Image->PlayPicture);
    Image->PlayPicture = DrawingPlayer(Drawing, Meta);
    const std::string Name = ExtractFileName(FileName);
    const bool Ready = Image->PlayBuffer(Meta, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, [&](Integer Percent) {
      Status("Painting " + Name + ": " + IntToStr(Percent) + " % (Esc stops)");
      return BackgroundStopRequested && BackgroundStopRequested();
    }, Played);
    Image->PlayPicture = std::move(Before);
    if (!Ready) {
      Status(BackgroundStoppedText(FileName));
      return false;
    }
    Status("");
  }
  ShowChartBackground(Background, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, &Picture);
  // The tool's own copy of the recording from now on.
  TChartImageTool* Image = Background.Image;
  Image->PlayPicture = DrawingPlayer(Drawing, dynamic_cast<TMetafile*>(Image->Picture()->Graphic()), Image);
  Image->AdoptBuffer(std::move(Played));
  // A zoom, a pan or a resize plays it again after the window's paint,
  // which shows the last picture scaled meanwhile; Escape stops it there.
  Image->PlayAside = true;
  // The file is named while the tool shows its picture; a picture given
  // to the tool later (a contour image) is the background.
  auto* Shown = dynamic_cast<TMetafile*>(Image->Picture()->Graphic());
  const HENHMETAFILE Handle = Shown ? Shown->Handle() : nullptr;
  const std::string File = ExtractFileName(FileName);
  Image->OnAsideProgress = [Say, File, Image, Shown, Handle](Integer Percent) {
    if (!Say) return;
    auto* Now = dynamic_cast<TMetafile*>(Image->Picture()->Graphic());
    const std::string Name = Now && Now == Shown && Now->Handle() == Handle ? File : "the background";
    if (Percent >= 0) Say("Painting " + Name + ": " + IntToStr(Percent) + " % (Esc stops)");
    else if (Percent == TChartImageTool::AsideStopped)
      Say("Painting " + Name + " stopped: the last picture is shown scaled until the next zoom");
    else Say("");
  };
  // On a page (a print, the print preview, its saved picture) the drawing
  // plays again at the page's own dots, for seconds with a large one: once
  // it has played PageProgressSeconds, its share goes to the status bar and
  // the windows are painted and Escape looked for, at most that often.
  // Stopped, a print writes nothing.
  struct TPageProgress {
    bool Playing = false, Said = false;
    std::chrono::steady_clock::time_point Last;
  };
  auto Page = std::make_shared<TPageProgress>();
  Image->OnPageProgress = [Say, File, Image, Shown, Handle, Page](Integer Percent) {
    if (Percent < 0) {
      // A print goes on with the map over the drawing and the file's
      // writing, with no share to tell: the status bar names that step
      // rather than keep the drawing's last share or go blank.
      if (Say && Printer()->Printing()) Say(PrintJobWritingText());
      else if (Page->Said && Say) Say("");
      *Page = TPageProgress();
      return false;
    }
    const auto Time = std::chrono::steady_clock::now();
    const auto Every = std::chrono::duration<Double>(PageProgressSeconds);
    if (!Page->Playing) {
      // A short play says nothing: the clock starts at its first look.
      Page->Playing = true;
      Page->Last = Time;
      if (PageProgressSeconds > 0) return false;
    } else if (Time - Page->Last < Every) {
      return false;
    }
    Page->Last = Time;
    Page->Said = true;
    auto* Now = dynamic_cast<TMetafile*>(Image->Picture()->Graphic());
    const std::string Name = Now && Now == Shown && Now->Handle() == Handle ? File : "the background";
    const bool Job = Printer()->Printing();
    if (Say) Say((Job ? "Printing " : "Painting ") + Name + ": " + IntToStr(Percent) + " % (Esc stops)");
    if (!BackgroundStopRequested || !BackgroundStopRequested()) return false;
    *Page = TPageProgress();
    if (Say)
      Say(Job ? "Printing stopped: nothing was printed, and no file was written or changed"
              : "Painting " + Name + " stopped: the page shows it in part");
    return true;
  };
  return true;
}

std::string PrintJobWritingText() {
  TPrinter* P = Printer();
  const std::string& File = P->JobFileName();
  if (!File.empty()) return "Writing " + ExtractFileName(File) + " ...";
  if (P->PrinterIndex() >= 0 && P->PrinterIndex() < P->Printers()->Count())
    return "Printing on " + P->Printers()->Strings(P->PrinterIndex()) + " ...";
  return "Printing ...";
}
