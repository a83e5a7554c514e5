#pragma once
// The grid's side of drag and drop: its drop target, which hands what is
// dropped to the grid, and the drop source of a drag started in the grid.
#include "grid/dragdrop/GrdDD.h"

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
