#pragma once
// Wave sounds: the reader of a wave file image (RIFF/WAVE with "fmt " and
// "data" chunks; PCM of 8, 16, 24 or 32 bits and 32-bit float, 1 to 8
// channels, any rate) and the sound service that plays such an image on the
// machine's sound device, in the way of sndPlaySound.
//
// Asynchronous and looping sounds are fed to the device by a worker of the
// service, which copies the image first and runs no program code; a new
// sound stops the one playing. Without a sound device the call fails and
// SoundLastError() says "no sound device".
#include "platform/rtl/SysUtils.h"

#include <cstddef>
#include <string>
#include <vector>

SURVEY_DECLARE_EXCEPTION(EWaveError, Exception);

enum : Cardinal {
  SND_SYNC = 0x0000, SND_ASYNC = 0x0001, SND_NODEFAULT = 0x0002, SND_MEMORY = 0x0004, SND_LOOP = 0x0008,
  SND_NOSTOP = 0x0010
};

// WAVE_FORMAT_* tags of the "fmt " chunk that the reader takes.
enum : Word { WAVE_FORMAT_PCM = 1, WAVE_FORMAT_IEEE_FLOAT = 3, WAVE_FORMAT_EXTENSIBLE = 0xFFFE };

struct TWaveSound {
  Word FormatTag = WAVE_FORMAT_PCM;  // PCM or IEEE float (an extensible format's sub-format)
  Word Channels = 0;
  Cardinal SamplesPerSec = 0;
  Word BitsPerSample = 0;
  Word BlockAlign = 0;               // bytes per frame
  std::vector<Byte> Samples;         // whole frames only
  size_t FrameCount() const { return BlockAlign ? Samples.size() / BlockAlign : 0; }
};

// Reads a complete wave file image. EWaveError, naming the offset, for
// anything malformed, truncated or of a format not played here.
TWaveSound ReadWaveImage(const Byte* Data, size_t Size);
// The bytes of a wave file image holding Sound (16-byte "fmt ", "data").
std::vector<Byte> WriteWaveImage(const TWaveSound& Sound);

// Plays a wave file image (SND_MEMORY; the length is the image's). Without
// SND_ASYNC it returns when the sound has ended; SND_LOOP repeats it until
// the next call. Data null stops what is playing. False on failure, with
// the reason in SoundLastError().
bool sndPlaySound(const void* Data, size_t Size, Cardinal Flags);
// Why the last sndPlaySound failed ("" after a success).
std::string SoundLastError();
// The device sounds go to: "default" unless set (an ALSA device name; tests
// name ALSA's "file" device, which writes the samples to a file).
void SetSoundDevice(const std::string& Name);
std::string SoundDevice();
// Whether an asynchronous sound is still being played.
bool SoundPlaying();
