// The JSON file: cpprestsdk's parser reads numbers through the C library, so the parse runs under the
// classic locale set for the calling thread only.
#include "analytics/JsonFile_URET.h"

#include "platform/folders/ReplaceFile.h"

#include <clocale>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <locale.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace ov::uret {

namespace {

// Installs the C locale for the calling thread for the life of the object.
class ClassicThreadLocale {
public:
    ClassicThreadLocale() : classic_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0))) {
        if (classic_ != static_cast<locale_t>(0)) previous_ = uselocale(classic_);
    }
    ~ClassicThreadLocale() {
        if (classic_ == static_cast<locale_t>(0)) return;
        uselocale(previous_);
        freelocale(classic_);
    }
    ClassicThreadLocale(const ClassicThreadLocale&) = delete;
    ClassicThreadLocale& operator=(const ClassicThreadLocale&) = delete;

private:
    locale_t classic_;
    locale_t previous_ = LC_GLOBAL_LOCALE;
};

} // namespace

web::json::value readJsonFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw std::invalid_argument("file: " + path.string() + " does not exist.");
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kJsonFileLimit) throw std::runtime_error("stream: contains invalid data.");
    std::ifstream input(path, std::ios::binary);
    std::ostringstream text;
    text << input.rdbuf();
    if (!input && !input.eof()) throw std::runtime_error("stream: contains invalid data.");
    ClassicThreadLocale classic;
    std::error_code parseError;
    web::json::value value = web::json::value::parse(text.str(), parseError);
    if (parseError) throw std::runtime_error("stream: contains invalid data.");
    return value;
}

bool makePrivateFile(const std::filesystem::path& path) {
    // Not following a link: the file made or narrowed is the one at the path.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    const bool narrowed = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return narrowed;
}

void writeJsonFile(const std::filesystem::path& path, const web::json::value& value) {
    if (!path.is_absolute()) throw std::invalid_argument(path.string() + " is not a valid filename.");
    // Private whatever the umask and the old file's bits; a failed write leaves the old file (no empty one
    // made beforehand), and the caller's next write tries again.
    OV::PLATFORM::replaceFile(path, value.serialize(), 0600);
}

} // namespace ov::uret
