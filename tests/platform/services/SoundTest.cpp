// Wave images and the sound service: reading, refusing malformed images,
// playing into ALSA's file device, asynchronous and looping sounds.
#include "platform/services/Sound.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

// Builds a 440 Hz sine as interleaved PCM frames, each channel carrying the same value. Eight-bit
// samples are unsigned around 128 and swing from 28 to 228; 16-bit samples are signed, low byte
// first, with a peak of 12000. Samples ends up Frames x BlockAlign bytes long: Tone(1, 16, 8000,
// 800) gives 800 x 2 = 1600, the figure the playing tests count on.
TWaveSound Tone(Word Channels, Word Bits, Cardinal Rate, Integer Frames) {
  TWaveSound S;
  S.Channels = Channels;
  S.BitsPerSample = Bits;
  S.SamplesPerSec = Rate;
  S.BlockAlign = static_cast<Word>(Channels * Bits / 8);
  for (Integer I = 0; I < Frames; ++I) {
    const double V = std::sin(2 * 3.14159265358979 * 440.0 * I / Rate);
    for (Word C = 0; C < Channels; ++C) {
      if (Bits == 8) {
        S.Samples.push_back(static_cast<Byte>(128 + std::lround(V * 100)));
      } else {
        const auto X = static_cast<int16_t>(std::lround(V * 12000));
        S.Samples.push_back(static_cast<Byte>(X & 0xFF));
        S.Samples.push_back(static_cast<Byte>((X >> 8) & 0xFF));
      }
    }
  }
  return S;
}

std::string ReadFile(const std::string& Name) {
  std::ifstream In(Name, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// With "raw" ALSA's file device writes the samples without any header, so the size of the capture
// is exactly the number of sample bytes played.
std::string CaptureDevice(const std::string& File) { return "file:'" + File + "',raw"; }

class Sound : public ::testing::Test {
protected:
  void SetUp() override {
    Capture = TestTempPath("sound_capture.raw");
    // A capture left by an earlier run would be counted by the tests that look at the file's size.
    std::filesystem::remove(Capture);
  }
  // The sound is stopped first: a loop still running would go on writing to the capture while it
  // is being removed. The device is a setting of the whole program, so it is put back for the next
  // test.
  void TearDown() override {
    sndPlaySound(nullptr, 0, 0);
    SetSoundDevice("");
    std::filesystem::remove(Capture);
  }
  std::string Capture;
};

TEST_F(Sound, WaveImagesReadBack) {
  const struct {
    Word Channels, Bits;
    Cardinal Rate;
  } Cases[] = {{1, 16, 8000}, {2, 16, 44100}, {1, 8, 11025}, {2, 8, 22050}};
  for (const auto& C : Cases) {
    // An odd number of frames: in 8-bit mono the data is 101 bytes, an odd chunk that RIFF pads to
    // an even length, and the pad byte must not come back as a sample.
    const TWaveSound S = Tone(C.Channels, C.Bits, C.Rate, 101);
    const std::vector<Byte> Image = WriteWaveImage(S);
    const TWaveSound R = ReadWaveImage(Image.data(), Image.size());
    EXPECT_EQ(R.Channels, C.Channels);
    EXPECT_EQ(R.BitsPerSample, C.Bits);
    EXPECT_EQ(R.SamplesPerSec, C.Rate);
    EXPECT_EQ(R.FrameCount(), 101u);
    EXPECT_EQ(R.Samples, S.Samples) << C.Channels << " x " << C.Bits;
  }
}

TEST_F(Sound, OtherChunksAndTheExtensibleFormatAreRead) {
  const TWaveSound S = Tone(2, 16, 8000, 10);
  std::vector<Byte> Image = WriteWaveImage(S);
  // A "LIST" chunk of odd length (padded) before "data", and an extensible "fmt ".
  std::vector<Byte> List = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  // Offset 36 is where "data" starts: 12 bytes of RIFF header, 8 of "fmt " header and 16 of
  // format. The format's extension goes in at the same place afterwards and so lands in front of
  // the list: "fmt " then ends at 60, and "data" starts at 72.
  Image.insert(Image.begin() + 36, List.begin(), List.end());
  std::vector<Byte> Ext(24, 0);
  // The extension's own length, not counting these two bytes: 2 for the valid bits, 4 for the
  // channel mask and 16 for the sub-format, which therefore begins at Ext[8].
  Ext[0] = 22;
  Ext[8] = 1;  // sub-format PCM
  Image.insert(Image.begin() + 36, Ext.begin(), Ext.end());
  Image[16] = 40;                            // fmt size
  Image[20] = 0xFE, Image[21] = 0xFF;        // WAVE_FORMAT_EXTENSIBLE
  // The RIFF size counts everything after its own 8 bytes, so it is written again once both
  // insertions are made.
  const Cardinal Riff = static_cast<Cardinal>(Image.size() - 8);
  for (int I = 0; I < 4; ++I) Image[4 + I] = static_cast<Byte>(Riff >> (8 * I));
  const TWaveSound R = ReadWaveImage(Image.data(), Image.size());
  EXPECT_EQ(R.Samples, S.Samples);
  // The reader gives the sub-format as the tag, so users of the sound see plain PCM.
  EXPECT_EQ(R.FormatTag, WAVE_FORMAT_PCM);
}

TEST_F(Sound, MalformedImagesAreRefusedWithTheirOffset) {
  const std::vector<Byte> Good = WriteWaveImage(Tone(1, 16, 8000, 50));
  // Changes one byte in a copy, so each case has a single fault and Good stays whole for the next.
  auto With = [&](size_t At, Byte V) {
    auto I = Good;
    I[At] = V;
    return I;
  };
  // Good is 44 bytes of headers and 100 of samples. Byte 20 is the format tag, 22 the channels, 32
  // the block align (2 here), 34 the bits, 36 the "data" tag and 40 to 43 its size. With 0x7F in
  // byte 43 that size becomes 0x7F000064, over two thousand million bytes.
  const struct {
    const char* Name;
    std::vector<Byte> Image;
  } Cases[] = {
      {"only a tag", {'R', 'I', 'F', 'F'}},
      {"not RIFF", With(0, 'X')},
      {"not WAVE", With(8, 'X')},
      {"truncated data", std::vector<Byte>(Good.begin(), Good.end() - 7)},
      {"truncated header", std::vector<Byte>(Good.begin(), Good.begin() + 30)},
      {"12-bit samples", With(34, 12)},
      {"compressed", With(20, 2)},
      {"no channels", With(22, 0)},
      {"wrong block align", With(32, 5)},
      {"no data chunk", With(36, 'x')},
      {"huge chunk", With(43, 0x7F)},
  };
  for (const auto& C : Cases) {
    EXPECT_THROW(ReadWaveImage(C.Image.data(), C.Image.size()), EWaveError) << C.Name;
    // The service turns the reader's exception into a false result and keeps the reason for
    // SoundLastError.
    EXPECT_FALSE(sndPlaySound(C.Image.data(), C.Image.size(), SND_MEMORY | SND_NODEFAULT)) << C.Name;
    EXPECT_FALSE(SoundLastError().empty()) << C.Name;
  }
}

TEST_F(Sound, ASoundPlayedIntoTheCaptureDeviceComesBackSampleForSample) {
  const TWaveSound S = Tone(1, 16, 8000, 800);
  const std::vector<Byte> Image = WriteWaveImage(S);
  SetSoundDevice(CaptureDevice(Capture));
  // Without SND_ASYNC the call returns when the sound has been played, so the capture can be read
  // at once.
  ASSERT_TRUE(sndPlaySound(Image.data(), Image.size(), SND_MEMORY | SND_NODEFAULT)) << SoundLastError();
  EXPECT_EQ(SoundLastError(), "");
  const std::string Got = ReadFile(Capture);
  // This has to stop the test on a difference: the comparison below takes its length from Got
  // alone and would run past the end of Samples.
  ASSERT_EQ(Got.size(), S.Samples.size());
  EXPECT_TRUE(std::equal(Got.begin(), Got.end(), S.Samples.begin(),
                         [](char A, Byte B) { return static_cast<Byte>(A) == B; }));
}

TEST_F(Sound, AnAsynchronousSoundPlaysInTheBackgroundAndANewOneStopsIt) {
  const std::vector<Byte> Image = WriteWaveImage(Tone(1, 16, 8000, 800));
  SetSoundDevice(CaptureDevice(Capture));
  ASSERT_TRUE(sndPlaySound(Image.data(), Image.size(), SND_ASYNC | SND_MEMORY | SND_NODEFAULT | SND_LOOP));
  // A wait that ends as soon as the loop came round: its limit only keeps a
  // broken player from holding the test.
  const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The capture device takes samples as fast as they come: watch the size only.
  auto Size = [&] { return std::filesystem::exists(Capture) ? std::filesystem::file_size(Capture) : 0; };
  // One pass of the loop is 800 frames of 2 bytes, 1600 bytes, so 4800 bytes mean that it came
  // round at least twice.
  while (Size() < 3 * 1600 && std::chrono::steady_clock::now() < Until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(SoundPlaying()) << "a loop goes on";
  EXPECT_GE(Size(), 3u * 1600) << "played more than once";
  const std::vector<Byte> Short = WriteWaveImage(Tone(1, 8, 8000, 10));
  ASSERT_TRUE(sndPlaySound(Short.data(), Short.size(), SND_MEMORY | SND_NODEFAULT)) << "a new sound stops the loop";
  EXPECT_FALSE(SoundPlaying());
  // Ten 8-bit mono frames are 10 bytes. A capture not begun afresh, or a loop still writing, would
  // make it longer.
  EXPECT_EQ(Size(), 10u) << "the capture holds the new sound alone";
}

TEST_F(Sound, WithoutASoundDeviceNothingPretendsToPlay) {
  const std::vector<Byte> Image = WriteWaveImage(Tone(1, 16, 8000, 80));
  // Card 97 is a number that ordinary machines do not reach, so opening the device fails.
  SetSoundDevice("hw:97,0");
  EXPECT_FALSE(sndPlaySound(Image.data(), Image.size(), SND_MEMORY | SND_NODEFAULT));
  EXPECT_EQ(SoundLastError(), "no sound device");
  // The asynchronous call must also report the missing device itself, not start a player that
  // fails later.
  EXPECT_FALSE(sndPlaySound(Image.data(), Image.size(), SND_ASYNC | SND_MEMORY | SND_NODEFAULT));
  EXPECT_FALSE(SoundPlaying());
}

}  // namespace
