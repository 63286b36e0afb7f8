// An append-only record of notable events by channel ("sound": names played through the sound
// table, "host": calls to the host), read by the automation driver and tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat::journal {

void Record(std::string_view channel, std::string entry);
// The most recent entries of a channel; EntriesBefore counts those dropped from its front.
const std::vector<std::string>& Entries(std::string_view channel);
size_t EntriesBefore(std::string_view channel);
void Clear();

}  // namespace plat::journal
