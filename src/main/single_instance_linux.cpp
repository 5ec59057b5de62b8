#include "main/single_instance.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/log.h"

#include "main/single_instance_lock.h"

namespace orlune::single_instance {
namespace {

constexpr const char* kLockName = "orlune.lock";

// The whole file, as an open-file-description lock: those belong to the
// descriptor, not the process, so two claims in one process see each other.
bool set_lock(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

std::string errno_text() { return std::strerror(errno); }

}  // namespace

Guard& Guard::operator=(Guard&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0) ::close(handle_);
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

Guard::~Guard() {
    if (handle_ >= 0) ::close(handle_);
}

std::optional<std::filesystem::path> lock_file_path(const char* runtime_dir,
                                                    const std::filesystem::path& temp_dir) {
    if (runtime_dir != nullptr && runtime_dir[0] == '/') {
        struct stat st {};
        if (::stat(runtime_dir, &st) == 0 && S_ISDIR(st.st_mode)) return std::filesystem::path(runtime_dir) / kLockName;
    }
    // A shared temporary folder: anyone could have made this name first, so
    // only a real folder of ours that nobody else can enter will do.
    const uid_t uid = ::geteuid();
    const auto dir = temp_dir / ("orlune-" + std::to_string(uid));
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        log_warn("verrou d'instance : dossier {} impossible à créer : {}", dir.string(), errno_text());
        return std::nullopt;
    }
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid || (st.st_mode & 077) != 0) {
        log_warn("verrou d'instance : dossier {} refusé (pas un dossier privé à l'utilisateur)", dir.string());
        return std::nullopt;
    }
    return dir / kLockName;
}

std::optional<Guard> claim_lock(const std::filesystem::path& lock_file, const AskOpenAnyway& ask) {
    // No symbolic link is followed and nothing but a regular file of ours is
    // used, so the lock cannot be turned into a write to someone else's file.
    const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        log_warn("verrou d'instance {} impossible à ouvrir : {}", lock_file.string(), errno_text());
        return Guard{};
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        log_warn("verrou d'instance {} refusé : pas un fichier de l'utilisateur", lock_file.string());
        ::close(fd);
        return Guard{};
    }
    if (set_lock(fd, F_WRLCK)) {
        // Alone. Keep a shared lock (the change is atomic) so the next copy
        // finds this one.
        set_lock(fd, F_RDLCK);
        return Guard(fd);
    }
    if (errno != EAGAIN && errno != EACCES) {
        log_warn("verrou d'instance {} impossible à poser : {}", lock_file.string(), errno_text());
        ::close(fd);
        return Guard{};
    }
    if (!ask()) {
        ::close(fd);
        return std::nullopt;
    }
    // This copy counts as running too, as long as it lives.
    set_lock(fd, F_RDLCK);
    return Guard(fd);
}

std::optional<Guard> claim(const std::function<bool()>& ask) {
    const auto path = lock_file_path(std::getenv("XDG_RUNTIME_DIR"), "/tmp");
    if (!path) return Guard{};
    return claim_lock(*path, ask);
}

}  // namespace orlune::single_instance
