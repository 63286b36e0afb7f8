// OpenAL Soft: one AL source per voice, one AL buffer per clip (clips are cached for the process,
// so the buffer map never outlives its clip). The loopback device mixes only when asked, which
// makes rendered output testable without a sound card.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "platform/audio/backend.h"

namespace plat::audio {
namespace {

// ALSA and OpenAL print their own lines while probing for a card that is not there; the caller
// writes the one line that matters, so stderr is muted for the duration of the probe.
class MutedStderr {
 public:
  MutedStderr() {
    // Text buffered before the probe still belongs on the real stderr, so it is written out before
    // the switch.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY);
    // Without a saved copy stderr could not be restored, so in that case it is left unmuted.
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~MutedStderr() {
    // Flushing before the restore sends text still buffered from the probe to /dev/null.
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  MutedStderr(const MutedStderr&) = delete;
  MutedStderr& operator=(const MutedStderr&) = delete;

 private:
  int saved_ = -1;
};

// Maps voice ids to AL sources and clips to AL buffers. Open must succeed before any other call,
// because the AL calls act on the context it makes current.
class OpenAlBackend : public Backend {
 public:
  ~OpenAlBackend() override {
    if (context_) {
      alcMakeContextCurrent(context_);
      // Sources go before buffers, since AL refuses to delete a buffer still attached to a source.
      // The context is then released before it is destroyed, and the device closes last.
      for (auto& [id, src] : voices_) alDeleteSources(1, &src);
      for (auto& [clip, buf] : buffers_) alDeleteBuffers(1, &buf);
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context_);
    }
    if (device_) alcCloseDevice(device_);
  }

  // On failure this sets error and returns false, leaving whatever was opened to the destructor.
  bool Open(bool loopback, int sampleRate, std::string& error) {
    loopback_ = loopback;
    if (loopback) {
      if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return error = "OpenAL: no loopback extension", false;
      device_ = alcLoopbackOpenDeviceSOFT(nullptr);
      if (!device_) return error = "OpenAL: cannot open a loopback device", false;
      if (!alcIsRenderFormatSupportedSOFT(device_, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT))
        return error = "OpenAL: loopback format not supported", false;
      // Pairs of attribute and value, ended by 0. They ask for the same stereo float format that
      // Render hands out.
      const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                              ALC_STEREO_SOFT,
                              ALC_FORMAT_TYPE_SOFT,
                              ALC_FLOAT_SOFT,
                              ALC_FREQUENCY,
                              sampleRate,
                              0};
      context_ = alcCreateContext(device_, attrs);
    } else {
      MutedStderr muted;
      device_ = alcOpenDevice(nullptr);
      if (!device_) return error = "OpenAL: no sound device", false;
      context_ = alcCreateContext(device_, nullptr);
    }
    if (!context_ || !alcMakeContextCurrent(context_))
      return error = "OpenAL: cannot create a context", false;
    return true;
  }

  const char* Name() const override { return loopback_ ? "loopback" : "openal"; }

  int NewVoice() override {
    ALuint src = 0;
    alGenSources(1, &src);
    // 0 is never a valid id, so it tells the caller that no source was available.
    if (alGetError() != AL_NO_ERROR) return 0;
    voices_[next_] = src;
    return next_++;
  }
  void FreeVoice(int voice) override {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    alSourceStop(it->second);
    alDeleteSources(1, &it->second);
    voices_.erase(it);
  }
  void Start(int voice, const SoundClip& clip, const VoiceParams& params) override {
    ALuint src = Source(voice);
    if (!src) return;
    // AL does not accept a new buffer on a playing or paused source, so the stop must come first.
    // It also makes the following play begin at the start of the clip.
    alSourceStop(src);
    // An empty clip or one whose upload failed gives buffer 0, which detaches the old clip and
    // leaves the voice silent.
    ALuint buf = clip ? Buffer(clip) : 0;
    alSourcei(src, AL_BUFFER, static_cast<ALint>(buf));
    SetParams(voice, params);
    if (buf) alSourcePlay(src);
  }
  void SetParams(int voice, const VoiceParams& params) override {
    ALuint src = Source(voice);
    if (!src) return;
    // The mixed volume has no lower bound of its own, and AL refuses a negative gain.
    alSourcef(src, AL_GAIN, std::max(params.volume, 0.0f));
    alSourcef(src, AL_PITCH, std::max(params.pitch, 1e-3f));  // AL refuses a pitch of 0 or below
    alSourcei(src, AL_LOOPING, params.loop ? AL_TRUE : AL_FALSE);
  }
  void Pause(int voice) override {
    if (State(voice) == VoiceState::Playing) alSourcePause(Source(voice));
  }
  void Resume(int voice) override {
    // alSourcePlay continues a paused source but restarts a playing or stopped one, hence the
    // test.
    if (State(voice) == VoiceState::Paused) alSourcePlay(Source(voice));
  }
  void Stop(int voice) override {
    if (ALuint src = Source(voice)) alSourceStop(src);
  }
  VoiceState State(int voice) const override {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return VoiceState::Stopped;
    ALint state = AL_STOPPED;
    alGetSourcei(it->second, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return VoiceState::Playing;
    if (state == AL_PAUSED) return VoiceState::Paused;
    // A source that has never played reports AL_INITIAL and counts as stopped too.
    return VoiceState::Stopped;
  }
  void Advance(double) override {}  // the device mixes on its own thread (loopback: on Render)

  bool Render(int frames, std::vector<float>& out) override {
    if (!loopback_ || frames <= 0) return false;
    // Two floats per frame, left and right: 480 frames need 960 values.
    out.assign(static_cast<size_t>(frames) * 2, 0.0f);
    alcRenderSamplesSOFT(device_, out.data(), frames);
    return true;
  }

 private:
  // Returns 0 for an unknown id; AL never gives that name to a source, so callers can test for it.
  ALuint Source(int voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0 : it->second;
  }
  // Uploads a clip on first use and returns the same buffer afterwards, so several voices can
  // share it.
  ALuint Buffer(const SoundClip& clip) {
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) return it->second;
    ALuint buf = 0;
    alGenBuffers(1, &buf);
    // AL wants the size in bytes: 44100 mono samples make 88200.
    alBufferData(buf, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                 clip->samples.data(), static_cast<ALsizei>(clip->samples.size() * sizeof(int16_t)),
                 clip->sampleRate);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &buf);
      buf = 0;
    }
    // A failed upload is stored as 0 as well, so it is not tried again on each Start.
    buffers_[clip.get()] = buf;
    keep_.push_back(clip);
    return buf;
  }

  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  bool loopback_ = false;
  std::unordered_map<int, ALuint> voices_;
  std::unordered_map<const SoundClipAsset*, ALuint> buffers_;
  std::vector<SoundClip> keep_;  // buffers are keyed by address: keep the clips alive
  // Counts up without reusing ids, so the id of a freed voice never reaches a newer one.
  int next_ = 1;
};

}  // namespace

std::unique_ptr<Backend> MakeOpenAlBackend(bool loopback, int sampleRate, std::string& error) {
  auto b = std::make_unique<OpenAlBackend>();
  // When Open fails, destroying the object closes a device that was already opened.
  if (!b->Open(loopback, sampleRate, error)) return nullptr;
  return b;
}

}  // namespace plat::audio
