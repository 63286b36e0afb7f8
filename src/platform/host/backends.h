// Backends beyond none and record; each lives in its own file.
#pragma once

#include <memory>

#include "platform/host/host.h"

namespace plat::host {

std::unique_ptr<Backend> MakeDevBackend();
// nullptr when this build has no JNI or the player class cannot be reached.
std::unique_ptr<Backend> MakeJniBackend();

}  // namespace plat::host
