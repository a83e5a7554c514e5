/*
 * Turns RIFF wave images into sample data and back, and plays them through ALSA. sndPlaySound has
 * ReadWaveImage check the image and copy its samples, then hands the result to the one player
 * behind Player(). The player feeds the device on the calling thread or, for an asynchronous
 * sound, moves the samples and the open device to a worker thread. A new sound first stops and
 * joins the previous worker; two atomic flags carry the stop request and the playing state between
 * the threads.
 */
#include "platform/services/Sound.h"

#include "platform/classes/ByteReader.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

// ===========================================================================
// The wave file reader

namespace {

void RaiseWaveError(const std::string& Message) { throw EWaveError(Message); }

[[noreturn]] void Malformed(size_t Offset, const std::string& What) {
  throw EWaveError("wave image malformed at offset " + std::to_string(Offset) + ": " + What);
}

}  // namespace

TWaveSound ReadWaveImage(const Byte* Data, size_t Size) {
  if (!Data) throw EWaveError("no wave image");
  TByteReader C(Data, Size, "wave image", RaiseWaveError);
  if (C.Text(4) != "RIFF") Malformed(0, "no RIFF tag");
  // The size counts from offset 8 and so includes the 4 bytes of "WAVE": with 136, the chunks end
  // at 12 + 132 = 144. A size under 4, or one reaching past the image, makes the image's end the
  // bound.
  const Cardinal RiffSize = C.U32();
  if (C.Text(4) != "WAVE") Malformed(8, "not a WAVE image");
  // The RIFF size bounds the chunks; a writer that left it short or zero is
  // not trusted past the image either.
  const size_t End = RiffSize >= 4 && RiffSize - 4 <= C.Remaining() ? C.Position() + (RiffSize - 4) : Size;
  TWaveSound Sound;
  bool HaveFormat = false;
  while (C.Position() + 8 <= End) {
    const size_t ChunkAt = C.Position();
    const std::string Id = C.Text(4);
    const Cardinal Length = C.U32();
    // Checked against the image, not End: a chunk that starts inside the RIFF size but runs past
    // it is still read if its bytes are there.
    if (Length > C.Remaining())
      throw EWaveError("wave image truncated at offset " + std::to_string(ChunkAt) + ": chunk \"" + Id + "\" of " +
                       std::to_string(Length) + " bytes, " + std::to_string(C.Remaining()) + " left");
    if (Id == "fmt ") {
      if (Length < 16) Malformed(ChunkAt, "\"fmt \" chunk of " + std::to_string(Length) + " bytes, 16 needed");
      Sound.FormatTag = C.U16();
      Sound.Channels = C.U16();
      Sound.SamplesPerSec = C.U32();
      C.U32();  // byte rate
      Sound.BlockAlign = C.U16();
      Sound.BitsPerSample = C.U16();
      Cardinal Used = 16;
      // The extensible form keeps the real format tag in the first two bytes of the sub-format
      // GUID. The bytes taken are 16 + 8 + 2 + 14 = 40, which Used must match for the skip below.
      if (Sound.FormatTag == WAVE_FORMAT_EXTENSIBLE) {
        if (Length < 40) Malformed(ChunkAt, "extensible \"fmt \" chunk of " + std::to_string(Length) + " bytes, 40 needed");
        C.Skip(8);  // size, valid bits, channel mask
        Sound.FormatTag = C.U16();
        C.Skip(14);  // the rest of the sub-format GUID
        Used = 40;
      }
      C.Skip(Length - Used);
      HaveFormat = true;
    } else if (Id == "data") {
      if (!HaveFormat) Malformed(ChunkAt, "\"data\" before \"fmt \"");
      // The format is judged only here, when samples are about to be taken, so the last "fmt "
      // chunk before the data counts.
      const bool Pcm = Sound.FormatTag == WAVE_FORMAT_PCM &&
                       (Sound.BitsPerSample == 8 || Sound.BitsPerSample == 16 || Sound.BitsPerSample == 24 ||
                        Sound.BitsPerSample == 32);
      const bool Float = Sound.FormatTag == WAVE_FORMAT_IEEE_FLOAT && Sound.BitsPerSample == 32;
      if (!Pcm && !Float)
        Malformed(ChunkAt, "format " + std::to_string(Sound.FormatTag) + " with " +
                               std::to_string(Sound.BitsPerSample) + " bits is not played");
      if (Sound.Channels < 1 || Sound.Channels > 8) Malformed(ChunkAt, std::to_string(Sound.Channels) + " channels");
      if (Sound.SamplesPerSec < 1000 || Sound.SamplesPerSec > 384000)
        Malformed(ChunkAt, "sample rate " + std::to_string(Sound.SamplesPerSec));
      if (Sound.BlockAlign != Sound.Channels * (Sound.BitsPerSample / 8))
        Malformed(ChunkAt, "block align " + std::to_string(Sound.BlockAlign));
      const Byte* P = C.Block(C.Position(), Length);
      // The block align check above also rules out a zero divisor here. A trailing partial frame
      // is cut: 10 bytes of 16-bit stereo, 4 bytes a frame, keep 8.
      const size_t Whole = Length - Length % Sound.BlockAlign;
      Sound.Samples.assign(P, P + Whole);
      return Sound;
    } else {
      C.Skip(Length);
    }
    // Chunks are padded to even length and the pad byte is not in Length; a last chunk without its
    // pad is accepted.
    if ((Length & 1) && C.Remaining() > 0) C.Skip(1);
  }
  Malformed(C.Position(), HaveFormat ? "no \"data\" chunk" : "no \"fmt \" chunk");
}

// The header takes 12 + 24 + 8 = 44 bytes. Odd data gets a zero pad byte that the RIFF size counts
// and the data size does not: 5 sample bytes give a 50-byte image, RIFF size 42, data size 5.
std::vector<Byte> WriteWaveImage(const TWaveSound& Sound) {
  const Cardinal DataSize = static_cast<Cardinal>(Sound.Samples.size());
  std::vector<Byte> Out(44 + DataSize + (DataSize & 1), 0);
  size_t At = 0;
  // Writes the low byte first whatever the host's byte order: 44100 (0xAC44) in 4 bytes becomes 44
  // AC 00 00.
  auto Put = [&](Cardinal V, int Bytes) {
    for (int I = 0; I < Bytes; ++I) Out[At++] = static_cast<Byte>(V >> (8 * I));
  };
  auto PutTag = [&](const char* T) {
    for (int I = 0; I < 4; ++I) Out[At++] = static_cast<Byte>(T[I]);
  };
  PutTag("RIFF");
  Put(static_cast<Cardinal>(Out.size() - 8), 4);
  PutTag("WAVE");
  PutTag("fmt ");
  Put(16, 4);
  Put(Sound.FormatTag, 2);
  Put(Sound.Channels, 2);
  Put(Sound.SamplesPerSec, 4);
  Put(Sound.SamplesPerSec * Sound.BlockAlign, 4);
  Put(Sound.BlockAlign, 2);
  Put(Sound.BitsPerSample, 2);
  PutTag("data");
  Put(DataSize, 4);
  std::copy(Sound.Samples.begin(), Sound.Samples.end(), Out.begin() + 44);
  return Out;
}

// ===========================================================================
// The player

namespace {

// Relies on the reader having limited the formats, so the default case means 32 bits. The 24-bit
// format is the one packed in 3 bytes, to agree with BlockAlign.
snd_pcm_format_t AlsaFormat(const TWaveSound& S) {
  if (S.FormatTag == WAVE_FORMAT_IEEE_FLOAT) return SND_PCM_FORMAT_FLOAT_LE;
  switch (S.BitsPerSample) {
    case 8: return SND_PCM_FORMAT_U8;
    case 16: return SND_PCM_FORMAT_S16_LE;
    case 24: return SND_PCM_FORMAT_S24_3LE;
    default: return SND_PCM_FORMAT_S32_LE;
  }
}

class TSoundPlayer {
public:
  ~TSoundPlayer() { Stop(); }

  bool Play(TWaveSound Sound, Cardinal Flags) {
    // Comes before the open, since the old worker closes its device before the join returns; a
    // device that admits one user is then free again.
    Stop();
    snd_pcm_t* Pcm = nullptr;
    if (snd_pcm_open(&Pcm, Device().c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) return Fail("no sound device");
    // The last two arguments let ALSA resample rates the device lacks and ask for a latency of
    // 200000 microseconds, 0.2 s.
    const int Rc = snd_pcm_set_params(Pcm, AlsaFormat(Sound), SND_PCM_ACCESS_RW_INTERLEAVED, Sound.Channels,
                                      Sound.SamplesPerSec, 1, 200000);
    if (Rc < 0) {
      snd_pcm_close(Pcm);
      return Fail(std::string("the sound device refused the sound: ") + snd_strerror(Rc));
    }
    SetError("");
    if (!(Flags & SND_ASYNC)) {
      // A looping sound cannot end while its caller waits: it plays once.
      const bool Ok = Feed(Pcm, Sound, false, nullptr);
      snd_pcm_close(Pcm);
      return Ok || Fail("the sound device stopped playing");
    }
    // Both flags are set before the thread starts: FStop is still true from Stop(), and setting
    // FPlaying later could overwrite the false of a worker that has already finished.
    FStop = false;
    FPlaying = true;
    FWorker = std::thread([this, Pcm, S = std::move(Sound), Loop = (Flags & SND_LOOP) != 0] {
      Feed(Pcm, S, Loop, &FStop);
      snd_pcm_close(Pcm);
      FPlaying = false;
    });
    return true;
  }

  // A worker that ended by itself is still joinable and must be joined before FWorker is assigned
  // or destroyed, or the program terminates. The worker takes neither lock, so joining under
  // FWorkerLock cannot deadlock with it.
  void Stop() {
    std::lock_guard<std::mutex> L(FWorkerLock);
    FStop = true;
    if (FWorker.joinable()) FWorker.join();
    FPlaying = false;
  }

  bool Playing() const { return FPlaying; }
  bool Fail(const std::string& Why) {
    SetError(Why);
    return false;
  }
  std::string Device() {
    std::lock_guard<std::mutex> L(FLock);
    return FDevice;
  }
  void SetDevice(const std::string& Name) {
    std::lock_guard<std::mutex> L(FLock);
    FDevice = Name.empty() ? "default" : Name;
  }
  std::string Error() {
    std::lock_guard<std::mutex> L(FLock);
    return FError;
  }

private:
  void SetError(const std::string& Why) {
    std::lock_guard<std::mutex> L(FLock);
    FError = Why;
  }

  // Writes the frames, in slices so that a stop is heard within one slice;
  // drains at the end, drops on a stop.
  static bool Feed(snd_pcm_t* Pcm, const TWaveSound& S, bool Loop, const std::atomic<bool>* StopFlag) {
    const size_t Frames = S.FrameCount();
    // A fiftieth of a second: 882 frames at 44100 Hz.
    const size_t Slice = std::max<size_t>(1, S.SamplesPerSec / 50);
    // An empty sound leaves after one pass even when looping, as it would otherwise spin without
    // writing.
    do {
      size_t Done = 0;
      while (Done < Frames) {
        if (StopFlag && *StopFlag) {
          snd_pcm_drop(Pcm);
          return true;
        }
        const size_t Count = std::min(Slice, Frames - Done);
        snd_pcm_sframes_t N = snd_pcm_writei(Pcm, S.Samples.data() + Done * S.BlockAlign, Count);
        // After an underrun or a suspend, a successful recovery gives 0, so Done stays put and the
        // same slice is written again. A short write likewise advances only by the frames taken.
        if (N < 0) N = snd_pcm_recover(Pcm, static_cast<int>(N), 1);
        if (N < 0) return false;
        Done += static_cast<size_t>(N);
      }
    } while (Loop && Frames > 0 && !(StopFlag && *StopFlag));
    // Drop discards what is still buffered, while drain waits until it has been heard.
    if (StopFlag && *StopFlag) snd_pcm_drop(Pcm);
    else snd_pcm_drain(Pcm);
    return true;
  }

  std::mutex FLock, FWorkerLock;
  std::string FDevice = "default", FError;
  std::thread FWorker;
  std::atomic<bool> FStop{false}, FPlaying{false};
};

// ALSA reports failures on stderr as well; the service reports them itself.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The handler is installed before the player exists, hence before any device is opened. The
// player's destructor stops a running worker at program exit.
TSoundPlayer& Player() {
  static const bool Quiet = (snd_lib_error_set_handler(QuietAlsa), true);
  (void)Quiet;
  static TSoundPlayer P;
  return P;
}

}  // namespace

bool sndPlaySound(const void* Data, size_t Size, Cardinal Flags) {
  TSoundPlayer& P = Player();
  if (!Data) {
    P.Stop();
    return true;
  }
  if (Flags & SND_NOSTOP && P.Playing()) {
    return false;
  }
  TWaveSound Sound;
  try {
    Sound = ReadWaveImage(static_cast<const Byte*>(Data), Size);
  } catch (const EWaveError& E) {
    // Nothing plays instead: there is no default sound here.
    P.Stop();
    return P.Fail(E.Message());
  }
  return P.Play(std::move(Sound), Flags);
}

std::string SoundLastError() { return Player().Error(); }
void SetSoundDevice(const std::string& Name) { Player().SetDevice(Name); }
std::string SoundDevice() { return Player().Device(); }
bool SoundPlaying() { return Player().Playing(); }
