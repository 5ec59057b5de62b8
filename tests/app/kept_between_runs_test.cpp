// The review list and the command history, from one run to the next.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/client_app.h"
#include "app/store/kept_lines.h"
#include "app/store/settings_store.h"

namespace orlune {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

// One run: a client that starts from the store and leaves its state in it.
SettingsStore run(SettingsStore store, const std::vector<std::string>& heard,
                  const std::vector<std::string>& typed, bool masked = false) {
    // The store is restored before anything is added, so earlier runs' review lines and history
    // carry forward into what keep_in stores.
    ClientApp app{Platform{}};
    app.restore_from(store);
    app.add_review_lines(heard);
    // mask is set before the commands are sent, so they go out as masked input.
    app.mask = masked;
    for (const auto& command : typed) app.send_command(command, ScreenMode::Full);
    app.keep_in(store);
    return store;
}

TEST(KeptBetweenRuns, ReviewAndHistoryComeBackAfterTheMark) {
    auto store = run(SettingsStore{}, {"Une épée est ici.", "Un garde arrive."}, {"prendre épée", "nord"});
    ClientApp app{Platform{}};
    app.restore_from(store);
    EXPECT_THAT(app.review_lines,
                ElementsAre("Une épée est ici.", "Un garde arrive.", "— Session précédente —"));
    // review_pos equals the line count, one past the restored mark.
    EXPECT_EQ(app.review_pos, 3u);  // Alt+ArrowUp starts at the newest
    EXPECT_THAT(app.history, ElementsAre("prendre épée", "nord"));
}

TEST(KeptBetweenRuns, EachRunItsMarkOneForARunThatHeardNothing) {
    auto store = run(SettingsStore{}, {"un"}, {});
    store = run(std::move(store), {"deux"}, {});
    store = run(std::move(store), {}, {});
    ClientApp app{Platform{}};
    app.restore_from(store);
    // Three runs, but only two marks. After the third run heard nothing, the stored list already
    // ends in a mark, and restoring it adds no second one.
    EXPECT_THAT(app.review_lines,
                ElementsAre("un", "— Session précédente —", "deux", "— Session précédente —"));
}

TEST(KeptBetweenRuns, MaskedLineNeverStored) {
    auto store = run(SettingsStore{}, {"Mot de passe :"}, {"motdepasse"}, true);
    for (const auto& [key, value] : store.values()) EXPECT_THAT(value, Not(HasSubstr("motdepasse"))) << key;
}

TEST(KeptBetweenRuns, BoundsAndDamagedValues) {
    std::vector<std::string> many;
    for (int i = 0; i < 1005; ++i) many.push_back("ligne " + std::to_string(i));
    auto store = run(SettingsStore{}, many, {});
    ClientApp app{Platform{}};
    app.restore_from(store);
    // The cap of 1000 includes the mark, leaving the newest 999 heard lines: "ligne 6" through
    // "ligne 1004".
    ASSERT_EQ(app.review_lines.size(), 1000u);
    EXPECT_EQ(app.review_lines.front(), "ligne 6");
    EXPECT_EQ(app.review_lines.back(), "— Session précédente —");

    // A flood's long lines: only the newest that fit in the byte bound.
    const std::string long_line(kKeptLinesBytes / 3 + 1, 'x');
    // Each long line is over a third of the byte bound, so only the newest two fit, and the older
    // "avant" is dropped as well.
    store = run(SettingsStore{}, {"avant", long_line + "1", long_line + "2", long_line + "3"}, {});
    ClientApp flooded{Platform{}};
    flooded.restore_from(store);
    EXPECT_THAT(flooded.review_lines, ElementsAre(long_line + "2", long_line + "3", "— Session précédente —"));

    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // Non-string elements of the JSON array are skipped. A value that is not an array, or is not
    // valid JSON, gives no lines.
    const Case cases[] = {
        {R"(["a","b"])", {"a", "b"}},
        {R"(["a",3,null,"b"])", {"a", "b"}},
        {R"({"a":1})", {}},
        {"[\"a\"", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_THAT(read_kept_lines(c.text, 10), ElementsAreArray(c.lines)) << c.text;
}

}  // namespace
}  // namespace orlune
