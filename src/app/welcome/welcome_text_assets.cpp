/*
 * Holds the welcome texts in one global, which each set replaces whole.
 */
#include "app/welcome/welcome_text_assets.h"

namespace orlune {
namespace {
WelcomeTexts g_texts;
}

void set_welcome_texts(WelcomeTexts texts) { g_texts = texts; }
const WelcomeTexts& welcome_texts() { return g_texts; }

}  // namespace orlune
