// oremarsh_pixels PICTURE...: writes PICTURE.pixels beside each picture, its decoded pixels, so that
// the game loads them without decoding. Run by the asset build after the pictures are drawn.
#include "engine/assets/PixelFile.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: oremarsh_pixels PICTURE...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        std::string error;
        if (!engine::writePixelFile(argv[i], error)) {
            std::fprintf(stderr, "oremarsh_pixels: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
