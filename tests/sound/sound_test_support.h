/*
 * Helpers for the sound tests. TempDir makes a scratch folder and removes it afterwards.
 * write_text and write_tone write files into such folders. LogCapture swaps spdlog's default
 * logger for one that keeps message text until it is destroyed. RecordingOutput stands in for real
 * audio and records each stream's path into a Record it shares with the test.
 */
#pragma once
// Helpers for the sound tests: scratch folders, generated tone files, a
// captured log and an audio output that only records what it is given.
#ifdef _WIN32
// sndfile's wide-character open, for names outside the ANSI code page.
#define ENABLE_SNDFILE_WINDOWS_PROTOTYPES 1
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
#include <sndfile.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../fixtures/scoped_env.h"
#include "sound/audio_output.h"

namespace orlune::sound::testing {

namespace fs = std::filesystem;

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
public:
    // Names the folder with two random_device draws, so tests that run at the same time do not
    // share a folder.
    TempDir() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("orlune-sound-" + std::to_string(rd()) + "-" +
                                             std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // Gives the owner full rights back before deleting, so content that a test made read-only
        // can still be removed. Errors go into ec, so the destructor never throws.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    // Lets a test write dir / "x.wav" as it would with a plain fs::path.
    fs::path operator/(const fs::path& rel) const { return path_ / rel; }

private:
    fs::path path_;
};

inline void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // Binary mode writes the bytes exactly as given, with no newline translation on Windows.
    std::ofstream(path, std::ios::binary) << text;
}

// A sine tone written through libsndfile; format is e.g.
// SF_FORMAT_WAV | SF_FORMAT_PCM_16 or SF_FORMAT_FLAC | SF_FORMAT_PCM_16.
inline void write_tone(const fs::path& path, int format, double hz, int rate, int channels,
                       double seconds, double amplitude = 0.5) {
    fs::create_directories(path.parent_path());
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
#ifdef _WIN32
    // On Windows, path.c_str() is a wide string, so the wide-character open is needed.
    SNDFILE* file = sf_wchar_open(path.c_str(), SFM_WRITE, &info);
#else
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
#endif
    if (file == nullptr) {
        // With a null handle, sf_strerror reports libsndfile's most recent error.
        throw std::runtime_error(sf_strerror(nullptr));
    }
    // Truncates, so the default 0.05 s at 22050 Hz gives 1102 frames, not 1102.5.
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const float v = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / rate));
        for (int c = 0; c < channels; ++c) {
            // Samples are interleaved, with the same value on every channel of a frame.
            samples[i * channels + c] = v;
        }
    }
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
}

inline void write_wav(const fs::path& path, double seconds = 0.05) {
    write_tone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 440.0, 22050, 1, seconds);
}

// Power of one frequency in a block of samples (Goertzel).
inline double tone_power(const std::vector<float>& x, std::size_t begin, std::size_t end,
                         double hz, double rate) {
    // Goertzel recurrence over x[begin, end): w is the target frequency in radians per sample. The
    // power comes from the last two filter states.
    const double w = 2.0 * std::numbers::pi * hz / rate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    for (std::size_t i = begin; i < end; ++i) {
        const double s0 = x[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

using orlune_test::kUserDataVar;
using orlune_test::ScopedEnv;

// Collects the log's messages while it lives.
class LogCapture {
public:
    LogCapture() {
        sink_ = std::make_shared<Sink>();
        previous_ = spdlog::default_logger();
        // The test logger writes at trace level, so messages of every level are kept. Only the
        // message text is stored, with no pattern or prefix.
        auto logger = std::make_shared<spdlog::logger>("capture", sink_);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    // Puts back the logger that was the default when this capture was made.
    ~LogCapture() { spdlog::set_default_logger(previous_); }

    void clear() {
        std::lock_guard lock(sink_->lines_mutex);
        sink_->lines.clear();
    }

    std::vector<std::string> lines() const {
        std::lock_guard lock(sink_->lines_mutex);
        return sink_->lines;
    }

private:
    // base_sink already locks its own mutex around sink_it_. lines_mutex is what lines() and
    // clear() use, because they run outside that lock.
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        mutable std::mutex lines_mutex;
        std::vector<std::string> lines;
        void sink_it_(const spdlog::details::log_msg& msg) override {
            std::lock_guard lock(lines_mutex);
            lines.emplace_back(msg.payload.begin(), msg.payload.end());
        }
        void flush_() override {}
    };
    std::shared_ptr<Sink> sink_;
    std::shared_ptr<spdlog::logger> previous_;
};

// Records the files handed to it, in order; can refuse them instead.
class RecordingOutput : public AudioOutput {
public:
    struct Record {
        std::vector<fs::path> played;
        std::optional<std::string> refuse_with;
    };
    explicit RecordingOutput(std::shared_ptr<Record> record) : record_(std::move(record)) {}

    // A refused stream is not recorded. The stream argument is destroyed when add returns in both
    // cases, so nothing keeps it open.
    Result<std::monostate> add(std::unique_ptr<SoundStream> stream) override {
        if (record_->refuse_with) {
            return Result<std::monostate>::fail(*record_->refuse_with);
        }
        record_->played.push_back(stream->path());
        return Result<std::monostate>::ok({});
    }

private:
    std::shared_ptr<Record> record_;
};

}  // namespace orlune::sound::testing
