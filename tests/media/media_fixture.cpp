/*
 * Reads whole files in binary mode, so line ends stay unchanged.
 */
#include "media_fixture.h"

#include <fstream>
#include <sstream>

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
