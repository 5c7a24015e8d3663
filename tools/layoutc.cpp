// layoutc: compiles a readable layout source (JSON) into a published layout file, and prints any
// layout file as that source.
//   layoutc SOURCE.json -o FILE.ccbi
//   layoutc --dump FILE.ccbi [-o SOURCE.json]
// Any fault prints one message naming the file and what is wrong, and exits with status 1.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "LayoutSource.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/LayoutWriter.h"

namespace {

const char* const kUsage =
    "usage: layoutc SOURCE.json -o FILE.ccbi\n"
    "       layoutc --dump FILE.ccbi [-o SOURCE.json]\n";

int failure(const std::string& file, const std::string& message)
{
    std::fprintf(stderr, "layoutc: %s: %s\n", file.c_str(), message.c_str());
    return 1;
}

bool readWhole(const std::string& path, std::string& contents)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes next to the target and renames, so a failed run never leaves a half-written file.
bool writeWhole(const std::string& path, const void* data, size_t size)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(static_cast<const char*>(data), std::streamsize(size));
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

int compile(const std::string& source, const std::string& output)
{
    std::string text;
    if (!readWhole(source, text)) return failure(source, "cannot be read");
    engine::LayoutDocument document;
    std::string error;
    if (!tools::LayoutSource::read(text, document, error)) {
        // error starts with "line:column", so this reads like a compiler's message.
        std::fprintf(stderr, "layoutc: %s:%s\n", source.c_str(), error.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes;
    if (!engine::LayoutWriter::write(document, bytes, &error)) return failure(source, error);
    if (!writeWhole(output, bytes.data(), bytes.size())) return failure(output, "cannot be written");
    return 0;
}

int dump(const std::string& file, const std::string& output)
{
    std::string contents;
    if (!readWhole(file, contents)) return failure(file, "cannot be read");
    engine::LayoutReadError readError;
    auto document = engine::LayoutReader::read(reinterpret_cast<const uint8_t*>(contents.data()), contents.size(), file,
                                               &readError);
    if (!document) {
        return failure(file,
                       "not a readable layout file: " + readError.reason + " (at byte "
                           + std::to_string(readError.offset) + ")");
    }
    std::string text;
    std::string error;
    if (!tools::LayoutSource::write(*document, text, error)) return failure(file, error);
    if (output.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : failure("standard output", "cannot be written");
    }
    if (!writeWhole(output, text.data(), text.size())) return failure(output, "cannot be written");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    bool dumping = false;
    std::string input;
    std::string output;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--dump") {
            dumping = true;
        } else if (args[i] == "-o" && i + 1 < args.size()) {
            output = args[++i];
        } else if (args[i] == "-h" || args[i] == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (input.empty() && (args[i].empty() || args[i][0] != '-')) {
            input = args[i];
        } else {
            std::fprintf(stderr, "layoutc: unexpected argument \"%s\"\n%s", args[i].c_str(), kUsage);
            return 1;
        }
    }
    if (input.empty() || (!dumping && output.empty())) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    return dumping ? dump(input, output) : compile(input, output);
}
