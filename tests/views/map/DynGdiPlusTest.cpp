// The run-time GDI+ binding against libraries the test registers: a complete
// one starts and shuts down, one entry short or a failed start-up leaves no
// binding, and the contour maps share one binding.
#include "views/map/DynGdiPlus.h"
#include "views/map/PseudoSection2d.h"

#include "chart/engine/PlotEngine.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/engine/texts/PlotConst.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Calls;
GpStatus StartResult = 0;

void Unused() {}
GpStatus Hook(uintptr_t* Token) {
  *Token = 77;
  Calls.push_back("hook");
  return 0;
}
void Unhook(uintptr_t Token) { Calls.push_back("unhook " + std::to_string(Token)); }
GpStatus Startup(uintptr_t* Token, const GdiplusStartupInput* Input, GdiplusStartupOutput* Output) {
  Calls.push_back("startup " + std::to_string(Input->GdiplusVersion) + " " +
                  std::to_string(Input->SuppressBackgroundThread));
  if (StartResult != 0) return StartResult;
  *Token = 5;
  Output->NotificationHook = Hook;
  Output->NotificationUnhook = Unhook;
  return 0;
}
void Shutdown(uintptr_t Token) { Calls.push_back("shutdown " + std::to_string(Token)); }

// A library with every entry point, less the one named.
void RegisterLibrary(const std::string& Missing = "") {
  std::map<std::string, void*> Entries;
  for (const char* N : GdiPlusBaseNames) Entries[N] = reinterpret_cast<void*>(&Unused);
  for (const char* N : GdiPlusFullNames) Entries[N] = reinterpret_cast<void*>(&Unused);
  Entries["GdiplusStartup"] = reinterpret_cast<void*>(&Startup);
  Entries["GdiplusShutdown"] = reinterpret_cast<void*>(&Shutdown);
  Entries.erase(Missing);
  RegisterPlatformLibrary("gdiplus.dll", Entries);
}

}  // namespace

TEST(GdiPlusBinding, ByTheLibraryItFinds) {
  const struct {
    std::string Name, Missing;
    GpStatus Start;
    bool Exists;
    std::vector<std::string> Calls;
  } Cases[] = {
      {"complete", "", 0, true, {"startup 1 1", "hook", "unhook 77", "shutdown 5"}},
      {"one drawing call short", "GdipDrawPieI", 0, false, {}},
      {"one base call short", "GdipCreateFromHDC", 0, false, {}},
      {"start-up fails", "", 3, false, {"startup 1 1"}},
  };
  for (const auto& C : Cases) {
    RegisterLibrary(C.Missing);
    StartResult = C.Start;
    Calls.clear();
    {
      TGDIPlusFull Binding("");
      EXPECT_EQ(Binding.Exists(), C.Exists) << C.Name;
      if (C.Exists) {
        EXPECT_EQ(Binding.StartupToken(), 5u);
      }
    }
    EXPECT_EQ(Calls, C.Calls) << C.Name;
  }
  UnregisterPlatformLibrary("gdiplus.dll");
  StartResult = 0;
  TGDIPlusFull None("gdiplus.dll");
  EXPECT_FALSE(None.Exists()) << "no library of that name here";
}

TEST(GdiPlusBinding, ChartsShareOneBindingFreedWithTheLast) {
  PlotCanvasStartup();
  PlotProcsStartup();
  PlotHtmlStartup();
  PlotConstStartup();
  PlotEngineStartup();
  // The line editor's contour background keeps its scratch map (and with it
  // the binding) for the program's life: a test before this one may have made it.
  delete ContourScratchMap;
  ContourScratchMap = nullptr;
  ASSERT_EQ(GdiPlus(), nullptr) << "a contour map of another test is still alive";
  RegisterLibrary();
  Calls.clear();
  auto Main = std::make_unique<TPseudoSection2d>(nullptr);
  TGDIPlusFull* Shared = GdiPlus();
  ASSERT_NE(Shared, nullptr);
  EXPECT_TRUE(Shared->Exists());
  {
    // A scratch map made and freed meanwhile leaves the main chart's binding.
    auto Scratch = std::make_unique<TPseudoSection2d>(nullptr);
    EXPECT_EQ(GdiPlus(), Shared);
  }
  EXPECT_EQ(GdiPlus(), Shared);
  EXPECT_EQ(Calls, (std::vector<std::string>{"startup 1 1", "hook"})) << "started once";
  Main.reset();
  EXPECT_EQ(GdiPlus(), nullptr);
  EXPECT_EQ(Calls.back(), "shutdown 5");
  UnregisterPlatformLibrary("gdiplus.dll");
}
