// Colour gradients by stops: ramps for level colours, the colour at a
// position, sorting stops while keeping the selection.
#include "views/map/gradsetupun.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Red is the low byte and blue the high one, so halfway from Red to White is 0x8080FF.
constexpr Integer Red = 0x0000FF, White = 0xFFFFFF, Blue = 0xFF0000, Green = 0x00FF00, Black = 0;

// Sets both lists as given, without checking that their lengths match; the case of one colour and
// no position needs that.
std::unique_ptr<TGradPalette> Palette(arofintM Colors, arofdoubleM Positions) {
  auto P = std::make_unique<TGradPalette>();
  P->Colors = std::move(Colors);
  P->Positions = std::move(Positions);
  return P;
}

}  // namespace

TEST(GradPalette, LevelColorsRampOverTheStops) {
  const struct {
    const char* What;
    arofintM Colors;
    arofdoubleM Positions;
    // Count is the number of steps, so Count + 1 colours come back: 4 steps sample 0, 25, 50, 75
    // and 100.
    Integer Count;
    // With fewer colours wanted than stops held, the first stops are expected as they stand:
    // sampling at 50 would mix Blue and Green, not give White.
    arofintM Expected;
  } Cases[] = {
      // Midpoints round half to even: 127.5 becomes 128.
      {"three stops", {Red, White, Blue}, {0, 50, 100}, 4, {Red, 0x8080FF, White, 0xFF8080, Blue}},
      {"fewer wanted than held", {Red, White, Blue, Green}, {0, 10, 20, 100}, 2, {Red, White, Blue}},
      {"positions out of order are spread evenly", {Red, White, Blue}, {0, 100, 50}, 2, {Red, White, Blue}},
      {"stops inside the range leave black ends", {Red, Blue}, {25, 75}, 4, {Black, Red, 0x800080, Blue, Black}},
      // One stop is one colour everywhere, not a ramp into black.
      {"one stop", {Green}, {0}, 3, {Green, Green, Green, Green}},
      {"one stop, no position", {Green}, {}, 1, {Green, Green}},
      // Positions from a palette file beyond 0..100 are clamped.
      {"positions beyond the ends", {Red, White, Blue}, {-50, 50, 250}, 2, {Red, White, Blue}},
      {"no stops", {}, {}, 2, {Black, Black, Black}},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(Palette(C.Colors, C.Positions)->LevelColors(C.Count), C.Expected) << C.What;
  }
}

TEST(GradPalette, ColorAtAPosition) {
  auto P = Palette({Red, White, Blue}, {0, 50, 100});
  EXPECT_EQ(P->ColorAt(50), White) << "an inner stop belongs to the right-hand pair";
  // Halfway between Red at 0 and White at 50: green and blue reach 127.5, rounded to 0x80, while
  // red stays 0xFF.
  EXPECT_EQ(P->ColorAt(25), 0x8080FF);
  EXPECT_EQ(P->ColorAt(-1), Black);
  EXPECT_EQ(P->ColorAt(101), Black);
  EXPECT_EQ(Palette({Red, Blue}, {40, 40})->ColorAt(40), Blue) << "two stops at one place: no division by zero";
}

TEST(GradPalette, SortStopsKeepsTheSelectedAndDraggedStops) {
  auto P = Palette({Red, White, Blue, Green, Black}, {0, 60, 100, 30, 80});
  // Indexes of stops, passed as variables because SortStops rewrites them to follow their stops.
  Integer Selected = 3, Dragged = 1, None = -1;
  P->SortStops(Selected, Dragged);
  EXPECT_EQ(P->Positions, (arofdoubleM{0, 30, 60, 80, 100}));
  EXPECT_EQ(P->Colors, (arofintM{Red, Green, White, Black, Blue}));
  EXPECT_EQ(Selected, 1) << "the green stop moved from 3 to 1";
  EXPECT_EQ(Dragged, 2);
  // The stops are already in order here; -1, meaning no stop, must come back unchanged.
  P->SortStops(None, Dragged);
  EXPECT_EQ(None, -1);
}

TEST(GradPalette, TableSpreadsTheColoursOver257Entries) {
  auto P = Palette({Black, White}, {0, 100});
  P->BuildTable();
  ASSERT_EQ(P->Table.size(), 257u);
  EXPECT_EQ(P->Table.front(), Black);
  EXPECT_EQ(P->Table.back(), White);
  // 257 entries make 256 equal steps, so entry 128 lies exactly at position 50, where 127.5 rounds
  // to 0x80.
  EXPECT_EQ(P->Table[128], 0x808080);
}
