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

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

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
    // A stopped server answers nothing: a write to it waits.
    void pause() { kill(pid_, SIGSTOP); }
    void resume() { kill(pid_, SIGCONT); }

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

// The client's log while a test runs, read from the test's thread while the
// braille thread writes it.
class LogLines : public spdlog::sinks::base_sink<std::mutex> {
public:
    LogLines() : previous_(spdlog::default_logger()) {
        auto logger = std::make_shared<spdlog::logger>("braille", std::shared_ptr<LogLines>(this, [](LogLines*) {}));
        logger->set_pattern("%v");
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    ~LogLines() override { spdlog::set_default_logger(previous_); }

    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // The lines the braille thread took for the display, in order.
    std::vector<std::string> taken() {
        std::vector<std::string> out;
        for (const auto& line : lines()) {
            // "BrlAPI : « " is 12 bytes, " »" 3.
            if (line.starts_with("BrlAPI : « ")) out.push_back(line.substr(12, line.size() - 12 - 3));
        }
        return out;
    }
    bool wait_for(const std::string& text, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            const auto all = lines();
            if (std::any_of(all.begin(), all.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; })) {
                return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        lines_.emplace_back(msg.payload.data(), msg.payload.size());
    }
    void flush_() override {}

private:
    std::shared_ptr<spdlog::logger> previous_;
    std::vector<std::string> lines_;
};

TEST(BrlapiBraille, TheNewestLineReachesTheDisplay) {
    if (!have_brltty()) GTEST_SKIP() << "brltty is not installed";
    const auto number = free_brlapi_number();
    ASSERT_TRUE(number);
    Brltty server("tt", *number);
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(server.shows("no screen", 10s)) << "brltty did not start its display";

    LogLines log;
    BrlapiBraille braille("127.0.0.1:" + std::to_string(*number));
    // Only the newest line matters when several come at once: while the
    // first line waits for the server to answer, two lines come; the older
    // is dropped.
    server.pause();
    braille.show("Forêt de Brocéliande : un loup hurle.");
    ASSERT_TRUE(log.wait_for("« Forêt", 10s));
    braille.show("premier");
    braille.show("Vous dites : « bonjour »");
    server.resume();
    EXPECT_TRUE(server.shows("Forêt de Brocéliande : un loup hurle", 10s));
    EXPECT_TRUE(server.shows("Vous dites : « bonjour »", 10s));
    EXPECT_EQ(log.taken(),
              (std::vector<std::string>{"Forêt de Brocéliande : un loup hurle.", "Vous dites : « bonjour »"}));
}

TEST(BrlapiBraille, NoServerOrNoDisplayShowsNothingAndNeverFails) {
    const auto number = free_brlapi_number();
    ASSERT_TRUE(number);
    LogLines log;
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
    // The server answers that no display is connected; the next line,
    // within the retry delay, does not ask it again.
    EXPECT_TRUE(log.wait_for("aucun afficheur braille connecté", 10s));
    braille.show("toujours rien");
    ASSERT_TRUE(log.wait_for("« toujours rien »", 10s));
    std::this_thread::sleep_for(500ms);  // time enough to ask, were it to
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("aucun afficheur") != std::string::npos; }),
              1);
}

}  // namespace
}  // namespace orlune
