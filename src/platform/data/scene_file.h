// Parsed scene files, cached by path, and their templates. Internal to the engine layer.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/core/reflect.h"
#include "platform/core/value.h"

namespace plat {

struct SceneFile {
  std::string path;
  Value document;
  std::map<std::string, std::shared_ptr<TemplateData>> templates;
  std::shared_ptr<TemplateData> self;  // a template file's own tree
};

// Reads and caches a scene file (or a template file, a single object tree). False with a message
// naming the file on failure.
std::shared_ptr<const SceneFile> ReadSceneFile(const std::string& path, std::string& error);
std::shared_ptr<const TemplateData> ReadTemplateFile(const std::string& path, std::string& error);
void ClearSceneFileCache();

}  // namespace plat
