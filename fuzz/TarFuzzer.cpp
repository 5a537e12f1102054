// libFuzzer target for the release archive's reader: any bytes, unpacked into an empty folder, must
// give no crash and no sanitizer report, and must write nothing beside that folder; an archive it
// accepts leaves no symbolic link that leads out of it. The first byte's bit 0 asks for the checksum
// of every block that is not all zeros to be made right first: random changes to a header would
// otherwise nearly always end at its checksum, and the fields behind it would go untried.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "update/TarArchive.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t block = 512;

void fixChecksums(std::vector<uint8_t>& bytes) {
    for (size_t at = 0; at + block <= bytes.size(); at += block) {
        uint8_t* header = bytes.data() + at;
        if (std::all_of(header, header + block, [](uint8_t b) { return b == 0; })) continue;
        std::fill(header + 148, header + 156, uint8_t(' '));
        unsigned sum = 0;
        for (size_t i = 0; i < block; ++i) sum += header[i];
        std::snprintf(reinterpret_cast<char*>(header + 148), 8, "%06o", sum);
    }
}

// A private folder for the whole run: each input is written to archive.tar beside an empty out/.
// libFuzzer ends without running exit handlers, so it stays behind (fuzz/run.sh points the
// temporary folder into the build folder and empties it first).
const fs::path& top() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "tar-fuzzer-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

bool staysInside(const fs::path& root) {
    std::error_code error;
    const fs::path canonicalRoot = fs::canonical(root, error);
    if (error) return false;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::end(it); it.increment(error)) {
        std::error_code unresolved;
        if (!it->is_symlink(unresolved)) continue;
        const fs::path link = fs::read_symlink(it->path(), unresolved);
        // A link that cannot be followed (a loop of links, say) leads nowhere, so not out either.
        const fs::path target = fs::weakly_canonical(it->path().parent_path() / link, unresolved);
        if (unresolved) continue;
        const auto [end, at] = std::mismatch(canonicalRoot.begin(), canonicalRoot.end(), target.begin(), target.end());
        if (end != canonicalRoot.end()) return false;
    }
    return !error;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path archive = top() / "archive.tar";
    const fs::path out = top() / "out";
    std::error_code error;
    fs::remove_all(out, error);
    if (!fs::create_directory(out, error)) std::abort();
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    if (data[0] & 1) fixChecksums(bytes);
    FILE* file = std::fopen(archive.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
        std::abort();

    const std::optional<QString> refused =
        TarArchive::unpack(QString::fromStdString(archive.string()), QString::fromStdString(out.string()));
    for (const fs::directory_entry& entry : fs::directory_iterator(top(), error))
        if (entry.path() != archive && entry.path() != out) std::abort();  // something landed beside the folder
    if (!refused && !staysInside(out)) std::abort();
    // Folders unpacked without permissions are opened again so that the next input starts empty.
    for (auto it = fs::recursive_directory_iterator(out, error); !error && it != fs::end(it); it.increment(error))
        if (it->symlink_status(error).type() == fs::file_type::directory)
            fs::permissions(it->path(), fs::perms::owner_all, error);
    return 0;
}
