// Speaks through a real Speech Dispatcher daemon with espeak-ng. The machine
// has no sound card: a private daemon sends its audio to ALSA's file plugin,
// and the test reads the samples back.
#ifdef __linux__
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "linux_speech/speechd_platform.h"

// The parent's environment is copied into the daemon's, with only HOME replaced.
extern char** environ;

// libspeechd reads the voice list with one strstr per line; AddressSanitizer
// checks each call over the whole rest of the reply, which makes the listing
// take minutes in sanitizer builds.
extern "C" const char* __asan_default_options() { return "intercept_strstr=0"; }

namespace orlune {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Counts SPD_END notifications. The callback is called from the library, not from the test loop
// that polls the count.
std::atomic<int> g_ended{0};
void on_end(size_t, size_t, SPDNotificationType) { ++g_ended; }

// PATH, or /usr/bin:/bin when it is unset, gets sbin folders appended, so a daemon installed
// outside PATH is still found. The first executable candidate wins. Because the loop condition is
// start <= size, the last segment is checked too.
std::optional<fs::path> find_program(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    dirs += ":/usr/sbin:/usr/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

// The largest absolute 16-bit sample after the 44-byte WAV header.
int loudest_sample(const fs::path& wav) {
    std::ifstream in(wav, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int loudest = 0;
    // This reads little-endian 16-bit samples. A trailing odd byte is ignored, and a file no
    // longer than the header gives 0. For example, bytes 0x18 0xFC make -1000, counted as 1000.
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
        const auto sample = static_cast<std::int16_t>(
            static_cast<std::uint8_t>(bytes[i]) | (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    }
    return loudest;
}

class PrivateDaemon {
public:
    explicit PrivateDaemon(const fs::path& program) {
        // mkdtemp fills the XXXXXX in place, so the name must be a writable array.
        char name[] = "/tmp/orlune-speechd-XXXXXX";
        dir_ = mkdtemp(name);
        fs::create_directories(dir_ / "conf/modules");
        fs::create_directories(dir_ / "home");
        fs::create_directories(dir_ / "log");
        // The daemon sends audio to ALSA, uses espeak-ng as its only module and defaults to
        // French.
        write_file(dir_ / "conf/speechd.conf",
                   "AudioOutputMethod \"alsa\"\n"
                   "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                   "DefaultModule espeak-ng\n"
                   "DefaultLanguage \"fr\"\n"
                   "LogLevel 1\n");
        // The system's module settings are reused when present; otherwise an empty module file is
        // written.
        const fs::path module_conf = "/etc/speech-dispatcher/modules/espeak-ng.conf";
        if (fs::exists(module_conf)) {
            fs::copy_file(module_conf, dir_ / "conf/modules/espeak-ng.conf");
        } else {
            write_file(dir_ / "conf/modules/espeak-ng.conf", "");
        }
        // This file is found because the daemon's HOME is set to this folder below.
        write_file(dir_ / "home/.asoundrc",
                   "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"" +
                       wav().string() + "\"\n  format \"wav\"\n}\n");

        // The socket, settings, log and pid file all live in the private folder.
        std::vector<std::string> args = {program.string(), "-s", "-t", "60", "-l", "1",
                                         "-c", "unix_socket", "-S", socket(),
                                         "-C", (dir_ / "conf").string(),
                                         "-L", (dir_ / "log").string(),
                                         "-P", (dir_ / "pid").string()};
        // The module folder is passed only when it exists on this machine.
        if (fs::exists("/usr/lib/speech-dispatcher-modules")) {
            args.insert(args.end(), {"-m", "/usr/lib/speech-dispatcher-modules"});
        }
        std::vector<std::string> env = {"HOME=" + (dir_ / "home").string()};
        for (char** e = environ; *e; ++e) {
            // The parent's HOME is skipped so the daemon sees only the private one.
            if (std::string_view(*e).starts_with("HOME=")) continue;
            env.emplace_back(*e);
        }
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        for (auto& e : env) envp.push_back(e.data());
        // Both arrays end in nullptr, and they point into args and env, which must outlive
        // posix_spawn.
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        // The daemon is chatty on its standard streams: keep them in its log folder.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = (dir_ / "log/daemon.out").string();
        // Standard output is opened onto daemon.out, then standard error is made a copy of it.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // On failure pid_ stays 0, so wait_for_socket gives up at once and the destructor sends no
        // signal.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }

    ~PrivateDaemon() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        // Setting ORLUNE_KEEP_SPEECHD_DIR keeps the folder and its logs for inspection.
        if (!std::getenv("ORLUNE_KEEP_SPEECHD_DIR")) fs::remove_all(dir_, ignored);
    }

    bool wait_for_socket() const {
        // The loop waits at most 200 × 50 ms, that is 10 seconds.
        for (int i = 0; i < 200 && pid_ > 0; ++i) {
            if (fs::exists(socket())) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    std::string socket() const { return (dir_ / "sock").string(); }
    fs::path wav() const { return dir_ / "out.wav"; }

private:
    fs::path dir_;
    pid_t pid_ = 0;
};

TEST(SpeechDispatcherSmoke, SpeaksFrenchThroughARealDaemon) {
    auto program = find_program("speech-dispatcher");
    if (!program) GTEST_SKIP() << "speech-dispatcher is not installed";

    PrivateDaemon daemon(*program);
    ASSERT_TRUE(daemon.wait_for_socket());

    SpeechdPlatform platform(daemon.socket());
    ASSERT_TRUE(platform.wait_ready(60.0));
    const auto voices = platform.available_voices();
    EXPECT_FALSE(voices.empty()) << "espeak-ng lists French voices";

    auto connection = platform.connection();
    ASSERT_TRUE(connection);
    // The END callback is registered before anything is spoken, so neither line's END is missed.
    spd_set_notification_on(connection->raw(), SPD_END);
    connection->raw()->callback_end = on_end;

    auto voice = platform.make_voice_engine();
    ASSERT_TRUE(voice);
    // The text holds two lines around a blank line and extra spaces, with interrupt on and the
    // rate at 150 percent.
    voice->say("Bonjour, voyageur.\n\n  Le vent se lève.  ", true, std::nullopt, 150);

    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (g_ended < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    // One END per line: the second line must queue behind the first, not cut it off.
    EXPECT_EQ(g_ended, 2);
    // 1000 out of a 16-bit range is far above the silence of a null output.
    EXPECT_GT(loudest_sample(daemon.wav()), 1000) << "the samples are not silent";
}

TEST(SpeechDispatcherSmoke, KeptVoiceListServesAtOnceAndIsListedAgainOnceIdle) {
    auto program = find_program("speech-dispatcher");
    if (!program) GTEST_SKIP() << "speech-dispatcher is not installed";

    PrivateDaemon daemon(*program);
    ASSERT_TRUE(daemon.wait_for_socket());
    // The probe connection is opened only to read the key under which the platform will look up
    // its kept list.
    auto probe = SpeechdConnection::open(daemon.socket(), false);
    ASSERT_TRUE(probe);
    const auto key = speechd_voice_list_key(**probe);
    ASSERT_TRUE(key);
    const fs::path file = fs::path(daemon.socket()).parent_path() / "voix.txt";
    ASSERT_TRUE(save_voice_list(file, *key, {"Voix gardée", "Autre voix"}));

    SpeechdPlatform platform(daemon.socket(), file);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // The kept list may take a moment to appear, so the test polls for it for up to 30 seconds.
    while (platform.available_voices().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    const std::vector<proto::VoiceInfo> kept{{"Voix gardée", true}, {"Autre voix", true}};
    EXPECT_EQ(platform.available_voices(), kept) << "the kept list, before any listing";
    // Without window_idle the platform must not do its own listing, so wait_ready times out.
    EXPECT_FALSE(platform.wait_ready(1.0)) << "no listing while the window is busy";

    platform.window_idle();
    ASSERT_TRUE(platform.wait_ready(120.0));
    const auto listed = platform.available_voices();
    ASSERT_FALSE(listed.empty()) << "espeak-ng lists French voices";
    EXPECT_NE(listed, kept);
    std::vector<std::string> names;
    for (const auto& v : listed) names.push_back(v.name);
    EXPECT_EQ(load_voice_list(file, *key), names) << "the new list is kept for the next start";
}

}  // namespace
}  // namespace orlune
#endif
