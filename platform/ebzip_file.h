// Books kept compressed by ebzip (the EB library's compressor): each file
// NAME of a book may be stored as NAME.ebz, and every reader sees the
// uncompressed bytes through the file layer.
//
// An .ebz file is a 22-byte header, a slice index and the data. The
// original is cut into slices of 2048 << level bytes (the last one padded
// with zeros); each slice is a zlib stream of its own, or its plain bytes
// when compressing did not make it smaller. The index holds, for every
// slice and for the end, the position in the .ebz file, big-endian, 2 to 5
// bytes wide by the original size. ebzip writes these positions modulo the
// index width, so a file whose slices were stored plain may outgrow them;
// the reader rebuilds the true positions from the slice lengths.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/fault.h"
#include "platform/file.h"

constexpr char kEbzipSuffix[] = ".ebz";
constexpr size_t kEbzipHeaderBytes = 22;
constexpr uint8_t kEbzipMaxLevel = 5;

struct EbzipHeader {
    uint8_t mode = 0;       // 1: original below 4 GB, 2: larger
    uint8_t level = 0;      // 0 to 5: slices of 2048 << level bytes
    uint64_t fileSize = 0;  // the original (uncompressed) size
    uint32_t adler32 = 0;   // of the original bytes
    uint32_t modified = 0;  // the original's modification time, Unix seconds
};

// Decodes a header; 0 with the fault's kind when the bytes are none.
int DecodeEbzipHeader(const uint8_t (&bytes)[kEbzipHeaderBytes], EbzipHeader* header, FaultKind* kind);

// Opens the compressed file `raw` (called `name` in faults) for reading its
// uncompressed bytes: checks the header and the whole slice index first.
// Null with the fault when it is damaged. The slices it inflates are
// cached for this source only.
std::unique_ptr<FileSource> OpenEbzipSource(std::unique_ptr<FileSource> raw, const std::string& name,
                                            BookFault* fault);

// The file layer under BookFile::Open: `path` from `fileSystem`, or when it
// is not there `path` + ".ebz" decompressed. A compressed file's index and
// its inflated slices are kept between opens while the file is unchanged
// (FileSource::Version), so that one lookup, whose readers open the file
// again and again, inflates each slice it needs once.
std::unique_ptr<FileSource> OpenBookSource(FileSystem& fileSystem, const std::string& path, BookFault* fault);

// For tests: called with the file's name and the slice number whenever a
// slice is inflated or copied into the cache; null to stop.
using EbzipSliceObserver = void (*)(const std::string& name, uint64_t slice);
void SetEbzipSliceObserver(EbzipSliceObserver observer);
