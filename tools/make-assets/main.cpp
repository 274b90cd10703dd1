// make-assets OUTPUT-DIR: writes OUTPUT-DIR/models, OUTPUT-DIR/textures and OUTPUT-DIR/audio.
#include "AssetMakers.h"

#include <cstdio>
#include <filesystem>

// Creates the three output folders, then runs the makers that fill them, returning 2 for wrong
// usage and 1 for any failure.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-assets OUTPUT-DIR\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  bool ok = true;
  for (const char* folder : {"models", "textures", "audio"}) {
    std::error_code ec;
    std::filesystem::create_directories(root / folder, ec);
    if (ec) {
      std::fprintf(stderr, "make-assets: %s: %s\n", (root / folder).c_str(), ec.message().c_str());
      return 1;
    }
  }
  // The call stands left of && so that an earlier failure cannot skip it.
  ok = makeassets::MakeModels((root / "models").string()) && ok;
  ok = makeassets::MakeTextures((root / "textures").string()) && ok;
  ok = makeassets::MakeSounds((root / "audio").string()) && ok;
  return ok ? 0 : 1;
}
