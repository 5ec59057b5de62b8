#pragma once
// Something a panel makes from its input (a laid-out text, a scene), kept
// between frames and made again only when its key, everything it depends
// on, changes. A frame then costs what is drawn, not the input's size.
#include <cstddef>
#include <optional>
#include <utility>

namespace orlune {

template <class Key, class Form>
class KeptForm {
public:
    // The form for `key`, made by `make()` when the key is not the last one.
    template <class Make>
    const Form& get(const Key& key, Make&& make) {
        made_now_ = !form_ || !(key_ == key);
        if (made_now_) {
            form_.reset();
            form_.emplace(make());
            key_ = key;
            ++made_;
        }
        return *form_;
    }
    // Whether the last get() made the form.
    bool made_now() const { return made_now_; }
    // How many forms were made since the start (for tests and benchmarks).
    std::size_t made() const { return made_; }

private:
    std::optional<Form> form_;
    Key key_{};
    bool made_now_ = false;
    std::size_t made_ = 0;
};

}  // namespace orlune
