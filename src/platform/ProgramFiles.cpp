/*
 * Checks names and folders, replaces files atomically and starts programs. A replacement is
 * written to a temporary file in the target's folder, flushed and renamed over the target, and
 * then the folder is flushed. The first failing step sets the error, which skips the later steps
 * and removes the temporary file.
 */
#include "platform/ProgramFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace {

int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take fewer bytes than offered, so the loop drops what was taken and offers the
        // rest.
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// The rename itself is made durable by flushing the folder.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool isPlainFileName(std::string_view name) {
    // A NUL is refused because C calls stop at it: "a", NUL, "b" would pass as one name and open
    // another.
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool folderWritable(const std::string& folder) {
    // Trying is the one answer that holds for permissions, ACLs and read-only mounts alike.
    std::string probe = folder + "/.pelmix-probe-XXXXXX";
    // mkostemp replaces the X's with a unique name, so the probe cannot hit an existing file.
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

int putFileInPlace(const std::string& path, std::string_view bytes, mode_t mode) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // The temporary file sits beside the target because rename cannot cross file systems.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = writeAll(fd, bytes);
    // mkostemp creates the file with mode 0600; fchmod sets the wanted mode exactly, whatever the
    // umask.
    if (error == 0 && ::fchmod(fd, mode) != 0)
        error = errno;
    // Flushed before the rename, or a crash could leave the final name on incomplete data.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // The descriptor is closed even after an error, but an earlier error is the one reported.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    // A bare file name has an empty parent, which stands for the current directory.
    syncFolder(folder.empty() ? "." : folder);
    return 0;
}

bool startProgram(const std::string& path, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // The pointers borrow from path and args, which outlive the call; the casts only satisfy the
    // signature of posix_spawn, which does not modify the strings.
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    return ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
}
