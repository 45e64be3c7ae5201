// Reading and writing files safely: inputs must be regular files, outputs appear
// whole or not at all, even when the tool is interrupted.
#include "Cli.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zr::cli
{
namespace
{
    namespace fs = std::filesystem;

    // The temporary file being written, for the signal handler to remove. The
    // name is complete before the flag is raised, so the handler never reads a
    // half-copied path.
    char pendingTemp[PATH_MAX + 1] {};
    std::atomic<bool> pendingArmed { false };
    static_assert (std::atomic<bool>::is_always_lock_free);

    // Called on any signal that would end the process: removes the temporary file and
    // ends the process by the same signal, so the caller sees the conventional status.
    // Only async-signal-safe calls: unlink, sigaction, sigprocmask, raise, _exit.
    void removeTempAndDie (int sig)
    {
        if (pendingArmed.load())
            ::unlink (pendingTemp);

        struct sigaction standard = {};
        standard.sa_handler = SIG_DFL;
        sigemptyset (&standard.sa_mask);
        ::sigaction (sig, &standard, nullptr);
        // The signal is blocked while its handler runs: raised now, it is delivered,
        // with its default action, as soon as it is unblocked.
        ::raise (sig);
        sigset_t only;
        sigemptyset (&only);
        sigaddset (&only, sig);
        ::sigprocmask (SIG_UNBLOCK, &only, nullptr);
        ::_exit (128 + sig); // not reached: every signal handled here ends the process
    }

    // Signals whose default action leaves the process running (ignored, stopped or
    // continued); SIGKILL and SIGSTOP cannot be caught. Every other signal ends it.
    bool defaultEndsProcess (int sig)
    {
        switch (sig)
        {
            case SIGKILL:
            case SIGSTOP:
            case SIGCHLD:
            case SIGCONT:
            case SIGTSTP:
            case SIGTTIN:
            case SIGTTOU:
            case SIGURG:
            case SIGWINCH: return false;
            default: return true;
        }
    }

    // A stack of its own for the handler, so a stack overflow (SIGSEGV on a full stack)
    // still removes the file. Static: it must exist before anything can fail.
    alignas (16) char handlerStack[64 * 1024];

    juce::String errnoText() { return juce::String (std::strerror (errno)); }

    juce::String text (const fs::path& path) { return juce::String::fromUTF8 (path.c_str()); }

    // Owns the temporary file from its creation until it is renamed over the target;
    // any other ending (an error, an exception) removes it.
    class PendingTemp
    {
    public:
        // Creates a fresh hidden file beside `target`, readable by its owner only
        // while it is written when `privateWhileWriting` (the target exists).
        PendingTemp (const juce::File& target, bool privateWhileWriting)
        {
            const auto dir = target.getParentDirectory().getFullPathName();
            juce::Random random;
            for (int attempt = 0; attempt < 100; ++attempt)
            {
                const auto name = dir + "/." + target.getFileNameWithoutExtension() + "-zr4tmp"
                                  + juce::String::toHexString (random.nextInt64()).paddedLeft ('0', 16)
                                  + target.getFileExtension();
                const auto utf8 = name.toStdString();
                if (utf8.size() > PATH_MAX)
                    throw Error ("file name too long: " + target.getFullPathName());

                // Armed before the file exists, so no signal can leave it behind.
                std::memcpy (pendingTemp, utf8.c_str(), utf8.size() + 1);
                pendingArmed.store (true);
                const auto fd = ::open (pendingTemp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                        privateWhileWriting ? 0600 : 0666);
                if (fd >= 0)
                {
                    ::close (fd);
                    file = juce::File (name);
                    return;
                }
                const auto error = errno;
                pendingArmed.store (false);
                if (error != EEXIST)
                {
                    errno = error;
                    throw Error ("cannot write " + target.getFullPathName() + ": " + errnoText());
                }
            }
            throw Error ("cannot create a temporary file beside " + target.getFullPathName());
        }

        ~PendingTemp()
        {
            if (file != juce::File())
                ::unlink (pendingTemp);
            pendingArmed.store (false);
        }

        const juce::File& getFile() const { return file; }

        void renameOver (const juce::File& target)
        {
            if (::rename (pendingTemp, target.getFullPathName().toRawUTF8()) != 0)
                throw Error ("cannot replace " + target.getFullPathName() + ": " + errnoText());
            pendingArmed.store (false);
            file = juce::File();
        }

    private:
        juce::File file;
    };

    // Where a write to `path` lands: the end of its chain of symbolic links, which
    // need not exist yet. Directories are resolved by the system, not by editing the
    // text, so "dir/../x" means what it means to the kernel.
    juce::File followLinks (const juce::File& path)
    {
        fs::path current (path.getFullPathName().toStdString());
        for (int hops = 0; hops < 40; ++hops)
        {
            std::error_code ec;
            const auto dir = fs::canonical (current.parent_path(), ec);
            if (ec)
                throw Error ("no such directory: " + text (current.parent_path()));

            if (! fs::is_symlink (fs::symlink_status (current, ec)))
                return juce::File (text (dir / current.filename()));

            const auto linked = fs::read_symlink (current, ec);
            if (ec)
                throw Error ("cannot read the link " + text (current) + ": " + juce::String (ec.message()));
            current = linked.is_absolute() ? linked : dir / linked;
        }
        throw Error ("too many levels of symbolic links at " + path.getFullPathName());
    }
} // namespace

void removeTemporaryFileOnSignals()
{
    stack_t stack = {};
    stack.ss_sp = handlerStack;
    stack.ss_size = sizeof (handlerStack);
    ::sigaltstack (&stack, nullptr);

    // Every catchable signal whose default action ends the process: the classic ones,
    // the fault signals and the real-time range (those the C library keeps for itself
    // refuse a handler and are left alone).
    std::vector<int> fatal;
    for (int sig = 1; sig <= SIGRTMAX; ++sig)
        if (defaultEndsProcess (sig))
            fatal.push_back (sig);

    struct sigaction handler = {};
    handler.sa_handler = removeTempAndDie;
    handler.sa_flags = SA_ONSTACK;
    sigemptyset (&handler.sa_mask);
    for (const auto sig : fatal)
        sigaddset (&handler.sa_mask, sig); // one handler at a time

    for (const auto sig : fatal)
    {
        struct sigaction current = {};
        if (::sigaction (sig, nullptr, &current) != 0)
            continue;
        if (current.sa_handler == SIG_IGN)
            continue; // nohup and background jobs asked to keep running: leave it ignored
        ::sigaction (sig, &handler, nullptr);
    }
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    if (a == b)
        return true;
    struct stat sa = {}, sb = {};
    return ::stat (a.getFullPathName().toRawUTF8(), &sa) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

juce::int64 requireRegularFile (const juce::File& file)
{
    const auto& path = file.getFullPathName();
    struct stat st = {};
    if (::stat (path.toRawUTF8(), &st) != 0)
    {
        if (errno == ENOENT || errno == ENOTDIR)
            throw Error ("no such file: " + path);
        throw Error ("cannot read " + path + ": " + errnoText());
    }
    if (S_ISDIR (st.st_mode))
        throw Error (path + " is a directory");
    if (! S_ISREG (st.st_mode))
        throw Error (path + " is not a regular file (a device, FIFO or socket)");
    return (juce::int64) st.st_size;
}

void writeAtomically (const juce::File& requested, const std::function<void (juce::OutputStream&)>& write,
                      const juce::File& mustNotBe)
{
    // A link is written through: its target gets the new contents, the link stays.
    const auto target = followLinks (requested);

    if (mustNotBe != juce::File() && (sameFile (requested, mustNotBe) || sameFile (target, mustNotBe)))
        throw Error ("refusing to overwrite the input " + mustNotBe.getFullPathName());
    if (! target.getParentDirectory().isDirectory())
        throw Error ("no such directory: " + target.getParentDirectory().getFullPathName());

    struct stat existing = {};
    const bool exists = ::stat (target.getFullPathName().toRawUTF8(), &existing) == 0;
    if (exists && S_ISDIR (existing.st_mode))
        throw Error (target.getFullPathName() + " is a directory");
    if (exists && ! S_ISREG (existing.st_mode))
        throw Error (target.getFullPathName() + " is not a regular file (a device, FIFO or socket)");

    PendingTemp temp (target, exists);
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk())
            throw Error ("cannot write " + target.getFullPathName() + ": " + out.getStatus().getErrorMessage());
        write (out);
        out.flush();
        if (out.getStatus().failed())
            throw Error ("cannot write " + target.getFullPathName() + ": " + out.getStatus().getErrorMessage());
    }

    if (exists)
    {
        // The replacement keeps the old file's owner where allowed, and its mode
        // (a private file stays private).
        const auto tempPath = temp.getFile().getFullPathName().toRawUTF8();
        if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())
        {
            const auto kept = ::chown (tempPath, existing.st_uid, existing.st_gid); // only root may give a file away
            juce::ignoreUnused (kept);
        }
        if (::chmod (tempPath, existing.st_mode & 07777) != 0)
            throw Error ("cannot set the permissions of " + target.getFullPathName() + ": " + errnoText());
    }
    temp.renameOver (target);
}
} // namespace zr::cli
