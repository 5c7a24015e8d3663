#include "engine/render/GlProgramStore.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/base/Log.h"

namespace engine {
namespace {

// The file: this line, a count, then per program its key, format, size and bytes (little-endian
// as the machine writes it; a file from another machine is refused by the driver anyway).
constexpr char kMagic[] = "gl-program-store 1\n";
// Far above what the binaries take; a larger file is not ours.
constexpr size_t kMaxFileBytes = 16u << 20;
// Binaries kept, newest first: a few builds of the shaders, each made by a few set-ups of the
// driver (Mesa's llvmpipe makes binaries for one number of threads and CPUs refused under another).
constexpr size_t kMaxBinaries = 24;

template <typename T>
bool take(const std::vector<char>& data, size_t& at, T& value)
{
    if (data.size() - at < sizeof(T)) return false;
    std::memcpy(&value, data.data() + at, sizeof(T));
    at += sizeof(T);
    return true;
}

template <typename T>
void put(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

}  // namespace

GlProgramStore::GlProgramStore(std::string file, GetProcAddress getProcAddress) : file_(std::move(file))
{
    if (file_.empty() || getProcAddress == nullptr) return;
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS_OES, &formats);
    if (extensions == nullptr || std::strstr(extensions, "GL_OES_get_program_binary") == nullptr || formats <= 0) {
        glGetError();  // the query above is an error without the extension
        return;
    }
    getBinary_ = reinterpret_cast<decltype(getBinary_)>(getProcAddress("glGetProgramBinaryOES"));
    load_ = reinterpret_cast<decltype(load_)>(getProcAddress("glProgramBinaryOES"));
    if (isUsable()) read();
}

void GlProgramStore::read()
{
    std::ifstream in(file_, std::ios::binary);
    if (!in) return;
    std::vector<char> data;
    data.reserve(4096);
    char chunk[4096];
    while (in.read(chunk, sizeof(chunk)) || in.gcount() > 0) {
        data.insert(data.end(), chunk, chunk + in.gcount());
        if (data.size() > kMaxFileBytes) return;
    }
    const size_t magicLength = sizeof(kMagic) - 1;
    if (data.size() < magicLength || std::memcmp(data.data(), kMagic, magicLength) != 0) return;
    size_t at = magicLength;
    uint32_t count = 0;
    if (!take(data, at, count)) return;
    std::vector<Binary> binaries;
    for (uint32_t k = 0; k < count && k < kMaxBinaries; ++k) {
        Binary binary;
        uint32_t size = 0;
        if (!take(data, at, binary.key) || !take(data, at, binary.format) || !take(data, at, size)
            || data.size() - at < size)
            return;
        binary.bytes.assign(data.begin() + ptrdiff_t(at), data.begin() + ptrdiff_t(at + size));
        at += size;
        binaries.push_back(std::move(binary));
    }
    binaries_ = std::move(binaries);
}

bool GlProgramStore::load(uint64_t key, unsigned program)
{
    if (!isUsable()) return false;
    for (const Binary& binary : binaries_) {
        if (binary.key != key) continue;
        load_(program, binary.format, binary.bytes.data(), GLsizei(binary.bytes.size()));
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        // A refused binary leaves a GL error behind on some drivers.
        while (glGetError() != GL_NO_ERROR) {}
        if (linked) return true;
    }
    return false;
}

void GlProgramStore::keep(uint64_t key, unsigned program)
{
    if (!isUsable()) return;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH_OES, &length);
    if (length <= 0) return;
    Binary binary;
    binary.key = key;
    binary.bytes.resize(size_t(length));
    GLsizei written = 0;
    GLenum format = 0;
    getBinary_(program, length, &written, &format, binary.bytes.data());
    if (glGetError() != GL_NO_ERROR || written <= 0) return;
    binary.bytes.resize(size_t(written));
    binary.format = format;
    binaries_.insert(binaries_.begin(), std::move(binary));
    if (binaries_.size() > kMaxBinaries) binaries_.resize(kMaxBinaries);
    changed_ = true;
}

void GlProgramStore::save()
{
    if (!changed_ || !isUsable()) return;
    changed_ = false;
    std::string out(kMagic, sizeof(kMagic) - 1);
    put(out, uint32_t(binaries_.size()));
    for (const Binary& binary : binaries_) {
        put(out, binary.key);
        put(out, binary.format);
        put(out, uint32_t(binary.bytes.size()));
        out.append(reinterpret_cast<const char*>(binary.bytes.data()), binary.bytes.size());
    }
    std::error_code error;
    const std::filesystem::path path(file_);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    // Written aside under a name no other process uses, then renamed over the file at once.
    const std::string aside = file_ + ".tmp" + std::to_string(getpid());
    bool written = false;
    {
        std::ofstream stream(aside, std::ios::binary | std::ios::trunc);
        written = stream && stream.write(out.data(), std::streamsize(out.size())) && stream.flush();
    }
    if (!written || std::rename(aside.c_str(), file_.c_str()) != 0) {
        log("GL programs: %s could not be written (%s); the next start compiles the shaders again", file_.c_str(),
            std::strerror(errno));
        std::remove(aside.c_str());
    }
}

uint64_t GlProgramStore::keyOf(const std::vector<std::string>& parts)
{
    uint64_t hash = 14695981039346656037ull;
    for (const std::string& part : parts) {
        for (unsigned char c : part) hash = (hash ^ c) * 1099511628211ull;
        hash = (hash ^ 0xffu) * 1099511628211ull;  // 0xff never occurs in UTF-8
    }
    return hash;
}

}  // namespace engine
