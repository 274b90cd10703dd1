// The three makers of make-assets. Each writes its files into the folder given (which must exist)
// and returns false after printing one line per file it could not write.
#pragma once

#include <string>

namespace makeassets {

bool MakeModels(const std::string& folder);
bool MakeTextures(const std::string& folder);
bool MakeSounds(const std::string& folder);

}  // namespace makeassets
