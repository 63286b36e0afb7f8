/*
 * Loads pictures and sounds from the asset folder and shares each loaded asset for the life of the
 * process. A path is checked, joined to the root and looked up in a cache; on a miss the whole
 * file is read and its header parsed. One mutex covers both caches and is held during the read, so
 * two threads do not load the same file twice. Failures return null with a message and are not
 * cached, so a later call tries again. The root is read outside that lock and should be set before
 * other threads load.
 */
#include "platform/core/assets.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unordered_map>

namespace plat {
namespace {

std::string& Root() {
  // Being local to the function, the string is ready even if another file's static initializer
  // asks for it.
  static std::string root = "assets";
  return root;
}

std::mutex gAssetMutex;

// PNG stores numbers with the high byte first: 00 00 02 80 is 640. The casts keep a high byte of
// 0x80 or more from being shifted into the sign of an int.
uint32_t ReadBE32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
// WAV stores the low byte first: 44 AC 00 00 is 44100.
uint32_t ReadLE32(const unsigned char* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t ReadLE16(const unsigned char* p) {
  return uint16_t(p[0] | (p[1] << 8));
}

// A regular file in one read of its size (a character at a time costs about 20 instructions a
// byte), then whatever follows (a pipe, a kernel file that states no size, a file that grew). A
// read error (a folder) is a failure that leaves `out` alone: the stream buffer throws on it.
template <class Bytes>
bool ReadWhole(const std::string& path, Bytes& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::error_code ec;
  uintmax_t size =
      std::filesystem::is_regular_file(path, ec) ? std::filesystem::file_size(path, ec) : 0;
  // An unknown size is no failure; the loop then starts with 4096 bytes and reads to the end.
  if (ec) size = 0;
  Bytes data;
  size_t chunk = std::max<size_t>(static_cast<size_t>(size) + 1, 4096);  // + 1: meets the end
  while (in) {
    const size_t have = data.size();
    data.resize(have + chunk);
    in.read(reinterpret_cast<char*>(data.data() + have), static_cast<std::streamsize>(chunk));
    // The last read usually falls short, so the unused tail is cut off.
    data.resize(have + static_cast<size_t>(in.gcount()));
    // Each further read is at least as large as what is already held, so long streams grow by
    // doubling: 4096, 8192, 16384.
    chunk = std::max(chunk, data.size());
  }
  // Reaching the end sets the eof and fail bits as a matter of course; only bad means a read
  // error.
  if (in.bad()) return false;
  out = std::move(data);
  return true;
}

bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
  return ReadWhole(path, out);
}

// Asset paths stay inside the asset folder.
bool SafeRelative(const std::string& path) {
  if (path.empty() || path[0] == '/') return false;
  // Whole path parts are compared, so "a..b/c.png" passes while "a/../c.png" is refused.
  for (const auto& part : std::filesystem::path(path))
    if (part == "..") return false;
  return true;
}

}  // namespace

bool ReadTextFile(const std::string& path, std::string& out) {
  return ReadWhole(path, out);
}

void SetAssetRoot(std::string root) {
  Root() = std::move(root);
}
const std::string& AssetRoot() {
  return Root();
}
std::string AssetPath(const std::string& relative) {
  return (std::filesystem::path(Root()) / relative).string();
}

Sprite LoadSprite(const std::string& path, std::string& error) {
  if (!SafeRelative(path))
    return error = "picture path \"" + path + "\" must be relative to the asset folder", nullptr;
  std::string full = AssetPath(path);
  std::lock_guard lock(gAssetMutex);
  static std::unordered_map<std::string, Sprite> cache;
  // The key is the full path, so the same relative path under another root is a separate entry.
  if (auto it = cache.find(full); it != cache.end()) return it->second;
  std::vector<unsigned char> bytes;
  if (!ReadFile(full, bytes)) return error = "no picture at \"" + path + "\"", nullptr;
  auto s = std::make_shared<SpriteAsset>();
  s->path = path;
  s->fullPath = full;
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The 8-byte signature is followed by the first chunk's length and type, which puts the width at
  // byte 16 and the height at 20. The pixels are not decoded here.
  if (bytes.size() >= 24 && std::memcmp(bytes.data(), kPng, 8) == 0) {
    s->width = static_cast<int>(ReadBE32(&bytes[16]));
    s->height = static_cast<int>(ReadBE32(&bytes[20]));
  } else {
    return error = "\"" + path + "\" is not a PNG picture", nullptr;
  }
  cache[full] = s;
  return s;
}

SoundClip LoadSoundClip(const std::string& path, std::string& error) {
  if (!SafeRelative(path))
    return error = "sound path \"" + path + "\" must be relative to the asset folder", nullptr;
  std::string full = AssetPath(path);
  std::lock_guard lock(gAssetMutex);
  static std::unordered_map<std::string, SoundClip> cache;
  if (auto it = cache.find(full); it != cache.end()) return it->second;
  std::vector<unsigned char> b;
  if (!ReadFile(full, b)) return error = "no sound at \"" + path + "\"", nullptr;
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return error = "\"" + path + "\" is not a WAV file", nullptr;
  auto clip = std::make_shared<SoundClipAsset>();
  clip->path = path;
  clip->fullPath = full;
  int bits = 0;
  bool haveFormat = false, haveData = false;
  size_t pos = 12;
  // Each chunk is a 4-byte name, a 4-byte size and the body. A 16-byte "fmt " chunk at 12 has its
  // body at 20, so the next chunk begins at 36.
  while (pos + 8 <= b.size()) {
    uint32_t size = ReadLE32(&b[pos + 4]);
    size_t body = pos + 8;
    // A chunk that claims more than the file holds is cut to what is there, so a truncated sound
    // still loads. The loop condition keeps body within the file, so the subtraction cannot wrap.
    if (size > b.size() - body) size = static_cast<uint32_t>(b.size() - body);
    if (std::memcmp(&b[pos], "fmt ", 4) == 0 && size >= 16) {
      uint16_t format = ReadLE16(&b[body]);
      clip->channels = ReadLE16(&b[body + 2]);
      clip->sampleRate = static_cast<int>(ReadLE32(&b[body + 4]));
      bits = ReadLE16(&b[body + 14]);
      // Format 1 is PCM.
      if (format != 1 || bits != 16 || clip->channels < 1 || clip->channels > 2 ||
          clip->sampleRate <= 0)
        return error = "\"" + path + "\" must be 16-bit PCM, mono or stereo", nullptr;
      haveFormat = true;
    } else if (std::memcmp(&b[pos], "data", 4) == 0) {
      // Two bytes make a sample, and an odd last byte is dropped: 5 bytes give 2 samples.
      clip->samples.resize(size / 2);
      std::memcpy(clip->samples.data(), &b[body], clip->samples.size() * 2);
      haveData = true;
    }
    // Chunks are padded to an even length, and the pad byte is not counted in size: a body of 5
    // bytes takes up 6.
    pos = body + size + (size & 1);
  }
  if (!haveFormat || !haveData)
    return error = "\"" + path + "\" has no format or data chunk", nullptr;
  cache[full] = clip;
  return clip;
}

}  // namespace plat
