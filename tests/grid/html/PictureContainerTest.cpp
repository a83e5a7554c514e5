// Pictures of cell mark-up: GIF frames, loading by address, files that must
// not be read, and the container and cache lookups.
#include "grid/html/PictureContainer.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Gives THTMLPicture its bytes from memory streams, temporary files and addresses, then checks
// frame counts, reported sizes and painted pixels. The way in matters for bad data:
// ReadPictureStream raises an error, while LoadPictureFile leaves the picture empty. The last two
// tests look pictures up again, by address in THTMLPictureCache, where case counts, and by name in
// TPictureContainer, where it does not.
const std::string DataDir = SURVEY_TEST_DATA "/grid/";

std::vector<Byte> FileBytes(const std::string& Name) {
  std::ifstream In(Name, std::ios::binary);
  return std::vector<Byte>(std::istreambuf_iterator<char>(In), {});
}

void ReadBytes(THTMLPicture& P, const std::vector<Byte>& B) {
  TMemoryStream S;
  // An empty vector may have a null data pointer, so nothing is written for it.
  if (!B.empty()) S.WriteBuffer(B.data(), static_cast<Int64>(B.size()));
  // Writing leaves the position at the end, so it goes back to the start before the picture reads.
  S.SetPosition(0);
  P.ReadPictureStream(&S);
}

std::string TempFile(const std::string& Name, const std::vector<Byte>& B) {
  const std::string Path = (std::filesystem::temp_directory_path() / ("grid2_" + std::to_string(getpid()) + Name)).string();
  // The unnamed stream closes at the end of this statement, so the bytes are in the file before
  // the path is returned. A second call with the same name replaces the content.
  std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(B.data()), static_cast<std::streamsize>(B.size()));
  return Path;
}

TColor PixelAt(THTMLPicture& P, Integer X, Integer Y) {
  // The white area is larger than the test pictures, so a pixel the picture does not cover reads
  // as white.
  TBitmap B(20, 20);
  B.Canvas()->Brush()->SetColor(clWhite);
  B.Canvas()->FillRect({0, 0, 20, 20});
  P.PaintInRect(B.Canvas(), {0, 0, 20, 20});
  return B.Canvas()->Pixels(X, Y);
}

TEST(HTMLPicture, SecondGifFrameShowsAloneWithItsDescriptorsPlace) {
  THTMLPicture P;
  ReadBytes(P, FileBytes(DataDir + "two_frames.gif"));
  EXPECT_EQ(P.CountFrames(), 2);
  EXPECT_EQ(P.FullWidth(), 8);
  EXPECT_EQ(P.FullHeight(), 8);
  EXPECT_EQ(P.ReportWidth(), 8) << "frame 1 covers the screen";
  EXPECT_EQ(PixelAt(P, 0, 0), clRed);

  // Frames are numbered from 1. The second is 4 by 2 pixels at (2, 3) of the 8 by 8 screen, but
  // painting puts it at the target's corner, so (3, 1) is its last pixel and (5, 1) is outside.
  P.SetFrame(2);
  EXPECT_EQ(P.FrameLeft(), 2);
  EXPECT_EQ(P.FrameTop(), 3);
  EXPECT_EQ(P.ReportWidth(), 4);
  EXPECT_EQ(P.ReportHeight(), 2);
  EXPECT_EQ(PixelAt(P, 0, 0), clBlue) << "frame 2 alone, at its own size";
  EXPECT_EQ(PixelAt(P, 3, 1), clBlue);
  EXPECT_EQ(PixelAt(P, 5, 1), clWhite);
}

TEST(HTMLPicture, FramesCountOnlyWhereTheDescriptorIsWhole) {
  const std::vector<Byte> Gif = FileBytes(DataDir + "two_frames.gif");
  ASSERT_GT(Gif.size(), 100u);
  // The second frame's graphic control extension starts at byte 83; cut
  // inside its image descriptor, the frame does not count (and nothing reads
  // past the end).
  const struct {
    // The extension takes 8 bytes, the descriptor's separator 1 and its place and size 8, which
    // makes 17: with 100 bytes the second frame counts, with 99 it does not. The first frame has
    // its limit in the same way between 41 and 42.
    size_t Keep;
    Integer Frames;
  } Cases[] = {{Gif.size(), 2}, {83 + 17, 2}, {83 + 16, 1}, {83 + 9, 1}, {83, 1}, {42, 1}, {41, 0}};
  for (const auto& C : Cases) {
    THTMLPicture P;
    P.LoadPictureFile(TempFile("cut.gif", std::vector<Byte>(Gif.begin(), Gif.begin() + static_cast<ptrdiff_t>(C.Keep))));
    // A picture loaded from a file is empty when it does not decode, but its
    // frames are still counted over the bytes it read.
    EXPECT_EQ(P.CountFrames(), C.Frames) << "first " << C.Keep << " bytes";
  }
}

TEST(HTMLPicture, BadDataLeavesFilesEmptyAndRaisesFromStreams) {
  TBitmap Bmp(3, 2);
  TMemoryStream BmpStream;
  Bmp.SaveToStream(&BmpStream);
  std::vector<Byte> BmpBytes(static_cast<const Byte*>(BmpStream.Memory()),
                             static_cast<const Byte*>(BmpStream.Memory()) + BmpStream.Size());
  THTMLPicture B;
  ReadBytes(B, BmpBytes);
  // -1 means that the data is not a GIF, as against 0 for a GIF cut before its first whole frame.
  EXPECT_EQ(B.CountFrames(), -1);
  EXPECT_EQ(B.CountFrames(), -1) << "asked again, still not a GIF";
  EXPECT_EQ(B.ReportWidth(), 3);
  EXPECT_EQ(B.FullWidth(), 3);

  const std::string Text = "just some words\n";
  const std::vector<Byte> TextBytes(Text.begin(), Text.end());
  const std::vector<Byte> Gif = FileBytes(DataDir + "two_frames.gif");
  // 40 bytes end before the first frame's descriptor is complete, so there is a GIF header but
  // nothing to show.
  const std::vector<Byte> Truncated(Gif.begin(), Gif.begin() + 40);
  for (const auto* Bytes : {&TextBytes, &Truncated}) {
    THTMLPicture P;
    P.LoadPictureFile(TempFile("bad.bin", *Bytes));
    EXPECT_TRUE(P.IsPictureEmpty());
    EXPECT_EQ(P.ReportWidth(), 0);
    THTMLPicture Q;
    try {
      ReadBytes(Q, *Bytes);
      ADD_FAILURE() << "no error from the stream";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), "Could not load image. Invalid format");
    }
  }
}

TEST(HTMLPicture, AddressesLoadFilesButNeverPipesOrWebPages) {
  TBitmap Bmp(5, 4);
  TMemoryStream S;
  Bmp.SaveToStream(&S);
  const std::string Path = TempFile("Pic.bmp", std::vector<Byte>(static_cast<const Byte*>(S.Memory()),
                                                                 static_cast<const Byte*>(S.Memory()) + S.Size()));
  THTMLPictureCache Cache;
  THTMLPicture* P = Cache.NewPicture();
  // Loading must be finished when LoadFromAddress returns, because the checks follow at once.
  P->SetAsynch(false);
  P->LoadFromAddress("file://" + Path);
  EXPECT_FALSE(P->IsPictureEmpty()) << "the file name keeps its case";
  EXPECT_EQ(P->ReportWidth(), 5);
  // The cache holds the address in upper case, so a lookup has to convert it first; the mixed-case
  // address finds nothing.
  EXPECT_EQ(Cache.PictureByAddress(UpperCase("file://" + Path)), P);
  EXPECT_EQ(Cache.PictureByAddress("file://" + Path), nullptr) << "the cache compares exactly";

  // A named pipe would block a reader forever: it is not opened.
  const std::string Fifo = (std::filesystem::temp_directory_path() / ("grid2_fifo_" + std::to_string(getpid()))).string();
  ::unlink(Fifo.c_str());
  // mkfifo fails on a path that exists, hence the unlink before it.
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  THTMLPicture* F = Cache.NewPicture();
  F->LoadFromAddress("FILE://" + Fifo);
  EXPECT_TRUE(F->IsPictureEmpty());
  ::unlink(Fifo.c_str());

  THTMLPicture* W = Cache.NewPicture();
  W->SetAsynch(false);
  W->LoadFromAddress("http://example.org/a.png");
  // A web address leaves the picture empty but is still recorded, in upper case, as its address
  // and as the one to download.
  EXPECT_TRUE(W->IsPictureEmpty());
  EXPECT_EQ(W->Address(), "HTTP://EXAMPLE.ORG/A.PNG");
  EXPECT_EQ(W->DownloadAddress(), "HTTP://EXAMPLE.ORG/A.PNG");
}

TEST(HTMLPicture, ContainerFindsNamesWithoutRegardToCaseAndCopiesPictures) {
  TPictureContainer C(nullptr);
  TPictureItem* A = C.Items()->Add();
  A->SetName("Logo");
  TBitmap Bmp(2, 2);
  TMemoryStream S;
  Bmp.SaveToStream(&S);
  S.SetPosition(0);
  A->Picture()->ReadPictureStream(&S);
  EXPECT_EQ(C.PictureByName("LOGO"), A->Picture());
  EXPECT_EQ(C.PictureByName("OTHER"), nullptr);
  TPictureContainer D(nullptr);
  D.SetItems(C.Items());
  ASSERT_EQ(D.Items()->Count(), 1);
  // SetItems makes pictures of its own: another object, with equal data.
  EXPECT_NE(D.PictureByName("LOGO"), A->Picture());
  EXPECT_EQ(D.PictureByName("LOGO")->Data(), A->Picture()->Data());
  EXPECT_EQ(D.PictureByName("LOGO")->ReportWidth(), 2);
}

}  // namespace
