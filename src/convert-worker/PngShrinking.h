#pragma once

#include "FileStream.h"
#include "ShrunkPicture.h"

// Reads a large PNG row by row from its file, shrunk to no less than `wanted` as it is read, with
// its colour profile and its eXIf orientation. A PNG too small to shrink, or interlaced (whose
// rows come in seven passes over the whole picture), is left to ImageMagick's decoder.
Shrinking shrinkPng(FileStream& file, WantedSize wanted);
