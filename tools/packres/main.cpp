// packres: builds a packed resource container from a folder of assets.
//
//   packres <source-folder> <package-name> <output-folder>
//
// Every regular file below the source folder is enciphered with the app's package name as key
// and written to <output-folder>/bin/Data/files/<its relative path>. The index
// <output-folder>/bin/Data/mainData, enciphered whole, is the JSON document
//   {"decode": {"bin/Data/files/<path>": 1, ...}, "path": {"<path>": {"fileName": "bin/Data/files/<path>"},
//   ...}}
// Keeping the relative paths lets files that name their neighbours (a sheet and its picture)
// find them next to their packed selves. The output folder is then used as the asset root.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "framework/BigFileCipher.h"
#include "json11/json11.hpp"

namespace fs = std::filesystem;

namespace {

const char* const kIndexFile = "bin/Data/mainData";
const char* const kPackedFolder = "bin/Data/files/";

bool readFile(const fs::path& path, std::vector<unsigned char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeFile(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    return out.good();
}

bool isInside(const fs::path& inner, const fs::path& outer) {
    auto o = outer.begin(), i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty()) continue;  // trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "packres: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: packres <source-folder> <package-name> <output-folder>\n");
        return 2;
    }
    std::error_code ec;
    const fs::path source = fs::weakly_canonical(argv[1], ec);
    const std::string key = argv[2];
    const fs::path output = fs::weakly_canonical(argv[3], ec);
    if (!fs::is_directory(source)) return fail("no folder " + std::string(argv[1]));
    if (key.empty()) return fail("the package name must not be empty");
    if (isInside(output, source) || isInside(source, output))
        return fail("source and output folders must not contain each other");
    if (fs::exists(output) && !fs::is_empty(output))
        return fail("output folder is not empty: " + output.string());

    std::vector<std::string> names;
    for (auto it = fs::recursive_directory_iterator(source, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file()) names.push_back(fs::relative(it->path(), source).generic_string());
    }
    if (ec) return fail("cannot walk " + source.string() + ": " + ec.message());
    std::sort(names.begin(), names.end());

    json11::Json::object pathTable, decodeTable;
    for (const std::string& name : names) {
        if (name == kIndexFile) return fail("the source folder is packed already");
        std::vector<unsigned char> bytes;
        if (!readFile(source / name, bytes)) return fail("cannot read " + name);
        bigFileCipher(key, bytes.data(), static_cast<long>(bytes.size()));
        const std::string packed = kPackedFolder + name;
        if (!writeFile(output / packed, bytes)) return fail("cannot write " + packed);
        pathTable[name] = json11::Json::object{{"fileName", packed}};
        decodeTable[packed] = 1;
    }

    const std::string text =
        json11::Json(json11::Json::object{{"path", pathTable}, {"decode", decodeTable}}).dump();
    std::vector<unsigned char> index(text.begin(), text.end());
    bigFileCipher(key, index.data(), static_cast<long>(index.size()));
    if (!writeFile(output / kIndexFile, index)) return fail("cannot write the index");
    std::printf("packres: %zu files packed into %s\n", names.size(), output.string().c_str());
    return 0;
}
