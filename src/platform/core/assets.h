// Asset handles that scene data names by path (relative to the asset folder). Facilities fill in
// what they load (a picture's size, a clip's samples); an empty handle means "none".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct SpriteAsset {
  std::string path;      // as written in scene data
  std::string fullPath;  // on disk
  int width = 0;         // pixels
  int height = 0;
  float pixelsPerUnit = 100;  // world size at scale 1 = pixels / pixelsPerUnit
};
using Sprite = std::shared_ptr<const SpriteAsset>;

struct SoundClipAsset {
  std::string path;
  std::string fullPath;
  int sampleRate = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved PCM
  double Duration() const {
    return sampleRate > 0 && channels > 0
               ? static_cast<double>(samples.size()) / channels / sampleRate
               : 0.0;
  }
};
using SoundClip = std::shared_ptr<const SoundClipAsset>;

// Loads (once, cached by full path) the asset at `path` under the asset folder. On failure returns
// nullptr and sets error. Pictures: PNG/JPEG size read from the file; clips: 16-bit PCM WAV.
Sprite LoadSprite(const std::string& path, std::string& error);
SoundClip LoadSoundClip(const std::string& path, std::string& error);

// The whole file as text; false when it cannot be read.
bool ReadTextFile(const std::string& path, std::string& out);

void SetAssetRoot(std::string root);
const std::string& AssetRoot();
std::string AssetPath(const std::string& relative);

}  // namespace plat
