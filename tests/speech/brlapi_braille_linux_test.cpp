// Braille through a real brltty: its terminal driver, given a pseudo-terminal,
// acts as a 40-cell display and prints each line it shows there as text.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "linux_speech/brlapi_braille.h"

extern char** environ;

namespace orlune {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A free loopback port at or above BrlAPI's base port, as BrlAPI numbers it.
std::optional<int> free_brlapi_number() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    std::optional<int> number;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0 && ntohs(addr.sin_port) > 4101) {
        number = ntohs(addr.sin_port) - 4101;
    }
    close(fd);
    return number;
}

class Brltty {
public:
    Brltty(const char* driver, int number) {
        dir_ = fs::temp_directory_path() / ("orlune-brltty-" + std::to_string(getpid()) + "-" + driver);
        fs::create_directories(dir_);
        int slave = -1;
        if (openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) return;
        fcntl(master_, F_SETFL, O_NONBLOCK);
        const std::string tty = ttyname(slave);
        const std::string api = "auth=none,host=127.0.0.1:" + std::to_string(number);
        std::vector<std::string> args = {"brltty", "-n", "-e", "-q", "-b", driver, "-d", tty, "-x", "no", "-s", "no",
                                         "-A", api, "-W", dir_.string(), "-U", dir_.string(), "-f", "/dev/null",
                                         "-l", "error"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        started_ = posix_spawnp(&pid_, "brltty", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(slave);
    }
    ~Brltty() {
        if (started_) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    bool started() const { return started_; }

    // Waits until the terminal shows `text`; what it printed meanwhile is
    // kept, so a later wait only sees what came after.
    bool shows(const std::string& text, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                char buf[4096];
                const ssize_t n = read(master_, buf, sizeof buf);
                if (n > 0) seen_.append(buf, static_cast<std::size_t>(n));
            }
            if (const auto at = seen_.find(text); at != std::string::npos) {
                seen_.erase(0, at + text.size());
                return true;
            }
        }
        return false;
    }

private:
    fs::path dir_;
    int master_ = -1;
    pid_t pid_ = -1;
    bool started_ = false;
    std::string seen_;
};

bool have_brltty() {
    return std::system("command -v brltty >/dev/null 2>&1") == 0;
}

TEST(BrlapiBraille, TheNewestLineReachesTheDisplay) {
    if (!have_brltty()) GTEST_SKIP() << "brltty is not installed";
    const auto number = free_brlapi_number();
    ASSERT_TRUE(number);
    Brltty server("tt", *number);
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(server.shows("no screen", 10s)) << "brltty did not start its display";

    BrlapiBraille braille("127.0.0.1:" + std::to_string(*number));
    braille.show("Forêt de Brocéliande : un loup hurle.");
    EXPECT_TRUE(server.shows("Forêt de Brocéliande : un loup hurle", 10s));
    // Only the newest line matters when several come at once.
    braille.show("premier");
    braille.show("Vous dites : « bonjour »");
    EXPECT_TRUE(server.shows("Vous dites : « bonjour »", 10s));
}

TEST(BrlapiBraille, NoServerOrNoDisplayShowsNothingAndNeverFails) {
    const auto number = free_brlapi_number();
    ASSERT_TRUE(number);
    {
        BrlapiBraille nobody("127.0.0.1:" + std::to_string(*number));
        nobody.show("personne n'écoute");
        std::this_thread::sleep_for(200ms);
    }
    if (!have_brltty()) GTEST_SKIP() << "brltty is not installed";
    Brltty server("no", *number);
    ASSERT_TRUE(server.started());
    std::this_thread::sleep_for(1s);
    BrlapiBraille braille("127.0.0.1:" + std::to_string(*number));
    braille.show("rien à afficher");
    std::this_thread::sleep_for(500ms);
}

}  // namespace
}  // namespace orlune
