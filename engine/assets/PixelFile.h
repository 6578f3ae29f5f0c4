#pragma once
// Picture decoding, and pixel files: a picture's decoded pixels stored beside it ("<picture>.pixels")
// by the asset build, so that loading reads them instead of decoding PNG or JPEG (most of start-up
// went to decoding the sheets and textures).
//
// A pixel file holds (little-endian): "ORPIXEL1", width and height (uint32), the picture file's size
// and its FNV-1a 64 hash (uint64 each), then width x height RGBA32 pixels, rows top to bottom. It is
// used only beside a picture of that size and hash: a picture changed afterwards is decoded again,
// never shown stale, and a pixel file that is short, long or malformed is ignored the same way.
// Written from decodePicture's own result, so both ways give the same pixels. A surface read from a
// pixel file has its pixels in place in the mapped file (copy-on-write, never written back); the
// asset build replaces a pixel file by a rename and never cuts one shorter in place, which would take
// the pages from under a running game.
//
// Any thread; every surface returned is the caller's, freed with releaseSurface.

#include <string>

struct SDL_Surface;

namespace engine {

// The picture at `fullPath` as an RGBA32 surface, from its pixel file when that matches, else
// decoded; null when the file is missing or not a picture.
SDL_Surface* loadPicture(const std::string& fullPath);

// Frees a surface of loadPicture, or any other SDL surface; a mapped pixel file is unmapped with it.
void releaseSurface(SDL_Surface* surface);

// Decodes a PNG or JPEG file into an RGBA32 surface (libpng for PNG, SDL_image for the rest); null
// when the file is missing or is not a whole picture. A file that is there but cannot be decoded is
// one warning line naming it.
SDL_Surface* decodePicture(const std::string& fullPath);

// Writes the pixel file of the picture at `fullPath` (decoding it), replacing any older one whole
// (a new file renamed over it, so surfaces mapped from the old one keep their pixels); false with
// `error` set.
bool writePixelFile(const std::string& fullPath, std::string& error);

} // namespace engine
