// The FreeType side of the font cache: the library, the font files it opens and the faces made
// from them at a size.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/FontCache.h"
#include "engine/render/FreeTypeFace.h"

namespace engine {

struct FontCache::Library {
    FT_Library library = nullptr;
    ~Library()
    {
        if (library) FT_Done_FreeType(library);
    }
};

// A font file opened once for FreeType, as one face that every size of it shares (each size is
// an FT_Size of its own). A regular file is read through a stream, a piece at a time where
// FreeType asks: the tables it keeps are read once, a glyph's outline only while it is loaded, so
// the process holds neither the file nor the pages a mapping would bring in around each glyph.
// Anything else (a file in a package) is read whole into memory.
struct FontCache::FontFile {
    FT_Face face = nullptr;
    int descriptor = -1;
    FT_StreamRec stream{};
    std::vector<unsigned char> data;

    bool open(FT_Library library, const std::string& path)
    {
        descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) return false;
        struct stat status {};
        if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) return false;
        stream.size = static_cast<unsigned long>(status.st_size);
        stream.descriptor.value = descriptor;
        stream.read = &FontFile::readAt;
        FT_Open_Args arguments{};
        arguments.flags = FT_OPEN_STREAM;
        arguments.stream = &stream;
        if (FT_Open_Face(library, &arguments, 0, &face) != 0) face = nullptr;
        return face != nullptr;
    }
    bool openInMemory(FT_Library library, std::vector<unsigned char> bytes)
    {
        data = std::move(bytes);
        if (data.empty() || FT_New_Memory_Face(library, data.data(), FT_Long(data.size()), 0, &face) != 0)
            face = nullptr;
        return face != nullptr;
    }
    // FreeType's stream reader: `count` bytes at `offset`; a count of 0 only asks whether the
    // offset is inside the file (0 when it is).
    static unsigned long readAt(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
    {
        if (count == 0) return offset > stream->size ? 1 : 0;
        unsigned long done = 0;
        while (done < count) {
            const ssize_t got = pread(int(stream->descriptor.value), buffer + done, count - done, off_t(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<unsigned long>(got);
        }
        return done;
    }
    FontFile() = default;
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;
    ~FontFile()
    {
        if (face) FT_Done_Face(face);
        if (descriptor >= 0) close(descriptor);
    }
};

FontCache::FontCache() : library_(std::make_unique<Library>())
{
    if (FT_Init_FreeType(&library_->library) != 0) {
        library_->library = nullptr;
        log("FontCache: FreeType cannot start; no text is drawn");
    }
}

// Faces go before the files they read and the library that made them.
FontCache::~FontCache()
{
    faces_.clear();
    files_.clear();
}

bool FontCache::isReady() const { return library_->library != nullptr; }

FontCache::FontFile* FontCache::loadFile(const std::string& path)
{
    auto found = files_.find(path);
    if (found != files_.end()) return found->second.get();
    auto file = std::make_unique<FontFile>();
    const std::string fullPath = FileUtils::getInstance().fullPathForFilename(path);
    bool opened = file->open(library_->library, fullPath);
    if (!opened && file->descriptor < 0) {
        file = std::make_unique<FontFile>();
        opened = file->openInMemory(library_->library, FileUtils::getInstance().getDataFromFile(path));
    }
    // A file that is not a font is remembered as such, so it is not read again at every size.
    if (!opened) file.reset();
    return files_.emplace(path, std::move(file)).first->second.get();
}

FontFace* FontCache::openFace(const std::string& path, int32_t size26Dot6)
{
    FontFile* file = loadFile(path);
    if (file == nullptr) return nullptr;
    auto handle = std::make_unique<FontFace::FaceHandle>();
    if (FT_New_Size(file->face, &handle->size) != 0) return nullptr;
    handle->face = file->face;
    if (FT_Activate_Size(handle->size) != 0 || FT_Set_Char_Size(handle->face, 0, size26Dot6, 72, 72) != 0)
        return nullptr;
    return new FontFace(std::move(handle), path, float(size26Dot6) / 64.0f, nextFaceId_++);
}

}  // namespace engine
