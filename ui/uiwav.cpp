/*
 * Plays wave images from memory, either the one a component holds or an entry of a list of wave
 * files. The list reads a file when its entry is first played and keeps the bytes by index until
 * the names change.
 */
#include "ui/uiwav.h"

#include "platform/rtl/TextFile.h"
#include "platform/rtl/FileNames.h"
#include "platform/services/Sound.h"

#include <fstream>
#include <iterator>

namespace {
// SND_NODEFAULT keeps a failed play silent instead of sounding the system default, and SND_LOOP
// requires SND_ASYNC.
Word FlagsFor(TuiWavePlayMode Mode) {
  switch (Mode) {
    case wpmSync: return SND_NODEFAULT | SND_MEMORY;
    case wpmLoop: return SND_ASYNC | SND_NODEFAULT | SND_MEMORY | SND_LOOP;
    default: return SND_ASYNC | SND_NODEFAULT | SND_MEMORY;
  }
}
}  // namespace

TuiCustomWave::TuiCustomWave(TComponent* AOwner) : TComponent(AOwner), FSoundFlags(FlagsFor(wpmAsync)) {}

TuiCustomWave::~TuiCustomWave() = default;

void TuiCustomWave::SetPlayMode(TuiWavePlayMode Value) {
  if (FPlayMode == Value) return;
  if (!ComponentState().Contains(csDesigning)) StopWave();
  FSoundFlags = FlagsFor(Value);
  FPlayMode = Value;
}

bool TuiCustomWave::PlayWave() {
  // Empty data must not reach the call below, where a null pointer means stop, as in StopWave.
  if (FWaveData.empty()) return false;
  return sndPlaySound(FWaveData.data(), FWaveData.size(), FSoundFlags);
}

void TuiCustomWave::StopWave() { sndPlaySound(nullptr, 0, 0); }

TuiCustomWaveList::TuiCustomWaveList(TComponent* AOwner)
    : TuiCustomWave(AOwner), FWaveNames(std::make_unique<TStringList>()) {}

TuiCustomWaveList::~TuiCustomWaveList() = default;

TuiWaveList::TuiWaveList(TComponent* AOwner) : TuiCustomWaveList(AOwner) {
  static_cast<TStringList*>(WaveNames())->SetOnChange(TNotifyEvent(this, &TuiWaveList::NamesChanged));
}

// An edit can shift the indexes, so all sounds are dropped: after entry 0 is deleted, slot 0 would
// otherwise still play the old file.
void TuiWaveList::NamesChanged(TObject*) { FLoaded.clear(); }

void TuiWaveList::PlaySoundAt(Integer Index) {
  if (Index < 0 || Index >= WaveNames()->Count()) return;
  FLoaded.resize(static_cast<size_t>(WaveNames()->Count()));
  auto& Slot = FLoaded[static_cast<size_t>(Index)];
  if (!Slot) {
    // Read once; a file that cannot be read stays an empty sound.
    Slot = std::make_unique<std::vector<Byte>>();
    try {
      const std::string Bytes = ReadAllBytes(WaveNames()->Strings(Index));  // a regular file only
      Slot->assign(Bytes.begin(), Bytes.end());
    } catch (const EInOutError&) {
    }
  }
  // Set even when the file could not be read, but not for an index out of range.
  SetCurrentIndex(Index);
  if (Slot->empty()) return;
  // The flags are fixed here, so PlayMode has no effect on list entries.
  sndPlaySound(Slot->data(), Slot->size(), SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
}

void TuiWaveList::Publish(TPublisher<TuiWaveList>& P) {
  P.Property("WaveNames", &TuiWaveList::WaveNames, &TuiWaveList::SetWaveNames);
}
