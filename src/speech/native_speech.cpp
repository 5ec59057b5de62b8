#include "speech/native_speech.h"

#include "speech/braille_text.h"
#include "speech/speech_trace.h"
#include "speech/ssml.h"

#include <string>
#include <utility>

namespace orlune {

NativeSpeech::NativeSpeech(std::unique_ptr<NvdaClient> nvda, std::unique_ptr<Jaws> jaws,
                           std::function<bool()> has_foreground_window,
                           std::unique_ptr<ScreenReaderRoute> screen_reader)
    : nvda_(std::move(nvda)),
      jaws_(std::move(jaws)),
      screen_reader_(std::move(screen_reader)),
      has_foreground_window_(std::move(has_foreground_window)) {}

void NativeSpeech::say(SharedText text, bool interrupt) {
    if (has_foreground_window_ && !has_foreground_window_()) {
        trace_speech_dropped(text, "aucune fenêtre au premier plan");
        return;
    }
    if (say_nvda(text.str(), interrupt)) return;
    if (say_screen_reader(text, interrupt)) return;
    if (jaws_ && jaws_->say(text.str(), interrupt)) {
        trace_speech("jaws", interrupt, text);
        return;
    }
    trace_speech("région", interrupt, text);
    pending_[interrupt ? 1 : 0].push_back(std::move(text));
}

bool NativeSpeech::say_nvda(const std::string& text, bool interrupt) {
    // Asked on every text so that a restarted NVDA is found again.
    if (!nvda_ || nvda_->test_if_running() != 0) return false;
    trace_speech("nvda", interrupt, text);
    const std::int32_t priority = interrupt ? kNvdaPriorityNow : kNvdaPriorityNormal;
    if (nvda_->speak_ssml(ssml_document(text), kNvdaSymbolLevelUnchanged, priority, true) != 0) {
        if (interrupt) nvda_->cancel_speech();
        nvda_->speak_text(text);
    }
    nvda_->braille_message(nvda_braille_text(text));
    return true;
}

bool NativeSpeech::say_screen_reader(SharedText& text, bool interrupt) {
    if (!screen_reader_ || !screen_reader_->presents_notices()) return false;
    trace_speech("lecteur d'écran", interrupt, text);
    // The screen reader queues every notice; an interrupting text first
    // empties that queue, as the player's own stop key would. Texts of the
    // same frame all follow it, cut once, so several alarms at once are all heard.
    if (interrupt && !cut_) {
        screen_reader_->cut_speech();
        cut_ = true;
    }
    notices_.push_back({std::move(text), interrupt});
    return true;
}

bool NativeSpeech::screen_reader_running() {
    return screen_reader_ && screen_reader_->screen_reader_running();
}

void NativeSpeech::take_pending(std::vector<SharedText>& pending, LiveTexts& texts,
                                LiveSlot first, bool& flip) {
    if (pending.empty()) return;
    std::vector<SharedText> batch;
    batch.swap(pending);
    SharedText joined;
    if (batch.size() == 1) {
        joined = std::move(batch.front());  // a lone text, however long, is not copied
    } else {
        std::size_t bytes = batch.size() - 1;
        for (const SharedText& text : batch) bytes += text.size();
        std::string all;
        all.reserve(bytes);
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (i) all += '\n';
            all += batch[i].view();
            batch[i] = SharedText();  // let each go as it joins
        }
        joined = std::move(all);
    }
    const std::size_t base = static_cast<std::size_t>(first);
    texts[base + (flip ? 1 : 0)] = std::move(joined);
    // Emptied: a long text must not stay behind in it.
    texts[base + (flip ? 0 : 1)] = SharedText();
    flip = !flip;
}

const LiveTexts& NativeSpeech::draw() {
    frame_notices_.clear();
    frame_notices_.swap(notices_);
    cut_ = false;
    take_pending(pending_[0], live_texts_, LiveSlot::Polite0, polite_flip_);
    take_pending(pending_[1], live_texts_, LiveSlot::Assertive0, assertive_flip_);
    return live_texts_;
}

}  // namespace orlune
