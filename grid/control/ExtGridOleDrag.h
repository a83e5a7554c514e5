#pragma once
// The grid's side of drag and drop: its drop target, which hands what is
// dropped to the grid, the drop source of a drag started in the grid, and
// the grid's drag-and-drop state with its work.
#include "grid/dragdrop/GrdDD.h"
#include "platform/controls/Grids.h"

#include <string>

class TExtStringGrid;

class TGridDropTarget : public TGRDDropTarget {
public:
  explicit TGridDropTarget(TExtStringGrid* Grid) : FGrid(Grid) {}
  TExtStringGrid* Grid() const { return FGrid; }
  // The grid is going: later notices are dropped.
  void Detach() { FGrid = nullptr; }
  // The grid took nothing of the drop being handled.
  void Refuse() { RefuseDrop(); }

protected:
  void DragPointerMoved(TPoint Point, bool& Allow, Integer DropFormats) override;
  void DragPointerLeft() override;
  void TextDropped(TPoint Point, const std::string& Text) override;
  void RichTextDropped(TPoint Point, const std::string& Text) override;
  void FilesDropped(TPoint Point, TStrings* Files) override;
  void ColumnDropped(TPoint Point, Integer Col) override;

private:
  TExtStringGrid* FGrid;
};

class TGridDropSource : public TGRDDropSource {
public:
  explicit TGridDropSource(TExtStringGrid* Grid) : FGrid(Grid) {}
  // Keeps the floating header button of a column drag under the pointer,
  // its bottom-left corner at the pointer.
  void DragFeedback();

protected:
  void DragContinuing() override { DragFeedback(); }

private:
  TExtStringGrid* FGrid;
};

class TExtGridOleDrag {
public:
  explicit TExtGridOleDrag(TExtStringGrid& Grid) : FGrid(Grid) {}

  // Registers the grid as a drop target while DragDropSettings asks (now or
  // when its window is made), and revokes it.
  void UpdateOleDropTarget();
  void RevokeOleDropTarget();
  bool OleDropTargetRegistered() const { return FOleRegistered; }
  bool OleDragPending() const { return FOleDragPending; }
  void SetOleDragPending(bool Value) { FOleDragPending = Value; }
  // A text drag from this grid is running.
  bool OleDragging() const { return FOleDragging; }
  // Drags the column of a header cell or the selection's text from the
  // cell; false when OnOleDrag refused.
  bool StartOleDrag(Integer ACol, Integer ARow);
  // The dragged range as text: cells joined by TAB, rows by CR LF.
  void SelectionAsText(std::string& Text);
  // The drop target's work, Point in screen coordinates.
  void OleDragOverPoint(TPoint Point, bool& Allow, Integer DropFormats);
  void OleDragLeft();
  void OleTextDropped(TPoint Point, const std::string& Text);
  void OleRichTextDropped(TPoint Point, const std::string& Text);
  void OleFilesDropped(TPoint Point, TStrings* Files);
  void OleColumnDropped(TPoint Point, Integer Col);
  TGridRect OleSourceRange() const { return FOleSourceRange; }

private:
  TExtStringGrid& FGrid;
  // The registered target, the source range of a running text drag and,
  // when it is dropped in this same grid, the cells it wrote.
  TGridDropTarget* FOleTarget = nullptr;
  bool FOleRegistered = false, FOleDragPending = false, FOleDragging = false, FOleDroppedHere = false;
  TGridRect FOleSourceRange, FOleDropRange;
};
