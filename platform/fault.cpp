/*
 * Words fault records and fills them in. Both NoteFault overloads end in one write-once step, so
 * nested readers can pass the same record along without checking it first.
 */
#include "platform/fault.h"

#include <new>

const char* FaultKindName(FaultKind kind) {
    switch (kind) {
    case FaultKind::kNone: return "no fault";
    case FaultKind::kCannotOpen: return "file cannot be opened";
    case FaultKind::kTruncated: return "truncated file";
    case FaultKind::kBadHeader: return "impossible header value";
    case FaultKind::kBadPage: return "malformed index page";
    case FaultKind::kLoop: return "index pages form a loop";
    case FaultKind::kOutOfRange: return "position outside its area";
    case FaultKind::kUnsafeName: return "unsafe name in the book";
    case FaultKind::kTooLarge: return "size beyond the limit";
    case FaultKind::kNoMemory: return "out of memory";
    case FaultKind::kBadCompressedData: return "damaged compressed data";
    }
    // Reached only by a value outside the enumerators, such as one cast from a raw number.
    return "unknown fault";
}

std::string DescribeFault(const BookFault& fault) {
    std::string text = FaultKindName(fault.kind);
    // Block 0 and an empty file name are left out: kTruncated with block 3 and file HONMON gives
    // "truncated file (block 3) in HONMON".
    if (fault.block != 0) text += " (block " + std::to_string(fault.block) + ")";
    if (!fault.file.empty()) text += " in " + fault.file;
    return text;
}

int NoteFault(BookFault* out, FaultKind kind, std::string_view file, uint32_t block) {
    if (out != nullptr && !*out) {
        // Set before the name is copied, so the record already counts as a fault if that copy
        // throws.
        out->kind = kind;
        out->block = block;
        // Noting a fault never fails: without memory for the name the fault
        // keeps its kind and block.
        try {
            out->file.assign(file);
        } catch (const std::bad_alloc&) {
            out->file.clear();
        }
    }
    return 0;
}

int NoteFault(BookFault* out, const BookFault& fault) {
    // Passing one record as both arguments changes nothing, because a set record is never
    // overwritten.
    if (fault) NoteFault(out, fault.kind, fault.file, fault.block);
    return 0;
}
