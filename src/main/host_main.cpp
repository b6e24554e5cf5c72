// The Linux host: loads "data/app.so" beside this program by name and runs its entry point.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

// Follows the running executable's link, so the library is found whatever the working directory;
// when the link cannot be read, "." falls back to that directory.
std::string programFolder()
{
    char path[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return ".";
    // readlink adds no terminating zero, so the length bounds the text.
    std::string full(path, static_cast<size_t>(length));
    const auto slash = full.rfind('/');
    return slash == std::string::npos ? std::string(".") : full.substr(0, slash);
}

}  // namespace

int main()
{
    const std::string library = programFolder() + "/data/app.so";
    // RTLD_NOW resolves undefined functions here, so a missing one is reported below instead of
    // failing at its first call.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "orsel_bim: cannot load %s: %s\n", library.c_str(), dlerror());
        return 1;
    }
    using Entry = int (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "orsel_app_main"));
    if (!entry) {
        std::fprintf(stderr, "orsel_bim: %s has no entry point\n", library.c_str());
        return 1;
    }
    return entry();
}
