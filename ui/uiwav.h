#pragma once
// Wave sound components: a component that plays one wave image held in
// memory, the base of sound lists played by index (the picture button's
// SoundList), and a list whose sounds are wave files.
#include "platform/classes/Classes.h"

#include <memory>
#include <vector>

SURVEY_ENUM(TuiWavePlayMode, wpmAsync, wpmSync, wpmLoop);

class TuiCustomWave : public TComponent {
  SURVEY_CLASS(TuiCustomWave, TComponent)
public:
  explicit TuiCustomWave(TComponent* AOwner);
  ~TuiCustomWave() override;

  Word SoundFlags() const { return FSoundFlags; }
  TuiWavePlayMode PlayMode() const { return FPlayMode; }
  // A different mode stops the sound playing first (not at design time).
  virtual void SetPlayMode(TuiWavePlayMode Value);
  // A complete wave file image; empty when there is none.
  const std::vector<Byte>& WaveData() const { return FWaveData; }
  void SetWaveData(std::vector<Byte> Value) { FWaveData = std::move(Value); }
  // False without data, for a malformed image, or when the sound service
  // cannot play it (no sound device).
  virtual bool PlayWave();
  // Stops any sound this process plays.
  virtual void StopWave();

private:
  Word FSoundFlags;
  TuiWavePlayMode FPlayMode = wpmAsync;
  std::vector<Byte> FWaveData;
};

class TuiCustomWaveList : public TuiCustomWave {
  SURVEY_CLASS(TuiCustomWaveList, TuiCustomWave)
public:
  explicit TuiCustomWaveList(TComponent* AOwner);
  ~TuiCustomWaveList() override;

  TStrings* WaveNames() const { return FWaveNames.get(); }
  void SetWaveNames(TStrings* Value) { FWaveNames->Assign(Value); }
  Integer CurrentIndex() const { return FCurrentIndex; }
  void SetCurrentIndex(Integer Value) { FCurrentIndex = Value; }
  // Plays the sound with this index.
  virtual void PlaySoundAt(Integer Index) = 0;

private:
  std::unique_ptr<TStringList> FWaveNames;
  Integer FCurrentIndex = -1;
};

// A list whose WaveNames are wave files, each read once, when first played.
// PlaySoundAt plays entry Index without waiting; an index outside the list,
// or a file that cannot be read, plays nothing.
class TuiWaveList : public TuiCustomWaveList {
  SURVEY_CLASS(TuiWaveList, TuiCustomWaveList)
public:
  explicit TuiWaveList(TComponent* AOwner);
  void PlaySoundAt(Integer Index) override;
  static void Publish(TPublisher<TuiWaveList>& P);

private:
  void NamesChanged(TObject* Sender);
  std::vector<std::unique_ptr<std::vector<Byte>>> FLoaded;  // parallel to WaveNames, null until read
};
