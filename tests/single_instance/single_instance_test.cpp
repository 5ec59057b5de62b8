// The lock-file guard with the question answered by the test. Copies running
// in other processes are forked children.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "main/single_instance_lock.h"

namespace orlune::single_instance {
namespace {

namespace fs = std::filesystem;

// mkdtemp creates a uniquely named folder from the pattern. It is removed recursively on
// destruction, with an error_code so that cleanup failures do not throw.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "orlune-test-XXXXXX").string();
        // mkdtemp fills in the XXXXXX of the pattern in place and returns the same buffer.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Counts the questions and gives the set answer.
struct Asker {
    bool answer = false;
    int asked = 0;
    // The returned callback holds this, so the Asker must outlive any claim that may call it.
    AskOpenAnyway fn() {
        return [this] {
            ++asked;
            return answer;
        };
    }
};

std::string read_file(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SingleInstance, SecondCopyIsAskedOnceAndTheAnswerDecides) {
    // With "Oui", the second copy holds a lock. Once the first is released, the third copy finds
    // the second's lock, asks once and is refused. With "Non", the second copy holds nothing, so
    // the third claims the lock without asking.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Oui" : "Non");
        TempDir dir;
        const auto lock = dir.path() / "orlune.lock";
        // Only second_ask gets the answer under test. The others answer false.
        Asker first_ask, second_ask{yes}, third_ask;

        // No lock is held yet, so the first claim succeeds without a question.
        auto first = claim_lock(lock, first_ask.fn());
        ASSERT_TRUE(first);
        EXPECT_EQ(first_ask.asked, 0);

        auto second = claim_lock(lock, second_ask.fn());
        EXPECT_EQ(second_ask.asked, 1);
        EXPECT_EQ(second.has_value(), yes);

        // A copy opened anyway counts as running once the first has gone;
        // a declined one left nothing behind.
        first.reset();
        auto third = claim_lock(lock, third_ask.fn());
        EXPECT_EQ(third_ask.asked, yes ? 1 : 0);
        EXPECT_EQ(third.has_value(), !yes);
    }
}

// A guard released in this process does not block a later claim. A live holder in another process
// does. A holder that is killed leaves its lock behind only until the system drops it.
TEST(SingleInstance, EndedCopyNoLongerCounts) {
    TempDir dir;
    const auto lock = dir.path() / "orlune.lock";
    {
        Asker ask;
        auto released = claim_lock(lock, ask.fn());
        ASSERT_TRUE(released);
    }

    // The pipe lets the child report whether it got the lock before the parent checks anything.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child answers no if it is asked, so it holds a guard only if the released lock was
        // really free.
        auto guard = claim_lock(lock, [] { return false; });
        const char held = guard ? '1' : '0';
        (void)!::write(ready[1], &held, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    // read blocks until the child has written, so the child already holds its lock when the
    // parent's checks run.
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(held, '1') << "the released guard was still felt";

    Asker while_running;
    // While the child holds the lock, the claim asks once and gets nothing back, because the
    // answer is false.
    EXPECT_FALSE(claim_lock(lock, while_running.fn()));
    EXPECT_EQ(while_running.asked, 1);

    // Killed, not closed: the system drops its lock.
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Once the child is killed and reaped, the claim succeeds without a question.
    Asker after;
    EXPECT_TRUE(claim_lock(lock, after.fn()));
    EXPECT_EQ(after.asked, 0);
}

// A symlink at the lock path is not followed: the victim file keeps its content and mode, and the
// dangling target is never created. Yet the claim still returns a guard without asking.
TEST(SingleInstance, LinkPlantedAsTheLockFileIsNeverFollowed) {
    TempDir dir;
    const auto victim = dir.path() / "victim";
    std::ofstream(victim) << "keep me";
    ::chmod(victim.c_str(), 0644);
    const auto missing = dir.path() / "not-created";
    struct Case {
        const char* name;
        fs::path target;
    };
    for (const Case& c : {Case{"to a file", victim}, Case{"dangling", missing}}) {
        SCOPED_TRACE(c.name);
        // Each case gets its own lock name, so the two links exist side by side.
        const auto lock = dir.path() / (std::string("lock ") + c.name);
        fs::create_symlink(c.target, lock);
        Asker ask;
        // Runs unguarded rather than not at all.
        EXPECT_TRUE(claim_lock(lock, ask.fn()));
        EXPECT_EQ(ask.asked, 0);
    }
    EXPECT_EQ(read_file(victim), "keep me");
    EXPECT_EQ(fs::status(victim).permissions(), fs::perms(0644));
    EXPECT_FALSE(fs::exists(missing));
}

// A usable runtime folder, absolute and existing, gets orlune.lock directly inside it. Otherwise
// the lock goes into an "orlune-<euid>" folder under the temp folder, created owner-only.
TEST(SingleInstance, LockFileGoesToTheRuntimeDirOrAPrivateTempFolder) {
    const std::string uid = std::to_string(::geteuid());
    TempDir runtime, temp;
    const auto fallback = temp.path() / ("orlune-" + uid);

    EXPECT_EQ(lock_file_path(runtime.path().c_str(), temp.path()), runtime.path() / "orlune.lock");
    // No fallback folder is created when the runtime folder can be used.
    EXPECT_FALSE(fs::exists(fallback));

    // Unset, empty, relative and missing runtime folders all count as unusable.
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/dir", "/no/such/dir"}) {
        SCOPED_TRACE(unusable ? unusable : "unset");
        EXPECT_EQ(lock_file_path(unusable, temp.path()), fallback / "orlune.lock");
    }
    // symlink_status looks at the folder itself rather than through a link. The mode must be
    // exactly 0700.
    EXPECT_EQ(fs::symlink_status(fallback).permissions(), fs::perms::owner_all);
}

// If an object already at the fallback path is a link, world-writable, owned by another user or a
// plain file, lock_file_path returns nullopt instead of using it.
TEST(SingleInstance, ForeignOrOpenTempFolderIsRefused) {
    const std::string uid = std::to_string(::geteuid());
    struct Case {
        const char* name;
        // plant creates the object at the fallback path. elsewhere is a separate folder that must
        // stay empty.
        void (*plant)(const fs::path& folder, const fs::path& elsewhere);
        bool needs_root;
    };
    const Case cases[] = {
        {"link to another folder", [](const fs::path& f, const fs::path& e) { fs::create_symlink(e, f); }, false},
        {"open to everyone",
         [](const fs::path& f, const fs::path&) {
             fs::create_directory(f);
             ::chmod(f.c_str(), 0777);
         },
         false},
        {"another user's",
         [](const fs::path& f, const fs::path&) {
             fs::create_directory(f);
             ::chmod(f.c_str(), 0700);
             (void)!::chown(f.c_str(), 65534, 65534);
         },
         true},
        {"a plain file", [](const fs::path& f, const fs::path&) { std::ofstream(f) << ""; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Changing ownership to another user needs root, so that case is skipped otherwise.
        if (c.needs_root && ::geteuid() != 0) continue;
        TempDir temp, elsewhere;
        const auto folder = temp.path() / ("orlune-" + uid);
        c.plant(folder, elsewhere.path());
        EXPECT_EQ(lock_file_path(nullptr, temp.path()), std::nullopt);
        // elsewhere staying empty shows nothing was created through the planted link.
        EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    }
}

}  // namespace
}  // namespace orlune::single_instance
