// Stands in for libFuzzer's main: hands the target every file named on the command line, and
// every file of every folder named, once each, so that a plain build checks the seeds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> seedFiles(const fs::path &path) {
    if (!fs::is_directory(path))
        return {path};
    std::vector<fs::path> files;
    for (const fs::directory_entry &entry : fs::directory_iterator(path))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

bool runSeed(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read seed %s\n", file.c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    std::printf("seed %s (%zu bytes)\n", file.c_str(), bytes.size());
    std::fflush(stdout); // the last seed named is the one that crashed
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    return true;
}

} // namespace

int main(int argc, char **argv) {
    int run = 0;
    for (int i = 1; i < argc; ++i)
        for (const fs::path &file : seedFiles(argv[i])) {
            if (!runSeed(file))
                return 1;
            ++run;
        }
    std::printf("%d seeds run\n", run);
    return run > 0 ? 0 : 1; // no seed at all means they were moved away
}
